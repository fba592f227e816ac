/*
 * Looks up and changes single entries of INI text held as GBK bytes. Contents are split into lines
 * that keep their own endings, a section is found as an index range of those lines, and keys in
 * that range are compared without regard to case. Reading trims and unquotes what it finds;
 * writing changes or adds lines in the list, joins them again and replaces the file. Nothing is
 * cached between calls, so a call that takes a path reads the file afresh.
 */
#include "IniProfile.h"

#include "CRuntime.h"
#include "GbkText.h"

#include <QFile>
#include <QSaveFile>

#include <optional>
#include <vector>

namespace {

bool IsIniBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray Trimmed(const QByteArray& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && IsIniBlank(s[b])) ++b;
    while (e > b && IsIniBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

QByteArray TrimmedRight(const QByteArray& s) {
    qsizetype e = s.size();
    while (e > 0 && IsIniBlank(s[e - 1])) --e;
    return s.left(e);
}

struct Line {
    QByteArray text;  // without its line ending
    QByteArray eol;   // "\r\n", "\n", or empty for a last line without one
};

// Joining text and eol of the lines in order gives back the content byte for byte, which lets a
// write leave the other lines alone. "a\r\nb" becomes {"a", "\r\n"} and {"b", ""}; a final line
// ending adds no empty line after it.
std::vector<Line> SplitLines(const QByteArray& content) {
    std::vector<Line> lines;
    qsizetype pos = 0;
    while (pos < content.size()) {
        qsizetype nl = content.indexOf('\n', pos);
        if (nl < 0) {
            lines.push_back({content.mid(pos), {}});
            break;
        }
        qsizetype end = nl;
        if (end > pos && content[end - 1] == '\r') --end;
        lines.push_back({content.mid(pos, end - pos), content.mid(end, nl + 1 - end)});
        pos = nl + 1;
    }
    return lines;
}

// The section name when the line is a "[name]" header. The closing bracket is looked for on
// character boundaries: a GBK trail byte may be 0x5D.
std::optional<QByteArray> SectionOf(const QByteArray& line) {
    const QByteArray t = Trimmed(line);
    if (!t.startsWith('[')) return std::nullopt;
    qsizetype i = 1;
    while (i < t.size() && t[i] != ']') i += GbkText::IsLeadByte(uint8_t(t[i])) ? 2 : 1;
    // A lead byte at the very end can carry i one past the text, hence the qMin. Without a closing
    // bracket the rest of the line is the name; text behind the bracket is ignored.
    return Trimmed(t.mid(1, qMin(i, t.size()) - 1));
}

enum class Kind { Blank, Comment, Section, Entry };

Kind KindOf(const QByteArray& line) {
    const QByteArray t = Trimmed(line);
    if (t.isEmpty()) return Kind::Blank;
    if (t[0] == ';') return Kind::Comment;
    if (t[0] == '[') return Kind::Section;
    return Kind::Entry;
}

// Key and raw value of an entry line; a line without '=' is a key with an empty value.
void SplitEntry(const QByteArray& line, QByteArray* key, QByteArray* value) {
    // The first '=' divides, so "a=b=c" has the value "b=c". A plain byte search is enough: GBK
    // trail bytes start at 0x40, above '='.
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) {
        *key = Trimmed(line);
        value->clear();
    } else {
        *key = Trimmed(line.left(eq));
        *value = Trimmed(line.mid(eq + 1));
    }
}

QByteArray Unquoted(const QByteArray& v) {
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) return v.mid(1, v.size() - 2);
    return v;
}

bool HasLineBreakOrNul(const QByteArray& s) {
    return s.contains('\r') || s.contains('\n') || s.contains('\0');
}

// Index range [begin, end) of the lines inside the first section of that name, or begin -1.
std::pair<qsizetype, qsizetype> FindSection(const std::vector<Line>& lines, const QByteArray& section) {
    // The first section of that name wins; a later one with the same name is not searched. An
    // empty section gives begin equal to end, which differs from the -1 of a missing one.
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        if (KindOf(lines[i].text) != Kind::Section) continue;
        if (!CRuntime::EqualsNoCase(*SectionOf(lines[i].text), section)) continue;
        qsizetype end = i + 1;
        while (end < qsizetype(lines.size()) && KindOf(lines[end].text) != Kind::Section) ++end;
        return {i + 1, end};
    }
    return {-1, -1};
}

}  // namespace

namespace IniProfile {

bool FindValue(const QByteArray& content, const QByteArray& section, const QByteArray& key,
               QByteArray* value) {
    const std::vector<Line> lines = SplitLines(content);
    const auto [begin, end] = FindSection(lines, section);
    if (begin < 0) return false;
    const QByteArray wanted = Trimmed(key);
    for (qsizetype i = begin; i < end; ++i) {
        if (KindOf(lines[i].text) != Kind::Entry) continue;
        QByteArray k, v;
        SplitEntry(lines[i].text, &k, &v);
        if (CRuntime::EqualsNoCase(k, wanted)) {
            if (value) *value = Unquoted(v);
            return true;
        }
    }
    return false;
}

QByteArray GetPrivateProfileString(const QByteArray& section, const QByteArray& key,
                                   const QByteArray& defaultValue, int bufferSize,
                                   const QString& path) {
    if (bufferSize <= 0) return {};
    return GetProfileString(ReadContent(path), section, key, defaultValue, bufferSize);
}

QByteArray ReadContent(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray GetProfileString(const QByteArray& content, const QByteArray& section, const QByteArray& key,
                            const QByteArray& defaultValue, int bufferSize) {
    if (bufferSize <= 0) return {};
    QByteArray value;
    // A key that is there with an empty value yields the empty value, not the default;
    // GetPrivateProfileInt gives the default in that case.
    if (!FindValue(content, section, key, &value)) value = TrimmedRight(defaultValue);
    // One byte of the buffer is left for a terminating NUL. With bufferSize 4, two double-byte
    // characters are cut to one, since 3 bytes would split the second.
    return GbkText::CutToBytes(value, bufferSize - 1);
}

int GetPrivateProfileInt(const QByteArray& section, const QByteArray& key, int defaultValue,
                         const QString& path) {
    QFile file(path);
    QByteArray value;
    if (!file.open(QIODevice::ReadOnly) || !FindValue(file.readAll(), section, key, &value)) return defaultValue;
    if (value.isEmpty()) return defaultValue;
    return CRuntime::Atoi(value);
}

bool WritePrivateProfileString(const QByteArray& section, const QByteArray& key,
                               const QByteArray& value, const QString& path) {
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value)) return false;

    QByteArray content;
    {
        QFile in(path);
        if (in.exists()) {
            // A file that exists but cannot be opened must end the call: going on with empty
            // content would replace all its settings by the one entry.
            if (!in.open(QIODevice::ReadOnly)) return false;
            content = in.readAll();
        }
    }
    std::vector<Line> lines = SplitLines(content);
    // New lines follow the file's own line ending; a new file gets the Windows one.
    QByteArray eol = "\r\n";
    for (const Line& l : lines) {
        if (!l.eol.isEmpty()) { eol = l.eol; break; }
    }
    // A last line without an ending would run together with the line put behind it. Index -1, from
    // an empty file, is let through.
    auto ensureEnded = [&](qsizetype i) {
        if (i >= 0 && lines[size_t(i)].eol.isEmpty()) lines[size_t(i)].eol = eol;
    };

    const QByteArray wantedKey = Trimmed(key);
    const QByteArray entry = wantedKey + '=' + value;
    const auto [begin, end] = FindSection(lines, section);
    if (begin < 0) {
        ensureEnded(qsizetype(lines.size()) - 1);
        if (!lines.empty()) lines.push_back({{}, eol});
        lines.push_back({'[' + Trimmed(section) + ']', eol});
        lines.push_back({entry, eol});
    } else {
        // lastUsed starts at the header and follows the last line that is not blank, so a new
        // entry lands before the blank lines that part this section from the next. For "[s]",
        // "a=1", "", "[t]" begin is 1, end is 3, lastUsed becomes 1 and the entry goes in at index
        // 2.
        qsizetype found = -1, lastUsed = begin - 1;
        for (qsizetype i = begin; i < end && found < 0; ++i) {
            const Kind kind = KindOf(lines[size_t(i)].text);
            if (kind != Kind::Blank) lastUsed = i;
            if (kind != Kind::Entry) continue;
            QByteArray k, v;
            SplitEntry(lines[size_t(i)].text, &k, &v);
            if (CRuntime::EqualsNoCase(k, wantedKey)) found = i;
        }
        if (found >= 0) {
            // Keep the key as the file spells it.
            QByteArray k, v;
            SplitEntry(lines[size_t(found)].text, &k, &v);
            lines[size_t(found)].text = k + '=' + value;
        } else {
            ensureEnded(lastUsed);
            lines.insert(lines.begin() + lastUsed + 1, {entry, eol});
        }
    }

    QByteArray out;
    out.reserve(content.size() + entry.size() + section.size() + 8);
    for (const Line& l : lines) out += l.text + l.eol;

    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly)) return false;
    // The old file stands until commit, so a short write leaves it untouched.
    if (save.write(out) != out.size()) {
        save.cancelWriting();
        return false;
    }
    return save.commit();
}

}  // namespace IniProfile
