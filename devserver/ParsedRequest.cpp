/*
 * Turns the bytes of a received request into a ParsedRequest and gives uniform access to its
 * parameters. FromPayload drops the code word and filler and hands the rest to Parse, which reads
 * five header words and then decides the form from what follows. The accessors and Describe depend
 * on that form, so they are meaningful only after parsing.
 */
#include "ParsedRequest.h"

#include "GbkText.h"
#include "WireProtocol.h"

namespace {

const uint8_t* Bytes(const QByteArray& b) { return reinterpret_cast<const uint8_t*>(b.constData()); }

// Length-prefixed parameters filling exactly the given range.
bool ParseParams(const QByteArray& block, qsizetype from, QList<QByteArray>* out) {
    // Collected locally so that a failed parse leaves the caller's list untouched; simple and
    // malformed requests rely on this.
    QList<QByteArray> params;
    qsizetype pos = from;
    const qsizetype size = block.size();
    while (pos < size) {
        if (size - pos < 4) return false;
        const uint32_t len = wire::ReadU32(Bytes(block) + pos);
        pos += 4;
        // Compared in 64 bits before the narrowing cast, so a huge length is rejected: with 10
        // bytes left, 11 fails.
        if (uint64_t(size - pos) < len) return false;
        params.append(block.mid(pos, qsizetype(len)));
        pos += qsizetype(len);
    }
    *out = params;
    return true;
}

}  // namespace

ParsedRequest ParsedRequest::Parse(const QByteArray& block) {
    ParsedRequest r;
    r.block = block;
    if (block.size() < wire::kRequestBlockHeader + 4) return r;
    const uint8_t* p = Bytes(block);
    r.kind = wire::ReadU32(p);
    r.handle = wire::ReadU32(p + 4);
    r.reserved1 = wire::ReadU32(p + 8);
    r.reserved2 = wire::ReadU32(p + 12);
    r.code = wire::ReadU32(p + 16);
    const qsizetype rest = block.size() - 20;
    if (rest == 0) {
        r.form = Form::CodeOnly;
        return r;
    }
    // A lone u32 is either the simple form's employee number or one parameter's length word
    // of 0 (an empty parameter); employee numbers are never 0, so the two cannot be confused.
    if (ParseParams(block, 20, &r.params)) {
        r.form = Form::Params;
        return r;
    }
    // Reached only when parameter parsing failed: a lone word of 57 announces 57 bytes with none
    // left, so it becomes employee 57.
    if (rest == 4) {
        r.form = Form::Simple;
        r.employee = wire::ReadU32(p + 20);
        return r;
    }
    return r;  // Malformed
}

ParsedRequest ParsedRequest::FromPayload(const QByteArray& payload) {
    const int head = 4 + wire::kRequestFiller;
    if (payload.size() < head) {
        ParsedRequest r;
        r.block = payload.size() > 4 ? payload.mid(4) : QByteArray();
        return r;
    }
    return Parse(payload.mid(head));
}

// Counts from 1. An out-of-range n gives the same empty result as an empty parameter;
// RuleParamCount tells them apart. Employee 57 is returned as the text "57".
QByteArray ParsedRequest::RuleParam(int n) const {
    if (form == Form::Simple) return n == 1 ? QByteArray::number(employee) : QByteArray();
    if (form != Form::Params || n < 1 || n > params.size()) return {};
    return params[n - 1];
}

int ParsedRequest::RuleParamCount() const {
    if (form == Form::Simple) return 1;
    return form == Form::Params ? int(params.size()) : 0;
}

QString ParsedRequest::Param(int n) const { return GbkText::ToUnicode(RuleParam(n)); }

QString ParsedRequest::Describe() const {
    QString form_;
    switch (form) {
    case Form::CodeOnly: form_ = QStringLiteral("code only"); break;
    case Form::Simple: form_ = QStringLiteral("simple, employee %1").arg(employee); break;
    case Form::Params: form_ = QStringLiteral("%1 parameter(s)").arg(params.size()); break;
    case Form::Malformed: form_ = QStringLiteral("malformed block of %1 bytes").arg(block.size()); break;
    }
    return QStringLiteral("request %1 kind %2, %3").arg(code).arg(kind).arg(form_);
}
