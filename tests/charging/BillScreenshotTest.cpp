// The 购票 page as the operator sees it, taken into the build folder (bill_buy.png): the chosen
// invoice code and handler in their combos, the purchases on their 0xFFFFE1 rows, and the grey
// outline round each of the six edits.
#include "BillFixture.h"

#include "Font.h"
#include "SkinDialog.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

using namespace bill_test;

namespace {

bool Dark(QRgb c) { return qGray(c) < 140; }

// Whether `text`, drawn in `font`, shows somewhere inside `area` of the shot: every dark pixel of
// the text drawn alone is dark in the shot too, and the shot is not dark all over there.
bool ShowsText(const QImage& shot, const QRect& area, const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    QImage probe(metrics.horizontalAdvance(text) + 2, metrics.height() + 2, QImage::Format_RGB32);
    probe.fill(Qt::white);
    {
        QPainter p(&probe);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(1, 1 + metrics.ascent(), text);
    }
    QList<QPoint> ink;
    QList<QPoint> paper;
    for (int y = 0; y < probe.height(); ++y) {
        for (int x = 0; x < probe.width(); ++x) (Dark(probe.pixel(x, y)) ? ink : paper) << QPoint(x, y);
    }
    if (ink.isEmpty()) return false;
    const QRect inside = area.intersected(shot.rect());
    for (int top = inside.top(); top + probe.height() <= inside.bottom() + 1; ++top) {
        for (int left = inside.left(); left + probe.width() <= inside.right() + 1; ++left) {
            int hits = 0;
            for (const QPoint& p : ink) hits += Dark(shot.pixel(left + p.x(), top + p.y())) ? 1 : 0;
            if (hits * 100 < ink.size() * 95) continue;
            int light = 0;
            for (const QPoint& p : paper) light += Dark(shot.pixel(left + p.x(), top + p.y())) ? 0 : 1;
            if (light * 2 > paper.size()) return true;
        }
    }
    return false;
}

QRect QRectOf(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

TEST_F(BillTest, ThePurchasePageAsTheOperatorSeesIt) {
    auto* page = Show<Bill_Buy>(kBuy);
    ASSERT_NE(page, nullptr);
    Module()->MoveWindow(0, 0, 1100, 760, TRUE);
    Choose(page->CodeCombo(), 1);     // 133011960202
    Choose(page->HandlerCombo(), 1);  // 李华
    page->SetDlgItemText(1001, "A");
    page->SetDlgItemText(1002, "2001");
    page->SetDlgItemText(1015, "2500");
    Press(*page, 1006);  // 查询
    ASSERT_EQ(page->List().GetItemCount(), 3);

    const QImage shot = page->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("bill_buy.png")));

    // The chosen code and handler, in their combos.
    const QFont comboFont = page->CodeCombo().GetFont() ? page->CodeCombo().GetFont()->GetQFont()
                                                        : page->CodeCombo().GetWidget()->font();
    EXPECT_TRUE(ShowsText(shot, QRectOf(SkinDialog::ChildRect(*page, 1012)), "133011960202", comboFont));
    EXPECT_TRUE(ShowsText(shot, QRectOf(SkinDialog::ChildRect(*page, 1014)), QStringLiteral("李华"), comboFont));
    EXPECT_FALSE(ShowsText(shot, QRectOf(SkinDialog::ChildRect(*page, 1014)), QStringLiteral("张明"), comboFont));

    // The purchases, each row on its 0xFFFFE1 background, with their texts.
    SkinListCtrl& list = page->List();
    const Rect listRect = SkinDialog::ChildRect(*page, 1010);
    const QFont listFont = list.GetFont() ? list.GetFont()->GetQFont() : list.GetWidget()->font();
    for (int row = 0; row < 3; ++row) {
        Rect cell;
        ASSERT_TRUE(list.GetSubItemRect(row, 3, LVIR_LABEL, cell));
        const QRect inShot = QRectOf(cell).translated(listRect.left, listRect.top).adjusted(-2, -2, 2, 2);
        // Right of the text, inside the cell: the row's background.
        const QPoint blank(inShot.right() - 6, inShot.center().y());
        EXPECT_EQ(shot.pixel(blank) & 0xFFFFFF, 0xE1FFFFu) << row;  // COLORREF 0xFFFFE1 is RGB(225, 255, 255)
        EXPECT_TRUE(ShowsText(shot, inShot, Cell(list, row, 3), listFont)) << row;
    }
    // The grey outline one pixel outside each of the six edits, left and top.
    for (int id : {1001, 1002, 1015, 1016, 1017, 1018}) {
        const Rect r = SkinDialog::ChildRect(*page, id);
        EXPECT_EQ(shot.pixel(r.left - 1, (r.top + r.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu) << id;
        EXPECT_EQ(shot.pixel((r.left + r.right) / 2, r.top - 1) & 0xFFFFFF, 0xAAAAAAu) << id;
    }
}
