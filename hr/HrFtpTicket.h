#pragma once
// The FTP ticket the server hands out before a staff photo or a related record's file goes up
// or comes down: a one-row reply whose cell 0 is the status (not above 0: refused, cells 1 and
// 2 the message), else cells 1 to 5 the FTP user, password, host, port and remote folder,
// cell 6 a value stored with the file, and cells 7 and 8 the two parts of the server's file
// name, which join with every "-", ":" and " " made "_" and every "." removed.
#include <QByteArray>
#include <QList>

#include <optional>

struct HrFtpTicket {
    QByteArray user;
    QByteArray password;
    QByteArray host;
    QByteArray port;
    QByteArray folder;
    QByteArray stored;  // cell 6, as sent
    QByteArray name;    // the joined server name, without extension

    // The ticket from the answer row's cells; nothing when cell 0 is not above 0.
    static std::optional<HrFtpTicket> FromCells(const QList<QByteArray>& cells);
    // cell 7 + cell 8, "-", ":" and " " made "_" (in this order), "." removed.
    static QByteArray JoinName(const QByteArray& first, const QByteArray& second);
};
