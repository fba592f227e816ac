// Pictures of the skin for people to look at: a contact sheet of every bitmap (with enlarged
// copies of the small ones) and mock-ups that put the pieces together the way the client's
// painting code does (launcher bar, module frame, tree, list header, dialog frame, status bar,
// login dialog, flow chart). Saved under the build folder's test artefacts.
#include "SkinLibrary.h"
#include "SkinNames.h"
#include "TestUtil.h"

#include <QDir>
#include <QSaveFile>
#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A colorref carries red in its low byte, the reverse of Qt's hex notation. Ref(0xFF6464)
// therefore gives red 0x64, green 0x64 and blue 0xFF, which is a blue, not a pink.
QColor Ref(quint32 colorref) {
    return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

// EXPECT is used because ASSERT macros need a void function. A missing bitmap is reported by name,
// and the null image is still returned to the caller.
QImage Bmp(const char* name) {
    QImage img = SkinLibrary::Bitmap(name);
    EXPECT_FALSE(img.isNull()) << name;
    return img;
}

// A strip holds four equally wide cells side by side, so state must be 0 to 3. With a strip 80
// wide, w is 20 and state 2 copies columns 40 to 59.
QImage Cell(const char* name, int state) {
    QImage strip = Bmp(name);
    int w = strip.width() / 4;
    return strip.copy(state * w, 0, w, strip.height());
}

// Blit with a transparent colour, as TransparentBlt and masked image lists do.
void DrawKeyed(QPainter& p, int x, int y, const QImage& img, QRgb key) {
    // ARGB32 supplies the alpha channel that the keyed pixels need. Only the local image is
    // edited; writing through scanLine detaches it from the caller's pixels.
    QImage a = img.convertToFormat(QImage::Format_ARGB32);
    for (int j = 0; j < a.height(); ++j) {
        // The comparison below masks off alpha, so a key written without it, such as 0xFFFF00,
        // still matches opaque pixels. A match becomes 0, which is fully transparent. The key is a
        // QRgb with red in the high byte, so it must not be passed in Ref's order.
        auto* line = reinterpret_cast<QRgb*>(a.scanLine(j));
        for (int i = 0; i < a.width(); ++i)
            if ((line[i] & 0xFFFFFF) == (key & 0xFFFFFF)) line[i] = 0;
    }
    // The default composition mode blends by alpha, so whatever was painted earlier shows through
    // the keyed pixels.
    p.drawImage(x, y, a);
}

// Sizes are in pixels rather than points, so text keeps its place against the bitmaps whatever the
// screen resolution.
QFont Face(const char* family, int px, bool bold = false) {
    QFont f(QString::fromUtf8(family));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// The Chinese captions go through this face, while the Latin brand, clock and sheet labels ask
// Face for DejaVu Sans.
QFont Song(int px, bool bold = false) { return Face("WenQuanYi Zen Hei", px, bold); }

// ---------------------------------------------------------------------------------------------

QImage ContactSheet() {
    // Both flows are measured before anything is painted, because the height of the sheet is known
    // only once the last row of enlarged pictures has been placed.
    struct Item {
        QString label;
        QImage img;
    };
    std::vector<Item> items;
    for (const char* name : skinnames::kAll) {
        QImage img = Bmp(name);
        items.push_back({QStringLiteral("%1  %2x%3").arg(name).arg(img.width()).arg(img.height()), img});
    }
    // This one is fetched without Bmp, so a null icon would be listed as 0x0 instead of being
    // reported as a failure here.
    QImage icon = SkinLibrary::Bitmap("ICON_128");
    items.push_back({QStringLiteral("ICON_128  %1x%2").arg(icon.width()).arg(icon.height()), icon});

    const int width = 1400, pad = 14, labelH = 16;
    QFont labelFont = Face("DejaVu Sans", 10);
    // Flow layout at 1:1.
    int x = pad, y = pad + 24, rowH = 0;
    // Holds the top left corner of each picture, index for index with items; the painting loop
    // relies on the two staying in step.
    std::vector<QPoint> at;
    for (const Item& it : items) {
        // The slot is as wide as the wider of picture and label, so the long name under a tiny
        // bitmap does not run into its neighbour.
        int w = std::max(it.img.width(), QFontMetrics(labelFont).horizontalAdvance(it.label));
        // The right limit is 1400 - 14 = 1386. An item that would pass it starts a new row below
        // the tallest item of the current one, and rowH starts again from 0.
        if (x + w > width - pad) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        at.push_back({x, y});
        x += w + pad * 2;
        // The extra 20 pixels hold the label, whose baseline is drawn 13 pixels below the picture.
        rowH = std::max(rowH, it.img.height() + labelH + 4);
    }
    // Starts below the last unfinished row, which the loop has not yet added to y. The section
    // heading goes at zoomTop + 14 and its pictures begin at zoomTop + 24.
    int zoomTop = y + rowH + pad + 30;
    // Enlarged: small icons x4, strips x2.
    std::vector<std::pair<QString, QImage>> zoom;
    // scaled() defaults to the fast transformation, so enlarged pixels stay as hard squares and
    // can be inspected one by one. It also ignores the aspect ratio, so the target must be square
    // only for square icons.
    for (const char* name : skinnames::kImageList) zoom.push_back({name, Bmp(name).scaled(64, 64)});
    for (const char* name : {"IDB_TREE_ICON1", "IDB_TREE_ICON2"}) zoom.push_back({name, Bmp(name).scaled(64, 64)});
    // 44 is four times the 11 pixels that PaintTree sets aside for these boxes.
    for (const char* name : {"IDB_TREE_EXPAND", "IDB_TREE_COLLAPSE"}) zoom.push_back({name, Bmp(name).scaled(44, 44)});
    for (const char* name : {"IDB_COMBO_BTN", "IDB_SYS_MIN", "IDB_SYS_MAX", "IDB_SYS_CLOSE", "IDB_BTN_DLG_SIMPLE",
                             "IDB_CHAT_EMOTION", "IDB_CHAT_SETUP", "IDB_CHAT_XLB"}) {
        QImage s = Bmp(name);
        zoom.push_back({name, s.scaled(s.width() * 3, s.height() * 3)});
    }
    for (const char* name : {"IDB_BTN_KHDA", "IDB_BTN_YYSF", "IDB_TOOL_MODIFY_BAT_YWSL", "IDB_CHAT_SEND", "IDB_BTN_FIND"}) {
        QImage s = Bmp(name);
        zoom.push_back({name, s.scaled(s.width() * 2, s.height() * 2)});
    }
    int zx = pad, zy = zoomTop + 24, zrow = 0;
    std::vector<QPoint> zat;
    for (auto& z : zoom) {
        if (zx + z.second.width() > width - pad) {
            zx = pad;
            zy += zrow + pad;
            zrow = 0;
        }
        zat.push_back({zx, zy});
        // Labels are not measured in this flow; a slot is at least 120 wide to leave them room.
        zx += std::max(z.second.width(), 120) + pad * 2;
        zrow = std::max(zrow, z.second.height() + labelH + 4);
    }
    int height = zy + zrow + pad;

    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&sheet);
    p.setFont(Face("DejaVu Sans", 14, true));
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.drawText(pad, pad + 14, QStringLiteral("Skin.rcc - every bitmap at 1:1"));
    p.drawText(pad, zoomTop + 14, QStringLiteral("Enlarged (small icons x4, strips x3 / x2)"));
    // Checkerboard behind each picture shows its exact extent.
    auto frame = [&](QPoint pt, const QImage& img, const QString& label) {
        // The backing is solid magenta, one pixel larger than the picture on each side. It forms
        // an outline and also shows through any transparent pixels.
        p.fillRect(QRect(pt, img.size()).adjusted(-1, -1, 1, 1), QColor(0xFF, 0x00, 0xFF));
        p.drawImage(pt, img);
        p.setFont(labelFont);
        p.setPen(QColor(0x22, 0x22, 0x22));
        p.drawText(QPoint(pt.x(), pt.y() + img.height() + 13), label);
    };
    for (size_t i = 0; i < items.size(); ++i) frame(at[i], items[i].img, items[i].label);
    for (size_t i = 0; i < zoom.size(); ++i) frame(zat[i], zoom[i].second, zoom[i].first);
    // The painter is ended before the image is returned, so the sheet is not handed over while a
    // painter is still active on it.
    p.end();
    return sheet;
}

// ---------------------------------------------------------------------------------------------
// The main window as the client paints it.

void PaintLauncher(QPainter& p, int W, bool online) {
    // The link state changes only this left piece; the mock-up test depends on the rest of the bar
    // being the same in both cases.
    QImage l = Bmp(online ? "IDB_T_BK_L" : "IDB_T_BK_L2"), m = Bmp("IDB_T_BK_M"), r = Bmp("IDB_T_BK_R");
    p.drawImage(0, 0, l);
    // Rounds up, or adds one spare tile when the gap divides evenly. A gap of 100 with tiles of 30
    // gives 4 tiles covering 120; the surplus is hidden because the right piece is painted
    // afterwards.
    int n = (W - r.width() - l.width()) / m.width() + 1;
    for (int i = 0; i < n; ++i) p.drawImage(l.width() + i * m.width(), 0, m);
    p.drawImage(W - r.width(), 0, r);
    QFont brand = Face("DejaVu Sans", 16, true);
    int tw = QFontMetrics(brand).horizontalAdvance("Quillora");
    int asc = QFontMetrics(brand).ascent();
    p.setFont(brand);
    p.setPen(Ref(0xDEDEDE));
    // A light copy one pixel right and down goes first and the dark text over it, which gives an
    // engraved look. drawText takes a baseline, so the ascent is added to the wanted top.
    p.drawText((W - tw) / 2 + 1, 5 + asc, "Quillora");
    p.setPen(Ref(0x161616));
    p.drawText((W - tw) / 2, 4 + asc, "Quillora");
    struct B {
        // Horizontal position before scaling by 1.5. The product is cut to an integer, so 22
        // becomes 33 and 65 becomes 97 (from 97.5), and the steps alternate between 64 and 65
        // pixels.
        double du;
        const char* strip;
        int state;
    };
    // The mixed states put cells 0, 1 and 2 next to each other in one picture.
    const B buttons[] = {{22, "IDB_BTN_KHDA", 0}, {65, "IDB_BTN_YYSF", 1},    {108, "IDB_BTN_YKBZ", 0},
                         {151, "IDB_BTN_CHGL", 0}, {194, "IDB_BTN_BILL", 2},   {237, "IDB_BTN_EMPLOEE", 0},
                         {280, "IDB_BTN_DXPT", 0}, {323, "IDB_BTN_PWD", 0},    {366, "IDB_BTN_EXIT", 0}};
    for (const B& b : buttons) p.drawImage(int(b.du * 1.5), 22, Cell(b.strip, b.state));
    // The width of the first button serves all three, which are set from the right edge with one
    // pixel between them: each step is w + 1.
    int w = Cell("IDB_SYS_MIN", 0).width();
    p.drawImage(W - (3 * w + 3), 3, Cell("IDB_SYS_MIN", 0));
    p.drawImage(W - (2 * w + 2), 3, Cell("IDB_SYS_MAX", 0));
    p.drawImage(W - w - 1, 3, Cell("IDB_SYS_CLOSE", 1));
}

void PaintStatus(QPainter& p, int W, int y0) {
    QImage l = Bmp("IDB_B_BK_L"), m = Bmp("IDB_B_BK_M"), r = Bmp("IDB_B_BK_R");
    p.drawImage(0, y0, l);
    int n = (W - r.width() - l.width()) / m.width() + 1;
    for (int i = 0; i < n; ++i) p.drawImage(l.width() + i * m.width(), y0, m);
    p.drawImage(W - r.width(), y0, r);
    p.setFont(Song(12));
    p.setPen(Ref(0x424445));
    // Both texts share this rectangle and differ only in alignment, so they would overlap in a
    // window too narrow for both. 29 is the bar height that MainWindowMockup reserves at the
    // bottom.
    QRect t(6, y0 + 6, W - 12, 29 - 12);
    p.drawText(t, Qt::AlignRight | Qt::AlignTop, QStringLiteral("欢迎使用本系统,您的工号:10100,您的姓名:张明."));
    p.drawText(t, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("就绪"));
}

// Module window frame at (ox, oy) of size W x H; returns the inner rectangle.
QRect PaintModuleFrame(QPainter& p, int ox, int oy, int W, int H, const QString& title) {
    // All drawing below is relative to the frame's own corner. The matching restore() also puts
    // back the caller's font and pen.
    p.save();
    p.translate(ox, oy);
    p.fillRect(0, 0, W, H, Qt::white);
    QImage lt = Bmp("IDB_SUB_L_T_BK"), lm = Bmp("IDB_SUB_L_M_BK"), lb = Bmp("IDB_SUB_L_B_BK");
    QImage tl = Bmp("IDB_SUB_T_L_BK"), tm = Bmp("IDB_SUB_T_M_BK"), bm = Bmp("IDB_SUB_B_M_BK");
    QImage rt = Bmp("IDB_SUB_R_T_BK"), rm = Bmp("IDB_SUB_R_M_BK"), rb = Bmp("IDB_SUB_R_B_BK");
    QImage brand = Bmp("IDB_MY_BRAND");
    p.drawImage(0, 0, lt);
    // Drawing into a QRect scales the bitmap, so the edges are stretched between the corners,
    // unlike the tiled launcher and status bars.
    p.drawImage(QRect(0, lt.height(), lm.width(), H - lt.height() - lb.height()), lm);
    p.drawImage(0, H - lb.height(), lb);
    p.drawImage(lt.width(), 0, tl);
    // Runs right to the edge of the frame; the top right corner is painted over its end later, so
    // that order has to stay.
    p.drawImage(QRect(lt.width() + tl.width(), 0, W - lt.width() - tl.width(), tm.height()), tm);
    QFont f = Song(12);
    int tw = QFontMetrics(f).horizontalAdvance(title);
    p.setFont(f);
    p.setPen(Ref(0x161616));
    // The title is right aligned: it ends 3 pixels before the end of the left title piece, and a
    // longer title grows to the left.
    p.drawText(lt.width() + tl.width() - tw - 3, 6 + QFontMetrics(f).ascent(), title);
    // Spans the full width, so it covers the foot of the left corner already drawn, while the
    // bottom right corner drawn next lies over it.
    p.drawImage(QRect(0, H - bm.height(), W, bm.height()), bm);
    p.drawImage(W - rt.width(), 0, rt);
    p.drawImage(QRect(W - rm.width(), rt.height(), rm.width(), H - rt.height() - rb.height()), rm);
    p.drawImage(W - rb.width(), H - rb.height(), rb);
    int h = tl.height();
    // The brand stands on the lower edge of the title strip, and its distance from the right side
    // equals the strip's height.
    p.drawImage(W - h - brand.width(), h - brand.height(), brand);
    p.restore();
    // Given in the caller's coordinates, hence ox and oy. A QRect built from two points includes
    // the second one, so 1 is taken off to keep the last column and row clear of the border.
    return QRect(QPoint(ox + lm.width(), oy + tm.height()), QPoint(ox + W - rm.width() - 1, oy + H - bm.height() - 1));
}

void PaintTree(QPainter& p, QRect area) {
    p.fillRect(area, Qt::white);
    QImage l = Bmp("IDB_TREE_ITEM_L"), m = Bmp("IDB_TREE_ITEM_M"), r = Bmp("IDB_TREE_ITEM_R");
    QImage plus = Bmp("IDB_TREE_EXPAND"), minus = Bmp("IDB_TREE_COLLAPSE");
    QImage icon1 = Bmp("IDB_TREE_ICON1"), icon2 = Bmp("IDB_TREE_ICON2");
    struct Row {
        int level;
        const char* text;
        int kind;  // 0 plain, 1 hot, 2 selected
        // Read only for level 0 rows, where it chooses the minus or the plus box.
        bool expanded;
    };
    const Row rows[] = {{0, "新装业务", 0, true},      {1, "业务申请", 0, false}, {1, "查勘派工", 1, false},
                        {1, "预算收费", 2, false},     {1, "安装施工", 0, false}, {0, "流程管理", 0, false},
                        {0, "系统设置", 0, true},      {1, "角色定义", 0, false}, {1, "角色分配", 0, false}};
    const int rowH = 20;
    int y = area.top() + 2;
    int origin = area.left() + 2, width = area.width() - 4;
    QFont f = Song(12);
    for (const Row& row : rows) {
        // Margin 2, gap 4, box 11, gap 4, then 25 for each level: the icon starts 21 pixels in at
        // level 0 and 46 at level 1.
        int textLeft = area.left() + 2 + 4 + 11 + 4 + row.level * 25;
        p.setPen(Ref(0xF5F5F5));
        p.drawLine(origin, y + rowH - 1, origin + width, y + rowH - 1);
        // One pixel shorter than the row, so the separator line on the row's last pixel stays
        // visible.
        QRect band(origin, y, width, rowH - 1);
        // Top level rows get the three-piece bar whatever their kind; the hot and selected looks
        // apply to child rows only.
        if (row.level == 0) {
            p.drawImage(QRect(band.left(), band.top(), l.width(), band.height()), l);
            p.drawImage(QRect(band.left() + l.width(), band.top(), band.width() - l.width() - r.width(), band.height()), m);
            p.drawImage(QRect(band.right() + 1 - r.width() - 2, band.top(), r.width(), band.height()), r);
        } else if (row.kind == 2) {
            QLinearGradient g(band.topLeft(), band.topRight());
            g.setColorAt(0, Ref(0xDEDEDE));
            g.setColorAt(1, Ref(0xFFFFFF));
            p.fillRect(band, g);
        } else if (row.kind == 1) {
            p.fillRect(band, Ref(0xEEEEEE));
        }
        // The box sits in the 15 pixels left of the icon, and (20 - 11) / 2 puts it 4 pixels down.
        // Its key colour is yellow, whereas the icons below use white.
        if (row.level == 0)
            DrawKeyed(p, textLeft - 4 - 11, y + (rowH - 11) / 2, row.expanded ? minus : plus, 0xFFFF00);
        const QImage& icon = row.level == 0 ? icon1 : icon2;
        DrawKeyed(p, textLeft, y + (rowH - 16) / 2, icon, 0xFFFFFF);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(textLeft + 16 + 4, y, 200, rowH), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(row.text));
        y += rowH;
    }
}

void PaintChat(QPainter& p, QRect area) {
    p.fillRect(area, Qt::white);
    // The caption bar is inset by 4 on both sides; the history, combos and buttons below line up
    // with its left edge.
    QRect S(area.left() + 4, area.top(), area.width() - 8, 22);
    QImage l = Bmp("IDB_TREE_ITEM_L"), m = Bmp("IDB_TREE_ITEM_M"), r = Bmp("IDB_TREE_ITEM_R");
    p.drawImage(S.left(), S.top(), l);
    // Uses the tree's row pieces at their own size, tiled as in PaintLauncher, with the right
    // piece again hiding the surplus.
    int n = (S.width() - l.width() - r.width()) / m.width() + 1;
    for (int i = 0; i < n; ++i) p.drawImage(S.left() + l.width() + i * m.width(), S.top(), m);
    p.drawImage(S.right() + 1 - r.width(), S.top(), r);
    p.setFont(Song(12));
    p.setPen(Ref(0x131313));
    p.drawText(S.adjusted(0, 4, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("聊天室"));
    // With 22 for the caption and 80 for the controls, the history ends at area.bottom() - 78,
    // just above the first combo at area.bottom() - 72.
    QRect hist(S.left(), S.bottom() + 3, S.width(), area.height() - 22 - 80);
    p.setPen(Ref(0xA9A9A9));
    // An outline drawn by drawRect is one pixel wider and taller than its rectangle. Moving only
    // the top left corner out by one therefore puts the line just outside hist on all four sides.
    p.drawRect(hist.adjusted(-1, -1, 0, 0));
    p.setPen(QColor(0x1F, 0x4E, 0x8C));
    p.drawText(hist.adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("王芳 说: 下午的抄表数据已上传。"));
    int by = area.bottom() - 24;
    auto combo = [&](QRect c) {
        p.setPen(Ref(0xAAAAAA));
        // Here the rectangle is shrunk by one instead, which keeps the outline inside c.
        p.drawRect(c.adjusted(0, 0, -1, -1));
        QImage cell = Cell("IDB_COMBO_BTN", 0);
        // QRect::right() is the last column inside the rectangle, hence the + 1. The button ends
        // two columns short of that, leaving the border and one blank column.
        p.drawImage(c.right() - 2 - cell.width() + 1, c.top() + 2, cell);
    };
    p.setPen(Qt::black);
    p.drawText(QRect(S.left(), by - 48, 20, 20), Qt::AlignVCenter, QStringLiteral("对"));
    combo(QRect(S.left() + 22, by - 48, S.width() - 22, 20));
    // combo() leaves the pen grey, so it has to be set again before the next caption.
    p.setPen(Qt::black);
    p.drawText(QRect(S.left(), by - 24, 20, 20), Qt::AlignVCenter, QStringLiteral("说:"));
    combo(QRect(S.left() + 22, by - 24, S.width() - 22, 20));
    int x = S.left();
    for (const char* name : {"IDB_CHAT_SEND", "IDB_CHAT_EMOTION", "IDB_CHAT_SETUP", "IDB_CHAT_XLB"}) {
        QImage c = Cell(name, 0);
        p.drawImage(x, by + 1, c);
        x += c.width() + 4;
    }
}

void PaintListPage(QPainter& p, QRect area) {
    p.fillRect(area, Qt::white);
    QFont f = Song(12);
    p.setFont(f);
    p.setPen(Qt::black);
    int y = area.top() + 12;
    p.drawText(area.left() + 12, y + 14, QStringLiteral("营业区域："));
    QRect c(area.left() + 80, y, 140, 20);
    p.setPen(Ref(0xAAAAAA));
    p.drawRect(c.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.drawText(c.adjusted(4, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("全部"));
    QImage cb = Cell("IDB_COMBO_BTN", 1);
    p.drawImage(c.right() - 2 - cb.width() + 1, c.top() + 2, cb);
    p.drawImage(area.left() + 240, y - 1, Cell("IDB_BTN_FIND", 0));
    p.drawImage(area.left() + 310, y - 1, Cell("IDB_BTN_FIND", 1));
    // A report list with the second header set.
    QRect list(area.left() + 12, y + 36, area.width() - 24, 230);
    p.setPen(Ref(0x9FB0C4));
    p.drawRect(list.adjusted(-1, -1, 0, 0));
    QImage n = Bmp("IDB_LISTHEADER_N2"), d = Bmp("IDB_LISTHEADER_D2"), sep = Bmp("IDB_LISTHEADER_SEP2");
    const int hh = 22;
    const char* titles[] = {"户号", "用户姓名", "地址", "电话", "状态", "表册号"};
    const int widths[] = {70, 90, 200, 100, 60, 80};
    int x = list.left();
    for (int i = 0; i < 6; ++i) {
        QRect col(x, list.top(), widths[i], hh);
        p.drawImage(QRect(col.left(), col.top(), 1, hh), sep);
        // The second column shows the pressed header. Columns 1 pixel wide are left free at both
        // ends for the separators.
        p.drawImage(QRect(col.left() + 1, col.top(), col.width() - 2, hh), i == 1 ? d : n);
        p.drawImage(QRect(col.right(), col.top(), 1, hh), sep);
        p.setPen(Qt::black);
        // Lowering only the top edge by 2 moves centred text down by 1 pixel, the usual shift of a
        // pressed caption.
        p.drawText(i == 1 ? col.adjusted(0, 2, 0, 0) : col, Qt::AlignCenter, QString::fromUtf8(titles[i]));
        x += widths[i];
    }
    // The columns add up to 600 pixels; the plain header picture fills what remains up to the
    // list's right edge.
    p.drawImage(QRect(x, list.top(), list.right() - x + 1, hh), n);
    const char* cells[4][6] = {{"1006720", "李建国", "滨江路18号3单元", "13800001111", "正常", "B-012"},
                               {"1006721", "陈秀英", "滨江路20号1单元", "13800002222", "正常", "B-012"},
                               {"1006722", "周伟", "新华街5号", "13800003333", "停水", "B-013"},
                               {"1006723", "吴娜", "新华街7号", "13800004444", "正常", "B-013"}};
    for (int r = 0; r < 4; ++r) {
        int ry = list.top() + hh + r * 20;
        // The second row is shown selected. Its fill must come before the cell texts, which switch
        // to white for that row.
        if (r == 1) p.fillRect(QRect(list.left(), ry, list.width(), 20), QColor(0x31, 0x6A, 0xC5));
        x = list.left();
        for (int i = 0; i < 6; ++i) {
            p.setPen(r == 1 ? Qt::white : Qt::black);
            p.drawText(QRect(x + 4, ry, widths[i] - 8, 20), Qt::AlignVCenter, QString::fromUtf8(cells[r][i]));
            x += widths[i];
        }
    }
    // The first header set, on a smaller list below.
    QRect list2(area.left() + 12, list.bottom() + 20, 420, 60);
    p.setPen(Ref(0x9FB0C4));
    p.drawRect(list2.adjusted(-1, -1, 0, 0));
    QImage n1 = Bmp("IDB_LISTHEADER_N"), d1 = Bmp("IDB_LISTHEADER_D"), sep1 = Bmp("IDB_LISTHEADER_SEP");
    const char* t2[] = {"角色", "说明", "人数"};
    x = list2.left();
    for (int i = 0; i < 3; ++i) {
        QRect col(x, list2.top(), 110, hh);
        p.drawImage(QRect(col.left(), col.top(), 1, hh), sep1);
        // In this set the last column is the pressed one, and its caption is not shifted.
        p.drawImage(QRect(col.left() + 1, col.top(), col.width() - 2, hh), i == 2 ? d1 : n1);
        p.drawImage(QRect(col.right(), col.top(), 1, hh), sep1);
        p.setPen(Qt::black);
        p.drawText(col, Qt::AlignCenter, QString::fromUtf8(t2[i]));
        x += 110;
    }
    p.drawImage(QRect(x, list2.top(), list2.right() - x + 1, hh), n1);
}

void PaintDialog(QPainter& p, QRect r) {
    p.fillRect(r, Ref(0xCBCBCB));
    QRect a = r.adjusted(10, 10, -10, -10);
    // The one pixel border comes from nested fills. For the 320 x 170 dialog, the grey rim leaves
    // 300 x 150 and the white inside is 298 x 148.
    p.fillRect(a, Ref(0x676767));
    QRect inner = a.adjusted(1, 1, -1, -1);
    p.fillRect(inner, Qt::white);
    QImage line = Bmp("IDB_DLG_COLORLINE"), band = Bmp("IDB_DLG_COLORTITLE");
    p.drawImage(QRect(inner.left(), inner.top(), inner.width(), line.height()), line);
    p.drawImage(QRect(inner.left(), inner.top() + line.height(), inner.width(), band.height()), band);
    QFont bold = Song(12, true);
    p.setFont(bold);
    p.setPen(Qt::black);
    p.drawText(QPoint(inner.left() + 20, inner.top() + 10 + QFontMetrics(bold).ascent()), QStringLiteral("提示"));
    QImage close = Cell("IDB_BTN_DLG_SIMPLE", 0);
    p.drawImage(inner.right() - 26, inner.top() + 8, close);
    p.setFont(Song(12));
    p.drawText(inner.adjusted(20, 50, -20, -40), Qt::TextWordWrap, QStringLiteral("  发票号码已用完,请先领用新的发票。"));
    // Two ordinary push buttons, as the platform draws them.
    QRect ok(inner.right() - 170, inner.bottom() - 30, 70, 22), cancel(inner.right() - 90, inner.bottom() - 30, 70, 22);
    for (QRect b : {ok, cancel}) {
        p.setPen(QColor(0x9F, 0xB0, 0xC4));
        p.setBrush(QColor(0xF3, 0xF6, 0xF9));
        p.drawRect(b.adjusted(0, 0, -1, -1));
    }
    // The painter is shared with the other Paint functions, and a brush left set would fill the
    // next rectangle outline.
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
    p.drawText(ok, Qt::AlignCenter, QStringLiteral("确定"));
    p.drawText(cancel, Qt::AlignCenter, QStringLiteral("关闭"));
}

QImage MainWindowMockup(bool online) {
    const int W = 1100, H = 720;
    QImage screen(W, H, QImage::Format_RGB32);
    screen.fill(Qt::white);
    QPainter p(&screen);
    PaintLauncher(p, W, online);
    // The launcher takes the top 77 rows and the status bar the last 29, so the frame is 720 - 106
    // = 614 high.
    QRect inner = PaintModuleFrame(p, 0, 77, W, H - 77 - 29, QStringLiteral("业扩报装"));
    const char* tools[] = {"IDB_TOOL_MODIFY_BAT_YWSL", "IDB_TOOL_MODIFY_BAT_CL", "IDB_TOOL_MODIFY_BAT_GG",
                           "IDB_TOOL_MODIFY_BAT_SGY", "IDB_TOOL_MODIFY_BAT_CKY"};
    const int toolDu[] = {20, 80, 140, 200, 260};
    // Drawn after the frame so that the buttons lie on it, with the same scaling by 1.5: 20
    // becomes 30 and 80 becomes 120. The second button shows state 1.
    for (int i = 0; i < 5; ++i) p.drawImage(int(toolDu[i] * 1.5), 77 + 40, Cell(tools[i], i == 1 ? 1 : 0));
    QRect pane(inner.left(), inner.top(), 180, inner.height());
    // The nine rows take 2 + 9 * 20 = 182 pixels. PaintTree does not clip, so more than nine rows
    // would run into the chat pane below.
    PaintTree(p, QRect(pane.left(), pane.top(), pane.width(), 200));
    PaintChat(p, QRect(pane.left(), pane.top() + 200, pane.width(), pane.height() - 200));
    p.fillRect(QRect(pane.right() + 1, pane.top(), 4, pane.height()), QColor(0xE3, 0xE9, 0xF0));
    // The 4 pixel splitter lies between pane and page. Since right() is inclusive, this width
    // makes the page end exactly at inner.right().
    QRect page(pane.right() + 5, inner.top(), inner.right() - pane.right() - 4, inner.height());
    PaintListPage(p, page);
    // Painted after the page, so that it covers part of it as an open dialog would.
    PaintDialog(p, QRect(page.left() + 330, page.top() + 300, 320, 170));
    PaintStatus(p, W, H - 29);
    p.end();
    return screen;
}

QImage LoginMockup() {
    QImage bk = Bmp("IDB_LOGIN_BK");
    // The drawing goes onto a deep copy, so the bitmap obtained from the library keeps its own
    // pixels. The positions below are fixed offsets within this background.
    QImage img = bk.copy();
    QPainter p(&img);
    QFont clock = Face("DejaVu Sans", 32, true);
    p.setFont(clock);
    p.setPen(Ref(0x251703));
    p.drawText(QPoint(24, 45 + QFontMetrics(clock).ascent()), QStringLiteral("14时05分"));
    p.setPen(Ref(0xAAAAAA));
    for (QRect e : {QRect(144, 150, 168, 21), QRect(144, 183, 168, 21)}) p.drawRect(e.adjusted(-1, -1, 0, 0));
    p.setFont(Song(12));
    p.setPen(Qt::black);
    p.drawText(QRect(148, 150, 160, 21), Qt::AlignVCenter, QStringLiteral("10100"));
    p.drawText(QRect(148, 183, 160, 21), Qt::AlignVCenter, QStringLiteral("●●●"));
    p.drawImage(327, 150, Cell("IDB_LOGIN_OK", 0));
    p.drawImage(408, 6, Cell("IDB_SYS_CLOSE", 0));
    QFont brand = Face("DejaVu Sans", 16, true);
    int tw = QFontMetrics(brand).horizontalAdvance("Quillora");
    p.setFont(brand);
    p.setPen(Ref(0xDEDEDE));
    p.drawText((img.width() - tw) / 2 + 1, 5 + QFontMetrics(brand).ascent(), "Quillora");
    p.setPen(Ref(0x161616));
    p.drawText((img.width() - tw) / 2, 4 + QFontMetrics(brand).ascent(), "Quillora");
    QFont under = Song(12);
    under.setUnderline(true);
    QColor grey(131, 136, 149);
    p.setPen(grey);
    p.setFont(under);
    p.drawText(QRect(24, 228, 384, 18), Qt::AlignCenter, QStringLiteral("单击这里可以了解更多。"));
    // Only the first line is underlined; the font is changed back here while the grey pen stays in
    // use for all three lines.
    p.setFont(Song(12));
    p.drawText(QRect(24, 246, 384, 18), Qt::AlignCenter, QStringLiteral("  本软件有助于更好地管理企业信息资源。"));
    p.drawText(QRect(24, 264, 384, 18), Qt::AlignCenter, QStringLiteral("请使用本人工号登录,初始密码请向系统管理员索取。"));
    p.end();
    return img;
}

QImage FlowMockup() {
    QImage img = Bmp("IDB_YK_FLOW_BK").copy();
    QPainter p(&img);
    struct Node {
        int x, y;
        const char* text;
        // 0 and 1 choose a box colour; -1 draws no box, so only the text appears on the
        // background.
        int state;
    };
    // The nodes run right along the first row, back left along the second, and on to the third;
    // columns are 170 apart and rows 110.
    const Node nodes[] = {{120, 80, "业务申请表", 1}, {290, 80, "业务查勘", 1}, {460, 80, "业务审核", 0},
                          {630, 80, "预算收费", -1},  {630, 190, "安装施工", -1}, {460, 190, "工程决算", -1},
                          {290, 190, "决算审核", -1}, {120, 190, "决算收费", -1}, {120, 300, "提交备档", -1}};
    p.setFont(Song(12));
    for (const Node& n : nodes) {
        QRect r(n.x, n.y, 110, 36);
        // QByteArray compares the characters; comparing the two const char pointers would test
        // addresses instead.
        bool hover = QByteArray(n.text) == "工程决算";
        if (n.state == 0 || n.state == 1) {
            p.fillRect(r, Qt::black);
            p.fillRect(r.adjusted(1, 1, -1, -1), Ref(n.state == 0 ? 0xFFFFE1 : 0x64C864));
        }
        // Comes after the state box, so the hover colour would win on a node that has both.
        if (hover) {
            p.fillRect(r, Qt::black);
            p.fillRect(r.adjusted(1, 1, -1, -1), Ref(0xFF6464));
        }
        p.setPen(Ref(0x251703));
        p.drawText(r, Qt::AlignCenter, QString::fromUtf8(n.text));
    }
    p.end();
    return img;
}

class SkinContactSheetTest : public ::testing::Test {
protected:
    // Runs before each test, as Bmp and Cell need the skin loaded. A failed assertion here makes
    // GoogleTest skip the test body.
    void SetUp() override { ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_SKIN_RCC))); }
    void TearDown() override { SkinLibrary::Unload(); }

    static void Save(const QImage& img, const char* file) {
        QString path = QDir(testutil::ArtefactDir()).filePath(QString::fromLatin1(file));
        // Written whole under its name at once: a second run over the same build reads it back too.
        QSaveFile out(path);
        // commit() moves the finished temporary file into place, so a reader does not meet a
        // half-written PNG. A failure leaves only this function; the calling test carries on.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && img.save(&out, "PNG") && out.commit()) << file;
        QImage back(path);
        // An unreadable file gives a null image of size 0 x 0, so this also catches a PNG that
        // cannot be decoded. Pixels are not compared.
        EXPECT_EQ(back.size(), img.size()) << file;
    }
};

TEST_F(SkinContactSheetTest, ContactSheetShowsEveryBitmap) {
    QImage sheet = ContactSheet();
    ASSERT_FALSE(sheet.isNull());
    EXPECT_GT(sheet.height(), 300);
    Save(sheet, "skin-contact-sheet.png");
}

TEST_F(SkinContactSheetTest, MockupsPutThePiecesTogether) {
    QImage online = MainWindowMockup(true);
    QImage offline = MainWindowMockup(false);
    // The link state shows only in the left end of the bar.
    EXPECT_NE(online.copy(0, 0, 84, 77), offline.copy(0, 0, 84, 77));
    // Compares columns 84 to 983 of the 77 launcher rows pixel by pixel, which covers the brand
    // text and the tool buttons.
    EXPECT_EQ(online.copy(84, 0, 900, 77), offline.copy(84, 0, 900, 77));
    Save(online, "skin-mockup-main.png");
    Save(offline, "skin-mockup-main-offline.png");
    // The login and flow pictures have no pixel checks of their own; they can fail through a
    // missing bitmap in Bmp or through Save.
    Save(LoginMockup(), "skin-mockup-login.png");
    Save(FlowMockup(), "skin-mockup-flow.png");
}

}  // namespace
