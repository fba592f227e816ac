// A picture of 人工托收 as the operator sees it: the three stages filled from the sample data
// of book 0102, two invoiced rows selected with their totals, saved into the build folder
// (bank_collect_page.png) and checked for what is on it.
#include "BankCollectFixture.h"
#include "PagePicture.h"

#include "SkinDialog.h"

#include <QDir>

using namespace bankcollect_test;
using namespace page_picture;

TEST_F(BankCollectTest, ScreenshotOfTheThreeStagesWithTwoInvoicedRowsSelected) {
    ASSERT_NE(ShowCollect(), nullptr);
    module->MoveWindow(0, 0, 1400, 1000, TRUE);
    for (int id : {1012, 1021, 1013}) ChooseIn(id, 1);  // 0102 城东二册
    for (int id : {1003, 1007, 1009}) Click(id);
    SkinListCtrl& invoiced = List(SFXX_BankPage::kWriteOff);
    ClickRow(invoiced, 0);
    ClickRow(invoiced, 1, Qt::ControlModifier);
    Type(1019, "十二月托收");
    QApplication::processEvents();

    const QImage shot = collect->GetWidget()->grab().toImage();
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("bank_collect_page.png")));
    const QRect picture = shot.rect();

    const struct {
        int block;
        QStringList column2;  // the first text column after the id
    } stages[] = {
        {SFXX_BankPage::kCandidates, {"0102021", "0102022", "0102023"}},
        {SFXX_BankPage::kLists, {"RG20241201", "RG20241201", "RG20241201"}},
        {SFXX_BankPage::kWriteOff, {"00352790", "00352791", "00352792"}},
    };
    for (const auto& s : stages) {
        SkinListCtrl& list = List(s.block);
        ASSERT_EQ(list.GetItemCount(), s.column2.size()) << s.block;
        int lastTop = -1;
        for (int r = 0; r < list.GetItemCount(); ++r) {
            EXPECT_EQ(list.GetItemTextW(r, 1), s.column2[r]) << s.block << " row " << r;
            const Rect row = CellOnPage(*collect, list, r, 1);
            EXPECT_TRUE(picture.contains(QRect(row.left, row.top, row.Width(), row.Height()))) << s.block << " row " << r;
            EXPECT_GT(DarkPixels(shot, row, 100), 5) << s.block << " row " << r;
            EXPECT_GT(row.top, lastTop);
            lastTop = row.top;
        }
    }
    // The two selected invoiced rows stand out from the third.
    auto background = [&](int r) {
        const Rect row = CellOnPage(*collect, invoiced, r, 1);
        return shot.pixel(row.right - 3, (row.top + row.bottom) / 2) & 0xFFFFFF;
    };
    EXPECT_EQ(background(0), background(1));
    EXPECT_NE(background(0), background(2));

    // The chosen books and the invoice number in their combos, with text inside the picture.
    for (int id : {1012, 1021, 1013}) EXPECT_EQ(FromGbk(ComboById(id).GetLBText(ComboById(id).GetCurSel())), QStringLiteral("0102 城东二册")) << id;
    EXPECT_EQ(FromGbk(ComboById(1014).GetLBText(ComboById(1014).GetCurSel())), QStringLiteral("00352801"));
    for (int id : {1012, 1021, 1013, 1014}) {
        const Rect r = SkinDialog::ChildRect(*collect, id);
        EXPECT_TRUE(picture.contains(QRect(r.left, r.top, r.Width(), r.Height()))) << id;
        EXPECT_GT(DarkPixels(shot, r, 200), 5) << id;
    }
    // 12.5 and 7: 19.50 and 2, in outlined edits inside the picture.
    EXPECT_EQ(Field(1015), QStringLiteral("19.50"));
    EXPECT_EQ(Field(1016), QStringLiteral("2"));
    for (int id : {1015, 1016}) {
        const Rect r = SkinDialog::ChildRect(*collect, id);
        EXPECT_TRUE(picture.contains(QRect(r.left, r.top, r.Width(), r.Height()))) << id;
        EXPECT_EQ(shot.pixel(r.left - 1, (r.top + r.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu) << id;
        EXPECT_GT(DarkPixels(shot, r, 100), 5) << id;
    }
    EXPECT_EQ(collect->GetDlgItem(1000)->GetWindowTextW(), QStringLiteral("托收管理->人工托收"));
}
