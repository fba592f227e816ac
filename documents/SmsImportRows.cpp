#include "SmsImportRows.h"

#include <algorithm>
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

enum class Replaced { None, Done, TooLong };

// Every occurrence of `needle` in `text` (left to right, a replacement never looked into
// again) replaced by `value`, the result written to `out` (which is not `text`'s storage).
// None, and nothing written, when there is none; TooLong as soon as the result would pass
// `limit` (`out` never does).
Replaced ReplaceEvery(QByteArrayView text, QByteArrayView needle, QByteArrayView value, qsizetype limit, std::string& out) {
    qsizetype at = FindPlaceholder(text, needle, 0);
    if (at < 0) return Replaced::None;
    out.clear();
    qsizetype from = 0;
    while (at >= 0) {
        if (qsizetype(out.size()) + (at - from) + value.size() > limit) return Replaced::TooLong;
        out.append(text.data() + from, size_t(at - from)).append(value.data(), size_t(value.size()));
        from = at + needle.size();
        at = FindPlaceholder(text, needle, from);
    }
    if (qsizetype(out.size()) + (text.size() - from) > limit) return Replaced::TooLong;
    out.append(text.data() + from, size_t(text.size() - from));
    return Replaced::Done;
}

}  // namespace

QByteArray CutAtLastDot(const QByteArray& text) {
    const qsizetype dot = text.lastIndexOf('.');
    return dot < 0 ? text : text.left(dot);
}

QByteArrayView CutAtLastDot(QByteArrayView text) {
    // memrchr: the general search Qt's lastIndexOf goes through costs more on these short texts.
    const void* dot = text.isEmpty() ? nullptr : ::memrchr(text.data(), '.', size_t(text.size()));
    return dot ? text.first(static_cast<const char*>(dot) - text.data()) : text;
}

int PhoneField(const QList<QByteArray>& fields, const QByteArray& name) { return int(fields.indexOf(name)); }

namespace {

bool IsDelimiter(char c) { return c == '$' || c == '&'; }

bool HoldsDelimiter(QByteArrayView text) {
    for (const char c : text) {
        if (IsDelimiter(c)) return true;
    }
    return false;
}

}  // namespace

MessageMaker::MessageMaker(const QByteArray& messageTemplate, const QList<QByteArray>& fields, int phoneField)
    : m_template(messageTemplate) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i == phoneField) continue;
        m_placeholders.push_back({i, "$$" + fields[i] + "$$", "&&" + fields[i] + "&&"});
    }
    m_laidOut = LayOut();
    if (!m_laidOut) m_layout.clear();
    for (Piece& piece : m_layout) {
        for (size_t i = 0; piece.field >= 0 && i < m_slotFields.size(); ++i) {
            if (m_slotFields[i].field == piece.field) piece.slot = i;
        }
    }
    m_slotValues.resize(m_slotFields.size());
}

bool MessageMaker::LayOut() {
    if (!m_template.isEmpty()) m_layout.push_back({-1, false, 0, m_template.size()});
    // Whether a '$' or '&' of the template lies within `reach` bytes beside piece `slot` (values
    // counted as empty: they may be, and a longer one only moves the template's bytes away).
    const auto delimiterBeside = [this](size_t slot, int direction, qsizetype reach) {
        for (qsizetype i = qsizetype(slot) + direction; i >= 0 && i < qsizetype(m_layout.size()) && reach > 0; i += direction) {
            const Piece& piece = m_layout[size_t(i)];
            if (piece.field >= 0) continue;
            const qsizetype take = std::min(reach, piece.to - piece.from);
            const qsizetype begin = direction < 0 ? piece.to - take : piece.from;
            for (qsizetype b = begin; b < begin + take; ++b) {
                if (IsDelimiter(m_template[b])) return true;
            }
            reach -= take;
        }
        return false;
    };
    std::vector<Piece> next;
    for (const Placeholder& p : m_placeholders) {
        // A placeholder made across a value would need the template's delimiters on both sides
        // of it, as values without '$' and '&' give none.
        const qsizetype reach = std::max(p.exact.size(), p.whole.size()) - 1;
        for (size_t i = 0; i < m_layout.size(); ++i) {
            if (m_layout[i].field >= 0 && delimiterBeside(i, -1, reach) && delimiterBeside(i, 1, reach)) return false;
        }
        // So the placeholders stand inside the template's pieces only.
        const auto foundIn = [this](const QByteArray& needle) {
            for (const Piece& piece : m_layout) {
                if (piece.field < 0 && FindPlaceholder(QByteArrayView(m_template).sliced(piece.from, piece.to - piece.from), needle, 0) >= 0) {
                    return true;
                }
            }
            return false;
        };
        const bool exact = foundIn(p.exact);
        if (!exact && !foundIn(p.whole)) continue;
        const QByteArray& needle = exact ? p.exact : p.whole;
        qsizetype places = 0;
        next.clear();
        for (const Piece& piece : m_layout) {
            if (piece.field >= 0) {
                next.push_back(piece);
                continue;
            }
            const QByteArrayView text = QByteArrayView(m_template).sliced(piece.from, piece.to - piece.from);
            qsizetype from = 0;
            for (qsizetype at = FindPlaceholder(text, needle, 0); at >= 0; at = FindPlaceholder(text, needle, from)) {
                if (at > from) next.push_back({-1, false, piece.from + from, piece.from + at});
                next.push_back({p.field, !exact, 0, 0});
                ++places;
                from = at + needle.size();
            }
            if (from < text.size()) next.push_back({-1, false, piece.from + from, piece.to});
        }
        m_layout.swap(next);
        m_slotFields.push_back({p.field, places, needle.size(), !exact});
    }
    return true;
}

std::optional<QByteArrayView> MessageMaker::Make(const QByteArrayView* values, qsizetype count) {
    if (!m_laidOut) return MakeStepByStep(values, count);
    // Each slot's value as the layout takes it, and the message's length after each
    // replacement as the step-by-step building would reach it: while the values before hold no
    // '$' or '&', both buildings are at the same message.
    qsizetype length = m_template.size();
    if (length > kMaxMessage) return std::nullopt;
    for (size_t i = 0; i < m_slotFields.size(); ++i) {
        const SlotField& slot = m_slotFields[i];
        const QByteArrayView whole = slot.field < count ? values[slot.field] : QByteArrayView();
        if (HoldsDelimiter(whole)) return MakeStepByStep(values, count);
        const QByteArrayView value = slot.cut ? CutAtLastDot(whole) : whole;
        m_slotValues[i] = value;
        length += slot.places * (value.size() - slot.placeholder);
        if (length > kMaxMessage) return std::nullopt;
    }
    // The pieces one after another, the message's length known.
    m_message.resize(size_t(length));
    char* out = m_message.data();
    for (const Piece& piece : m_layout) {
        const char* from;
        size_t size;
        if (piece.field < 0) {
            from = m_template.constData() + piece.from;
            size = size_t(piece.to - piece.from);
        } else {
            from = m_slotValues[piece.slot].data();
            size = size_t(m_slotValues[piece.slot].size());
        }
        if (size > 0) std::memcpy(out, from, size);
        out += size;
    }
    return QByteArrayView(m_message.data(), length);
}

// Every placeholder in field order, each working on the message as the earlier ones left it.
std::optional<QByteArrayView> MessageMaker::MakeStepByStep(const QByteArrayView* values, qsizetype count) {
    // The template itself stands for the message until the first replacement.
    QByteArrayView message(m_template);
    if (message.size() > kMaxMessage) return std::nullopt;
    bool built = false;  // the message is in m_message
    for (const Placeholder& p : m_placeholders) {
        const QByteArrayView value = p.field < count ? values[p.field] : QByteArrayView();
        std::string& out = built ? m_spare : m_message;
        Replaced replaced = ReplaceEvery(message, p.exact, value, kMaxMessage, out);
        if (replaced == Replaced::None) replaced = ReplaceEvery(message, p.whole, CutAtLastDot(value), kMaxMessage, out);
        if (replaced == Replaced::TooLong) return std::nullopt;
        if (replaced == Replaced::None) continue;
        if (built) m_message.swap(m_spare);
        built = true;
        message = QByteArrayView(m_message.data(), qsizetype(m_message.size()));
    }
    return message;
}

std::optional<QByteArray> Message(const QByteArray& messageTemplate, const QList<QByteArray>& fields,
                                  const QList<QByteArray>& record, int phoneField) {
    // Step by step: the reference the laid-out messages are held to.
    const std::vector<QByteArrayView> values(record.begin(), record.end());
    MessageMaker maker(messageTemplate, fields, phoneField);
    const std::optional<QByteArrayView> message = maker.MakeStepByStep(values.data(), qsizetype(values.size()));
    if (!message) return std::nullopt;
    return message->toByteArray();
}

QByteArray Phone(const QList<QByteArray>& record, int phoneField) {
    return CutAtLastDot(record.value(phoneField));
}

}  // namespace SmsImportRows
