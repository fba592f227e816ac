/*
 * Fills an announcement from a row's cells by fixed index, numbers through Atoi and texts cut to
 * their field sizes.
 */
#include "NoticeRecord.h"

#include "CRuntime.h"
#include "GbkText.h"

void NoticeRecord::FromRow(const QList<QByteArray>& cells, Cells which) {
    auto cell = [&](int i) { return i < cells.size() ? cells[i] : QByteArray(); };
    auto number = [&](int i) { return CRuntime::Atoi(cell(i)); };
    // Skipped for WithoutBand, so the position and band colour of an earlier reading stay.
    if (which == Cells::All) {
        position = number(2);
        bandColor = COLORREF(number(3));
    }
    textColor = COLORREF(number(4));
    textBkColor = COLORREF(number(5));
    height = number(6);
    weight = number(7);
    italic = number(8);
    face = GbkText::CutToBytes(cell(9), kFaceSize - 1);
    text = GbkText::CutToBytes(cell(10), kTextSize - 1);
    scroll = number(11) != 0 ? TRUE : FALSE;
    step = number(12);
}
