/*
 * Reads the emoticon sheet's settings and picture and converts between cell numbers, rectangles
 * and points. CellPicture is the whole path: load the sheet, read the grid, then let CutCell check
 * the rectangle from CellRect against the picture. Nothing is cached, and failure travels as a
 * value: -1, an empty rectangle or a null image.
 */
#include "EmotionSheet.h"

#include "AppPaths.h"
#include "IniProfile.h"
#include "Wnd.h"

#include <limits>

int EmotionSheet::Grid::CellCount() const {
    if (!IsUsable()) return 0;
    // Multiplied in 64 bits: 70000 x 70000 is 4900000000, beyond int, and is cut to the largest
    // int.
    const long long n = (long long)horizontal * vertical;
    return n > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(n);
}

QString EmotionSheet::SettingsPath() { return AppPaths::SourceFile(QStringLiteral("emotion.htm")); }
QString EmotionSheet::PicturePath() { return AppPaths::SourceFile(QStringLiteral("emotion.bmp")); }

Size EmotionSheet::ReadPickerSize(const QString& htmPath) {
    return Size{IniProfile::GetPrivateProfileInt("BMP", "width", -1, htmPath),
                IniProfile::GetPrivateProfileInt("BMP", "height", -1, htmPath)};
}

EmotionSheet::Grid EmotionSheet::ReadGrid(const QString& htmPath) {
    Grid g;
    g.cellWidth = IniProfile::GetPrivateProfileInt("emotion", "width", -1, htmPath);
    g.cellHeight = IniProfile::GetPrivateProfileInt("emotion", "height", -1, htmPath);
    g.horizontal = IniProfile::GetPrivateProfileInt("emotion", "Horizontal", -1, htmPath);
    g.vertical = IniProfile::GetPrivateProfileInt("emotion", "Vertical", -1, htmPath);
    return g;
}

QList<QByteArray> EmotionSheet::ReadTips(int count, const QString& htmPath) {
    QList<QByteArray> tips;
    for (int n = 0; n < count; ++n) {
        const QByteArray tip = IniProfile::GetPrivateProfileString(
            "emotion", "Tip" + QByteArray::number(n), "", kTipBuffer, htmPath);
        // Stopping at the first gap keeps a tip's place in the list equal to its number: with
        // Tip0, Tip1 and Tip3 set, two tips come back.
        if (tip.isEmpty()) break;
        tips.append(tip);
    }
    return tips;
}

QImage EmotionSheet::LoadPicture(const QString& bmpPath) {
    QImage image(bmpPath);
    if (image.isNull()) return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

Rect EmotionSheet::CellRect(const Grid& grid, int cell) {
    // With 10 cells across, each 24 x 20, cell 23 is column 3, row 2, which gives the rectangle
    // (72, 40, 96, 60).
    if (!grid.IsUsable() || cell < 0 || cell >= grid.CellCount()) return Rect{};
    const long long x = (long long)(cell % grid.horizontal) * grid.cellWidth;
    const long long y = (long long)(cell / grid.horizontal) * grid.cellHeight;
    const long long limit = std::numeric_limits<int>::max();
    // Checked on the 64-bit values, before the casts below could cut them off.
    if (x + grid.cellWidth > limit || y + grid.cellHeight > limit) return Rect{};
    return Rect{int(x), int(y), int(x + grid.cellWidth), int(y + grid.cellHeight)};
}

int EmotionSheet::CellAt(const Grid& grid, Point pt) {
    // Negative points are refused first, since division rounds toward zero: -5 / 24 is 0 and would
    // hit column 0.
    if (!grid.IsUsable() || pt.x < 0 || pt.y < 0) return -1;
    const int column = pt.x / grid.cellWidth;
    const int row = pt.y / grid.cellHeight;
    if (column >= grid.horizontal || row >= grid.vertical) return -1;
    return row * grid.horizontal + column;
}

QImage EmotionSheet::CutCell(const QImage& sheet, const Grid& grid, int cell) {
    if (sheet.isNull()) return QImage();
    const Rect r = CellRect(grid, cell);
    // QImage::copy fills whatever lies outside the image instead of failing, so the edges are
    // tested here.
    if (r.IsRectEmpty() || r.right > sheet.width() || r.bottom > sheet.height()) return QImage();
    return sheet.copy(ToQRect(r));
}

QImage EmotionSheet::CellPicture(int cell) {
    const QImage sheet = LoadPicture();
    if (sheet.isNull()) return QImage();
    return CutCell(sheet, ReadGrid(), cell);
}

QByteArray EmotionSheet::CodeFromTip(const QByteArray& tip) {
    QByteArray t = tip;
    while (!t.isEmpty() && (t.back() == ' ' || t.back() == '\t')) t.chop(1);
    // The last slash counts: "a/b /1003" gives "/1003".
    const int slash = int(t.lastIndexOf('/'));
    return slash < 0 ? QByteArray() : t.mid(slash);
}
