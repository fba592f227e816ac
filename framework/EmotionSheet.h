#pragma once
// The emoticon sheet: "source/emotion.bmp", a picture cut into a grid of equal cells, and
// "source/emotion.htm", which gives the grid ([emotion] width, height, Horizontal, Vertical,
// Tip0..TipN) and the picker's size ([BMP] width, height). Cell n lies at column
// n mod Horizontal, row n div Horizontal. A code "/1000".."/9999" in a chat line names cell
// code - 1000.
//
// A cell is cut only when the grid is sound and the cell lies inside it and inside the
// picture: a missing or non-positive setting, a cell beyond Horizontal x Vertical or a cell
// that would reach past the bitmap's edge gives no picture.
#include "WinTypes.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

class EmotionSheet {
public:
    static constexpr int kTipBuffer = 255;  // a tip holds up to 254 characters

    struct Grid {
        int cellWidth = -1;
        int cellHeight = -1;
        int horizontal = -1;
        int vertical = -1;
        // Every value set and at least 1: cells can be placed.
        bool IsUsable() const { return cellWidth > 0 && cellHeight > 0 && horizontal > 0 && vertical > 0; }
        int CellCount() const;  // horizontal x vertical, 0 when not usable
    };

    static QString SettingsPath();  // <exe folder>/source/emotion.htm
    static QString PicturePath();   // <exe folder>/source/emotion.bmp

    // [BMP] width and height: the picker's size, -1 each when missing.
    static Size ReadPickerSize(const QString& htmPath = SettingsPath());
    // [emotion] width, height, Horizontal, Vertical, -1 each when missing.
    static Grid ReadGrid(const QString& htmPath = SettingsPath());
    // Tip0, Tip1, ... up to the first missing or empty one, and at most `count` of them.
    static QList<QByteArray> ReadTips(int count, const QString& htmPath = SettingsPath());
    // The sheet at its own size; a null image when the file cannot be loaded.
    static QImage LoadPicture(const QString& bmpPath = PicturePath());

    // The rectangle of a cell in the sheet; an empty rectangle when the grid cannot place it.
    static Rect CellRect(const Grid& grid, int cell);
    // The cell under a point of the sheet (right and bottom edges excluded), or -1.
    static int CellAt(const Grid& grid, Point pt);
    // A copy of one cell, or a null image (see above).
    static QImage CutCell(const QImage& sheet, const Grid& grid, int cell);
    // The picture for a chat line: the files are read again for every picture.
    static QImage CellPicture(int cell);

    // What the picker returns for a tip: trailing blanks removed, then the text from its last
    // "/" to its end; empty when there is no "/".
    static QByteArray CodeFromTip(const QByteArray& tip);
};
