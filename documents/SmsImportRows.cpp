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
        if (std::memcmp(p, needle.data(), size_t(needle.size())) == 0) return p - begin;
        ++p;
    }
    return -1;
}

// Every occurrence of `needle` in `text` (left to right, a replacement never looked into
// again) replaced by `value`, the result built in `spare` and swapped into `text`. False, and
// nothing touched, when there is none.
bool ReplaceEvery(std::string& text, QByteArrayView needle, QByteArrayView value, std::string& spare) {
    const QByteArrayView view(text.data(), qsizetype(text.size()));
    qsizetype at = FindPlaceholder(view, needle, 0);
    if (at < 0) return false;
    spare.clear();
    qsizetype from = 0;
    while (at >= 0) {
        spare.append(text.data() + from, size_t(at - from)).append(value.data(), size_t(value.size()));
        from = at + needle.size();
        at = FindPlaceholder(view, needle, from);
    }
    spare.append(text.data() + from, text.size() - size_t(from));
    text.swap(spare);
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
    m_message.assign(m_template.constData(), size_t(m_template.size()));
    for (const Placeholder& p : m_placeholders) {
        const QByteArrayView value = p.field < count ? values[p.field] : QByteArrayView();
        if (ReplaceEvery(m_message, p.exact, value, m_spare)) continue;
        ReplaceEvery(m_message, p.whole, CutAtLastDot(value), m_spare);
    }
    return QByteArrayView(m_message.data(), qsizetype(m_message.size()));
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
