#!/usr/bin/env python3
"""Lists names that two files of one test suite both define at namespace scope.

A suite's files compile in batches (one translation unit per batch), so two files' file-local
helpers of the same name meet: a second definition fails to compile, but an overload with other
parameters may be chosen silently by the other file's calls. Each suite's file-local names must
therefore differ; what several files share belongs in a header of the suite or of tests/support.

Usage: unity_names.py <tests folder> [<tests folder>...]
A suite is a folder whose CMakeLists.txt calls tarnwick_test (or a function built on it). Exits 1 and prints
"<folder>: <name> in <files>" for each name defined by more than one file.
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
    r"^" + _NOT_A_DEFINITION + r"(?!class |struct |enum |union |friend )[A-Za-z_][\w:<>,\*& ]*?[\s\*&]\(?([A-Za-z_]\w*)\s*(?:\(|=|\[|\{|;)", re.M)


# tarnwick_test(...) or a suite function built on it, such as tarnwick_launcher_test(...).
_SUITE = re.compile(r"^\s*tarnwick_(?:\w+_)?test\(", re.M)


def defined_names(text):
    names = set()
    for pattern in (_TYPE, _DECLARATOR):
        for m in pattern.finditer(text):
            name = m.group(1)
            # X::name defines a member of X, not a name of the file.
            if name and "::" + name not in m.group(0) and name != "operator":
                names.add(name)
    return names


def suites(root):
    for folder, _, files in os.walk(root):
        cmake = os.path.join(folder, "CMakeLists.txt")
        if "CMakeLists.txt" in files and _SUITE.search(open(cmake, encoding="utf-8").read()):
            yield folder, sorted(f for f in files if f.endswith(".cpp"))


def clashes(root):
    found = []
    for folder, files in sorted(suites(root)):
        owners = collections.defaultdict(list)
        for f in files:
            with open(os.path.join(folder, f), encoding="utf-8") as src:
                for name in defined_names(src.read()):
                    owners[name].append(f)
        for name, where in sorted(owners.items()):
            if len(where) > 1:
                found.append("%s: %s in %s" % (os.path.relpath(folder, root), name, ", ".join(where)))
    return found


def main(argv):
    found = [c for root in argv[1:] for c in clashes(root)]
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
