#pragma once
// The stand-in server's data: its users and the reply tables per request code, read from a
// folder of UTF-8 text files (see data/README.md) or put together by tests.
#include "DevUser.h"
#include "ParsedRequest.h"
#include "ReplyTable.h"
#include "ResultSetBuilder.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <map>

class DataSet {
public:
    // Reads <dir>/users.tsv and every <dir>/replies/<code>.tsv; false with an error that names
    // the file and line.
    static bool Load(const QString& dir, DataSet* out, QString* error);
    static bool ParseUsers(const QString& text, const QString& sourceName, QList<DevUser>* users, QString* error);

    void AddUser(const DevUser& user);
    const DevUser* FindUser(int64_t number) const;
    const QList<DevUser>& Users() const { return users_; }

    void SetTable(uint32_t code, const ReplyTable& table);
    void SetTable(uint32_t code, const ResultSetBuilder& table) { SetTable(code, ReplyTable::Always(table)); }
    const ReplyTable* Table(uint32_t code) const;
    QList<uint32_t> Codes() const;

    // The table for a request; a code without a table gets EmptyTable(). `how` says where the
    // answer came from, for the log.
    ResultSetBuilder Answer(const ParsedRequest& request, QString* how = nullptr) const;
    // The answer to a request code the data set does not know: one column titled "id" and no
    // rows, a valid table that every reader takes as "nothing found".
    static ResultSetBuilder EmptyTable();

private:
    QList<DevUser> users_;
    std::map<uint32_t, ReplyTable> tables_;
};
