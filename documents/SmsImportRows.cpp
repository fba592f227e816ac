#include "SmsImportRows.h"

#include <cstring>

namespace SmsImportRows {

namespace {

// Where `needle` (not empty) first stands in `text` from `from`; -1 when nowhere.
qsizetype FindPlaceholder(QByteArrayView text, QByteArrayView needle, qsizetype from) {
    if (text.size() - from < needle.size()) return -1;
    const char* begin = text.data();
    const char* p = begin + from;
    const char* last = begin + text.size() - needle.size();
    while (p <= last) {
        p = static_cast<const char*>(std::memchr(p, needle[0], size_t(last - p + 1)));
        if (!p) return -1;
        // Another placeholder's start mostly differs in the last byte already.
        if (p[needle.size() - 1] == needle[needle.size() - 1] && std::memcmp(p, needle.data(), size_t(needle.size())) == 0) {
            return p - begin;
        }
        ++p;
    }
    return -1;
}

// Every occurrence of `needle` in `text` (left to right, a replacement never looked into
// again) replaced by `value`, the result written to `out` (which is not `text`'s storage).
// False, and nothing written, when there is none.
bool ReplaceEvery(QByteArrayView text, QByteArrayView needle, QByteArrayView value, std::string& out) {
    qsizetype at = FindPlaceholder(text, needle, 0);
    if (at < 0) return false;
    out.clear();
    qsizetype from = 0;
    while (at >= 0) {
        out.append(text.data() + from, size_t(at - from)).append(value.data(), size_t(value.size()));
        from = at + needle.size();
        at = FindPlaceholder(text, needle, from);
    }
    out.append(text.data() + from, size_t(text.size() - from));
    return true;
}

}  // namespace

QByteArray CutAtLastDot(const QByteArray& text) {
    const qsizetype dot = text.lastIndexOf('.');
    return dot < 0 ? text : text.left(dot);
}

QByteArrayView CutAtLastDot(QByteArrayView text) {
    const qsizetype dot = text.lastIndexOf('.');
    return dot < 0 ? text : text.first(dot);
}

int PhoneField(const QList<QByteArray>& fields, const QByteArray& name) { return int(fields.indexOf(name)); }

MessageMaker::MessageMaker(const QByteArray& messageTemplate, const QList<QByteArray>& fields, int phoneField)
    : m_template(messageTemplate) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i == phoneField) continue;
        m_placeholders.push_back({i, "$$" + fields[i] + "$$", "&&" + fields[i] + "&&"});
    }
}

QByteArrayView MessageMaker::Make(const QByteArrayView* values, qsizetype count) {
    // The template itself stands for the message until the first replacement.
    QByteArrayView message(m_template);
    bool built = false;  // the message is in m_message
    for (const Placeholder& p : m_placeholders) {
        const QByteArrayView value = p.field < count ? values[p.field] : QByteArrayView();
        std::string& out = built ? m_spare : m_message;
        if (!ReplaceEvery(message, p.exact, value, out) && !ReplaceEvery(message, p.whole, CutAtLastDot(value), out)) continue;
        if (built) m_message.swap(m_spare);
        built = true;
        message = QByteArrayView(m_message.data(), qsizetype(m_message.size()));
    }
    return message;
}

QByteArray Message(const QByteArray& messageTemplate, const QList<QByteArray>& fields,
                   const QList<QByteArray>& record, int phoneField) {
    std::vector<QByteArrayView> values(record.begin(), record.end());
    MessageMaker maker(messageTemplate, fields, phoneField);
    return maker.Make(values.data(), qsizetype(values.size())).toByteArray();
}

QByteArray Phone(const QList<QByteArray>& record, int phoneField) {
    return CutAtLastDot(record.value(phoneField));
}

}  // namespace SmsImportRows
