#pragma once
// The outcome row of a change request: the server answers every request that changes data with
// a result table whose last data row holds the result number (below 0: refused), a title and a
// text. A row of fewer cells reads the missing ones as empty text; nothing past the row is read.
// An outcome that is not refused is a successful save: reading it marks the input of the dialog
// taking the reply saved (Dialog::MarkAnsweredInputSaved), so its fields take reloads again.
#include <QByteArray>

#include <cstdint>

class NetBuffer;

struct OutcomeRow {
    // False for a reply without a data row: the page does nothing with it.
    bool hasRow = false;
    int result = 0;
    // Cell 0 as sent, for pages that tell results apart by their text.
    QByteArray resultText;
    QByteArray title;
    QByteArray text;

    bool Refused() const { return hasRow && result < 0; }
    bool Saved() const { return hasRow && result >= 0; }

    // The last data row of the table (its result read as atoi does).
    static OutcomeRow Read(const uint8_t* data, int length, NetBuffer* scratch);
};
