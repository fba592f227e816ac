#pragma once
// The answer to a request that changes data (create, pass, send back, dispatch ...): the last
// data row of the reply's table read as (flag, title, text-or-address). The flag is an integer,
// below 0 for a refusal. A row with fewer cells reads the missing ones as empty text; a reply
// without a data row has no outcome. Each page decides whether it shows the title and text or
// opens the address.
#include <QByteArray>

#include <cstdint>

class NetBuffer;

struct ActionOutcome {
    bool hasRow = false;
    int flag = 0;
    QByteArray title;  // GBK
    QByteArray text;   // GBK: a text, or an address the server names

    bool Refused() const { return hasRow && flag < 0; }

    static ActionOutcome Read(const uint8_t* data, int length, NetBuffer* scratch);
};
