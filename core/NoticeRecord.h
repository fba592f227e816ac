#pragma once
// One announcement of the SMS and announcement platform as the status bar shows it, with the
// values it takes when there is none. Filled from cells 2 to 12 of the announcement row.
#include "WinTypes.h"

#include <QByteArray>
#include <QList>

struct NoticeRecord {
    static constexpr int kFaceSize = 50;    // the face field holds 49 bytes
    static constexpr int kTextSize = 5000;  // the text field holds 4999 bytes

    BOOL scroll = 1;
    COLORREF bandColor = 255;      // red
    COLORREF textColor = 0;        // black
    COLORREF textBkColor = 255;    // red
    int position = 1;              // percent of the free screen height
    int step = 10;                 // pixels per tick
    int weight = 400;
    int height = 12;
    BOOL italic = 0;
    BOOL underline = 0;            // never set from a reply
    QByteArray face = QByteArray("\xCB\xCE\xCC\xE5");  // 宋体 (GBK)
    QByteArray text;               // GBK

    // Which cells a reading takes: all of 2..12, or without the band's (2 position, 3 band
    // colour), which keep their values.
    enum class Cells { All, WithoutBand };

    void Reset() { *this = NoticeRecord(); }
    // Cells 2..12 of the announcement row; a row with fewer cells reads the missing ones as
    // empty. The face and the text are cut at a whole character to fit their fields.
    void FromRow(const QList<QByteArray>& cells, Cells which = Cells::All);
};
