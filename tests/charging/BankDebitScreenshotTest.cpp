// A picture of 银行代扣 as the operator sees it: the three lists filled, two write-off rows
// selected and their totals, saved into the build folder (bank_debit_page.png) and checked for
// what is on it.
#include "BankDebitFixture.h"
#include "PagePicture.h"

#include "SkinDialog.h"

#include <QDir>
#include <QHeaderView>

using namespace bankdebit_test;
using namespace page_picture;

TEST_F(BankDebitTest, ScreenshotOfThePageWithItsListsFilledAndTwoRecordsSelected) {
    ASSERT_NE(ShowDebit(), nullptr);
    module->MoveWindow(0, 0, 1400, 1000, TRUE);
    Choose(debit->Combo(SFXX_BankPage::kBook1), 1);
    Choose(debit->Combo(SFXX_BankPage::kBook2), 1);
    Choose(debit->Combo(SFXX_BankPage::kBook3), 1);
    Fill(SFXX_BankPage::kCandidates,
         MakeTable({"id", "户号", "用户名称", "应缴金额"},
               {{"31", "0102001", "刘建华", "54.00"}, {"32", "0102002", "王鋦", "63.65"}, {"33", "0102003", "孙丽", "48.00"}}));
    Fill(SFXX_BankPage::kLists, MakeTable({"id", "工单号", "户号", "用户名称", "状态"},
                                      {{"61", "DK20241201", "0102001", "刘建华", "未出单"},
                                       {"62", "DK20241201", "0102002", "王鋦", "已出单"}}));
    Fill(SFXX_BankPage::kWriteOff,
         MakeTable({"代扣ID", "导出标志", "代扣结果", "户号", "用户名称", "销帐金额"},
               {{"101", "1", "1", "0102001", "刘建华", "12.50"},
                {"102", "1", "1", "0102002", "王鋦", "7.5"},
                {"103", "1", "0", "0102003", "孙丽", "30.00"}}));
    SkinListCtrl& writeOff = List(SFXX_BankPage::kWriteOff);
    ClickRow(writeOff, 0);
    ClickRow(writeOff, 1, Qt::ControlModifier);
    Type(1019, "十二月代扣");
    QApplication::processEvents();

    const QImage shot = debit->GetWidget()->grab().toImage();
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("bank_debit_page.png")));

    // Each list shows its rows inside the picture, in order, with the texts the server sent.
    const struct {
        int block;
        QStringList column2;  // what the first text column after the id shows
    } lists[] = {
        {SFXX_BankPage::kCandidates, {"0102001", "0102002", "0102003"}},
        {SFXX_BankPage::kLists, {"DK20241201", "DK20241201"}},
        {SFXX_BankPage::kWriteOff, {"1", "1", "1"}},
    };
    const QRect picture = shot.rect();
    for (const auto& l : lists) {
        SkinListCtrl& list = List(l.block);
        ASSERT_EQ(list.GetItemCount(), l.column2.size()) << l.block;
        int lastTop = -1;
        for (int r = 0; r < list.GetItemCount(); ++r) {
            EXPECT_EQ(list.GetItemTextW(r, 1), l.column2[r]) << l.block << " row " << r;
            const Rect row = CellOnPage(*debit, list, r, 1);
            EXPECT_TRUE(picture.contains(QRect(row.left, row.top, row.Width(), row.Height()))) << l.block << " row " << r;
            EXPECT_GT(row.top, lastTop);
            lastTop = row.top;
        }
    }
    EXPECT_EQ(writeOff.GetItemTextW(1, 4), QStringLiteral("王鋦"));
    // The two selected records stand out from the third.
    const Rect first = CellOnPage(*debit, writeOff, 0, 1);
    const Rect second = CellOnPage(*debit, writeOff, 1, 1);
    const Rect third = CellOnPage(*debit, writeOff, 2, 1);
    auto background = [&](const Rect& r) { return shot.pixel(r.right - 3, (r.top + r.bottom) / 2) & 0xFFFFFF; };
    EXPECT_EQ(background(first), background(second));
    EXPECT_NE(background(first), background(third));
    // The totals of the two: 20.00 and 2, in edits inside the picture, their grey outlines drawn.
    EXPECT_EQ(Field(1017), QStringLiteral("20.00"));
    EXPECT_EQ(Field(1018), QStringLiteral("2"));
    for (int id : {1017, 1018}) {
        const Rect r = SkinDialog::ChildRect(*debit, id);
        EXPECT_TRUE(picture.contains(QRect(r.left, r.top, r.Width(), r.Height()))) << id;
        EXPECT_EQ(shot.pixel(r.left - 1, (r.top + r.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu) << id;
        EXPECT_GT(DarkPixels(shot, r, 100), 5) << id;
    }
    EXPECT_EQ(debit->GetDlgItem(1000)->GetWindowTextW(), QStringLiteral("托收管理->银行代扣"));
}
