/*
 * Reads the server's file ticket out of a reply row and builds the file name from its two parts.
 */
#include "HrFtpTicket.h"

#include "CRuntime.h"

std::optional<HrFtpTicket> HrFtpTicket::FromCells(const QList<QByteArray>& cells) {
    // QList::value gives an empty array for a cell that is absent, so a short row is not read out
    // of bounds.
    if (cells.isEmpty() || CRuntime::Atoi(cells.value(0)) <= 0) return std::nullopt;
    HrFtpTicket t;
    t.user = cells.value(1);
    t.password = cells.value(2);
    t.host = cells.value(3);
    t.port = cells.value(4);
    t.folder = cells.value(5);
    t.stored = cells.value(6);
    t.name = JoinName(cells.value(7), cells.value(8));
    return t;
}

// 12-3 4: and 5.6 join to 12_3_4_56.
QByteArray HrFtpTicket::JoinName(const QByteArray& first, const QByteArray& second) {
    QByteArray name = first + second;
    // Byte replacements are safe in GBK: trail bytes are never below 0x40.
    name.replace('-', '_').replace(':', '_').replace(' ', '_');
    name.replace('.', QByteArray());
    return name;
}
