#pragma once
// Replies that are well framed but not the table a page expects: what the server, or whatever
// answers on its port, could send for any request. A page may show nothing, or what it shows
// for a missing row; it must not crash, read outside a cell, overflow, or send a request larger
// than a block allows.
#include <QByteArray>
#include <QList>

namespace hostile {

struct Table {
    const char* name;
    QByteArray result;  // the result bytes, as a data reply carries them once inflated
};

// One column of "-2147483649"; forty columns of "99999999999999999999" and a trailing
// incomplete row; titles and no row; three hundred columns of odd texts; no titles at all.
const QList<Table>& Tables();

}  // namespace hostile
