#pragma once
// What a per-code handler of the stand-in server answers with.
#include "ResultSetBuilder.h"

#include <QByteArray>

struct DevReply {
    enum class Kind {
        Table,        // a result table, compressed into a data reply
        ResultBytes,  // raw result bytes (any bytes, even a broken table), compressed as well
        Message,      // a whole server message, sent as it is (split into fragments)
        None,         // no answer now; a test may answer later with DevServer::SendReply
    };
    Kind kind = Kind::Table;
    ResultSetBuilder table;
    QByteArray bytes;

    static DevReply Of(const ResultSetBuilder& table) { return {Kind::Table, table, {}}; }
    static DevReply RawResult(const QByteArray& result) { return {Kind::ResultBytes, {}, result}; }
    static DevReply RawMessage(const QByteArray& message) { return {Kind::Message, {}, message}; }
    static DevReply NoReply() { return {Kind::None, {}, {}}; }
};
