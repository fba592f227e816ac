#pragma once
// A request block as the client sends it inside MSG_REQUEST: a 16-byte header (kind, reply
// handle, two reserved words) and a body of the request code and its parameters.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

struct ParsedRequest {
    enum class Form {
        CodeOnly,   // the body is the request code alone
        Simple,     // the code and the employee number as a plain u32
        Params,     // the code and length-prefixed parameters
        Malformed,  // too short, or parameters that run past the end
    };

    uint32_t kind = 0;
    uint32_t handle = 0;
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
    uint32_t code = 0;
    Form form = Form::Malformed;
    int64_t employee = -1;      // Simple form only
    QList<QByteArray> params;   // Params form only, GBK bytes as sent
    QByteArray block;           // the block as received, header included

    // Parses the block that follows the message code and the 28-byte filler.
    static ParsedRequest Parse(const QByteArray& block);
    // Parses a whole unscrambled MSG_REQUEST payload: [u32 11034][28 bytes][block].
    static ParsedRequest FromPayload(const QByteArray& payload);

    // Parameter n, counted from 1, as the data set's rules see it: in the simple form the
    // employee number is parameter 1, as decimal text. Empty when there is no such parameter.
    QByteArray RuleParam(int n) const;
    int RuleParamCount() const;
    // Parameter n (from 1) decoded from GBK, for tests.
    QString Param(int n) const;

    // One line for the log: code, kind and form, never parameter values (they may hold
    // passwords).
    QString Describe() const;
};
