// A picture of 银行托收 as the operator sees it: the three lists filled from the sample data and
// the test's records, one collection row and two write-off rows selected with their totals,
// saved into the build folder (bank_entrust_page.png) and checked for what is on it.
#include "BankEntrustFixture.h"
#include "PagePicture.h"

#include "SkinDialog.h"

#include <QDir>

using namespace bankentrust_test;
using namespace page_picture;

TEST_F(BankEntrustTest, ScreenshotOfThePageWithItsListsFilledAndRowsSelected) {
    ASSERT_NE(ShowEntrust(), nullptr);
    module->MoveWindow(0, 0, 1400, 1000, TRUE);
    // Book 0102 in blocks 1 and 2 from the sample data.
    ChooseIn(1012, 1);
    ChooseIn(1014, 1);
    Click(1003);
    Click(1005);
    Fill(SFXX_BankPage::kWriteOff, MakeTable({"托收ID", "户号", "用户名称", "销帐金额"},
                                             {{"301", "0102011", "陈光明", "12.50"},
                                              {"302", "0102012", "黄晓燕", "7.5"},
                                              {"303", "0102013", "林志强", "30.00"}}));
    SkinListCtrl& lists = List(SFXX_BankPage::kLists);
    ClickRow(lists, 0);
    ClickRow(lists, 2, Qt::ControlModifier);
    SkinListCtrl& writeOff = List(SFXX_BankPage::kWriteOff);
    ClickRow(writeOff, 0);
    ClickRow(writeOff, 1, Qt::ControlModifier);
    Type(1019, "十二月托收");
    QApplication::processEvents();

    const QImage shot = entrust->GetWidget()->grab().toImage();
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("bank_entrust_page.png")));

    // Each list shows its rows inside the picture, in order, with the texts the server sent.
    const struct {
        int block;
        QStringList column2;  // the first text column after the id
    } lists3[] = {
        {SFXX_BankPage::kCandidates, {"0102011", "0102012", "0102013", "0102014"}},
        {SFXX_BankPage::kLists, {"TS20241201", "TS20241201", "TS20241201"}},
        {SFXX_BankPage::kWriteOff, {"0102011", "0102012", "0102013"}},
    };
    const QRect picture = shot.rect();
    for (const auto& l : lists3) {
        SkinListCtrl& list = List(l.block);
        ASSERT_EQ(list.GetItemCount(), l.column2.size()) << l.block;
        int lastTop = -1;
        for (int r = 0; r < list.GetItemCount(); ++r) {
            EXPECT_EQ(list.GetItemTextW(r, 1), l.column2[r]) << l.block << " row " << r;
            const Rect row = CellOnPage(*entrust, list, r, 1);
            EXPECT_TRUE(picture.contains(QRect(row.left, row.top, row.Width(), row.Height()))) << l.block << " row " << r;
            EXPECT_GT(row.top, lastTop);
            lastTop = row.top;
        }
    }
    auto background = [&](SkinListCtrl& list, int r) {
        const Rect row = CellOnPage(*entrust, list, r, 1);
        return shot.pixel(row.right - 3, (row.top + row.bottom) / 2) & 0xFFFFFF;
    };
    // One collection row stands out: the last one clicked.
    EXPECT_EQ(Selected(SFXX_BankPage::kLists), QList<int>{2});
    EXPECT_NE(background(lists, 2), background(lists, 0));
    EXPECT_EQ(background(lists, 0), background(lists, 1));
    // The two selected records stand out from the third.
    EXPECT_EQ(background(writeOff, 0), background(writeOff, 1));
    EXPECT_NE(background(writeOff, 0), background(writeOff, 2));

    // 12.50 and 7.5: 20.00 and 2, in edits inside the picture, their grey outlines drawn.
    EXPECT_EQ(Field(1017), QStringLiteral("20.00"));
    EXPECT_EQ(Field(1018), QStringLiteral("2"));
    for (int id : {1017, 1018}) {
        const Rect r = SkinDialog::ChildRect(*entrust, id);
        EXPECT_TRUE(picture.contains(QRect(r.left, r.top, r.Width(), r.Height()))) << id;
        EXPECT_EQ(shot.pixel(r.left - 1, (r.top + r.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu) << id;
        EXPECT_GT(DarkPixels(shot, r, 100), 5) << id;
    }
    EXPECT_EQ(entrust->GetDlgItem(1000)->GetWindowTextW(), QStringLiteral("托收管理->银行托收"));
}
