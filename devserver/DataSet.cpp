/*
 * Turns a folder of tab-separated text into users and reply tables, then answers requests from
 * memory. Load checks the folder, passes users.tsv through ParseUsers, and files each reply table
 * under the number in its file name. The first error ends the load, and the caller's DataSet is
 * assigned only after everything has parsed. AddUser and SetTable fill the same two containers
 * without files and without the checks ParseUsers makes.
 */
#include "DataSet.h"

#include "GbkText.h"
#include "TsvText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>
#include <utility>

// Collects into a local list and copies it to *users at the end, so a failure leaves the caller's
// list as it was and sets *error to source, line and reason.
bool DataSet::ParseUsers(const QString& text, const QString& sourceName, QList<DevUser>* users, QString* error) {
    auto fail = [&](int line, const QString& what) {
        *error = QStringLiteral("%1:%2: %3").arg(sourceName).arg(line).arg(what);
        return false;
    };
    QList<DevUser> out;
    bool titles = true;
    for (const TsvText::Line& line : TsvText::ContentLines(text)) {
        if (titles) {  // the first content line names the columns
            titles = false;
            continue;
        }
        QStringList cells;
        QString cellError;
        if (!TsvText::SplitCells(line.text, &cells, &cellError)) return fail(line.number, cellError);
        if (cells.size() < 3 || cells.size() > 6)
            return fail(line.number, QStringLiteral("a user has 3 to 6 cells: number, name, password[, unit, unit name, position]"));
        DevUser u;
        bool ok = false;
        const qlonglong number = cells[0].toLongLong(&ok);
        if (!ok || number <= 0 || number > std::numeric_limits<int32_t>::max())
            return fail(line.number, QStringLiteral("\"%1\" is no employee number").arg(cells[0]));
        u.number = int32_t(number);
        u.name = cells[1];
        u.password = cells[2];
        // An empty unit cell keeps the default, so a line can give a unit name or position without
        // a unit. Unlike the employee number, a unit may be zero or negative.
        if (cells.size() > 3 && !cells[3].isEmpty()) {
            const qlonglong unit = cells[3].toLongLong(&ok);
            if (!ok || unit < std::numeric_limits<int32_t>::min() || unit > std::numeric_limits<int32_t>::max())
                return fail(line.number, QStringLiteral("\"%1\" is no unit number").arg(cells[3]));
            u.unit = int32_t(unit);
        }
        if (cells.size() > 4) u.unitName = cells[4];
        if (cells.size() > 5) u.position = cells[5];
        if (u.name.isEmpty()) return fail(line.number, QStringLiteral("a user needs a name"));
        const std::pair<QString, QString> fields[] = {
            {QStringLiteral("the name"), u.name},
            {QStringLiteral("the password"), u.password},
            {QStringLiteral("the unit name"), u.unitName},
            {QStringLiteral("the position"), u.position},
        };
        for (const auto& [label, t] : fields) {
            const QByteArray g = GbkText::FromUnicode(t);
            // A character without a GBK code does not survive the round trip, so comparing the
            // texts finds it. The limit below counts bytes, not characters: 24 Chinese characters
            // take 48 bytes and pass, 25 take 50 and are refused.
            if (GbkText::ToUnicode(g) != t) return fail(line.number, QStringLiteral("%1 has characters GBK cannot hold").arg(label));
            // The login block and the user record hold 49 bytes of text at most.
            if (g.size() > 49) return fail(line.number, QStringLiteral("%1 is longer than 49 GBK bytes").arg(label));
        }
        // FindUser stops at its first match, so a second user with the same number could never log
        // in.
        for (const DevUser& other : out)
            if (other.number == u.number) return fail(line.number, QStringLiteral("employee %1 twice").arg(u.number));
        out.append(u);
    }
    *users = out;
    return true;
}

bool DataSet::Load(const QString& dir, DataSet* out, QString* error) {
    const QDir root(dir);
    if (!root.exists()) {
        *error = QStringLiteral("%1: no such folder").arg(dir);
        return false;
    }
    DataSet data;
    const QString usersPath = root.filePath(QStringLiteral("users.tsv"));
    QString text;
    if (!TsvText::ReadUtf8File(usersPath, &text, error)) return false;
    if (!ParseUsers(text, usersPath, &data.users_, error)) return false;

    static const QRegularExpression kCodeName(QStringLiteral(R"(^(\d{1,10})\.tsv$)"));
    const QDir replies(root.filePath(QStringLiteral("replies")));
    // The replies folder is optional; without it each code gets EmptyTable().
    if (replies.exists()) {
        const QFileInfoList files = replies.entryInfoList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
        for (const QFileInfo& f : files) {
            const QRegularExpressionMatch m = kCodeName.match(f.fileName());
            bool ok = false;
            // Ten digits can exceed 32 bits: 4294967295.tsv is accepted, 4294967296.tsv is refused
            // by the range check instead of wrapping to code 0.
            const qulonglong code = m.hasMatch() ? m.captured(1).toULongLong(&ok) : 0;
            if (!ok || code > std::numeric_limits<uint32_t>::max()) {
                *error = QStringLiteral("%1: a reply file is named after its request code, such as 7051.tsv").arg(f.filePath());
                return false;
            }
            ReplyTable table;
            if (!ReplyTable::Load(f.filePath(), &table, error)) return false;
            data.tables_[uint32_t(code)] = table;
        }
    }
    *out = data;
    return true;
}

// Replaces the user with the same number in place, which keeps numbers unique. Appending may move
// the list's storage, so pointers from FindUser must not be kept across this call.
void DataSet::AddUser(const DevUser& user) {
    for (DevUser& u : users_) {
        if (u.number == user.number) {
            u = user;
            return;
        }
    }
    users_.append(user);
}

// Takes 64 bits so that a ten-digit login number is compared whole; cut to 32 bits, 4294967297
// would match employee 1.
const DevUser* DataSet::FindUser(int64_t number) const {
    for (const DevUser& u : users_)
        if (u.number == number) return &u;
    return nullptr;
}

void DataSet::SetTable(uint32_t code, const ReplyTable& table) { tables_[code] = table; }

const ReplyTable* DataSet::Table(uint32_t code) const {
    auto it = tables_.find(code);
    return it == tables_.end() ? nullptr : &it->second;
}

// The codes come out in ascending order, because the map is sorted by key.
QList<uint32_t> DataSet::Codes() const {
    QList<uint32_t> codes;
    for (const auto& [code, table] : tables_) codes.append(code);
    return codes;
}

ResultSetBuilder DataSet::EmptyTable() { return ResultSetBuilder(QStringList{QStringLiteral("id")}); }

ResultSetBuilder DataSet::Answer(const ParsedRequest& request, QString* how) const {
    if (const ReplyTable* t = Table(request.code)) return t->Answer(request, how);
    if (how) *how = QStringLiteral("no table for this code: empty table");
    return EmptyTable();
}
