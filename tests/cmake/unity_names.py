#!/usr/bin/env python3
"""Lists names that two files of one target both define at namespace scope.

The libraries' and the test code's files compile in batches (one translation unit per
batch), so two files' file-local names meet: a second definition fails to compile, but an
overload with other parameters may be chosen silently by the other file's calls. The file-local
names of one target must therefore differ; what several files share belongs in a header.

Usage: unity_names.py <folder>
Reads every <target>.txt in <folder> (one source path a line, as the build writes them to
unity_sources/), exits 1 and prints "<target>: <name> in <files>" for each name that more than
one file of a target defines.
"""
import collections
import os
import re
import sys

# A definition starts in column 0: a class, struct or enum name, or a declarator's name followed
# by "(", "=", "[", "{" or ";". Test macros, preprocessor lines, comments, closing braces and
# using/namespace/template lines are not definitions.
_NOT_A_DEFINITION = r"(?!TEST|TYPED_TEST|INSTANTIATE|#|//|\s|\}|using |namespace |return |template)"
_TYPE = re.compile(
    r"^" + _NOT_A_DEFINITION + r"(?:(?:static|inline|constexpr|const)\s+)*(?:class|struct|enum(?:\s+class)?)\s+(\w+)\b",
    re.M)
_DECLARATOR = re.compile(
    r"^" + _NOT_A_DEFINITION + r"(?!class |struct |enum |union |friend )[A-Za-z_][\w:<>,\*& ]*?[\s\*&]\(?([A-Za-z_]\w*)\s*(?:\(|=|\[|\{|;)",
    re.M)


# A type alias: "using X = ...;" (a using-declaration or -directive names nothing new).
_ALIAS = re.compile(r"^using (\w+)\s*=", re.M)
_NAMED_OPEN = re.compile(r"^namespace (\w+) \{")
_NAMED_CLOSE = re.compile(r"^\}\s*// namespace (\w+)")


def _by_namespace(text):
    """The text cut into (named namespace or "", part) pieces, by column-0 "namespace X {" and
    "}  // namespace X" lines."""
    pieces, stack, part = [], [], []
    for line in text.splitlines(keepends=True):
        opened, closed = _NAMED_OPEN.match(line), _NAMED_CLOSE.match(line)
        if opened or (closed and stack and stack[-1] == closed.group(1)):
            pieces.append(("::".join(stack), "".join(part)))
            part = []
            if opened:
                stack.append(opened.group(1))
            else:
                stack.pop()
            continue
        part.append(line)
    pieces.append(("::".join(stack), "".join(part)))
    return pieces


def defined_names(text):
    names = set()
    for scope, part in _by_namespace(text):
        for pattern in (_TYPE, _DECLARATOR, _ALIAS):
            for m in pattern.finditer(part):
                name = m.group(1)
                # X::name defines a member of X, not a name of the file.
                if name and "::" + name not in m.group(0) and name != "operator":
                    names.add(scope + "::" + name if scope else name)
    return names


def clashes(target, sources):
    owners = collections.defaultdict(list)
    for path in sources:
        with open(path, encoding="utf-8") as src:
            for name in defined_names(src.read()):
                owners[name].append(os.path.basename(path))
    return ["%s: %s in %s" % (target, name, ", ".join(sorted(where)))
            for name, where in sorted(owners.items()) if len(where) > 1]


def main(argv):
    folder = argv[1]
    found = []
    for entry in sorted(os.listdir(folder)):
        if not entry.endswith(".txt"):
            continue
        with open(os.path.join(folder, entry), encoding="utf-8") as listing:
            # Generated files (moc) are the build's, not a file's own names.
            sources = [line.strip() for line in listing
                       if line.strip() and "_autogen" not in line and os.path.isfile(line.strip())]
        found += clashes(entry[:-len(".txt")], sources)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
