// A picture of 呆帐处理 with its five lists filled from the sample data, saved into the build
// folder (bad_debt_page.png) and checked for what is on it.
#include "AcctOrderFixture.h"
#include "PagePicture.h"

#include "SFXX_BadDebt.h"
#include "SkinDialog.h"

#include <QDir>

using namespace acctorder_test;
using namespace page_picture;

namespace {

class BadDebtShotTest : public AcctOrderTest {};

}  // namespace

TEST_F(BadDebtShotTest, ScreenshotOfTheFiveListsFilled) {
    ASSERT_NE(Open(), nullptr);
    auto* debt = ShowPage<SFXX_BadDebt>(17824);
    ASSERT_NE(debt, nullptr);
    module->MoveWindow(0, 0, 1400, 1000, TRUE);
    using D = SFXX_BadDebt;
    Type(*debt, D::IDC_CUSTOMER, "1003");
    Type(*debt, D::IDC_BAD_DEBT_CUSTOMER, "1003");
    Type(*debt, D::IDC_CREATE_NOTE, "转呆帐");
    for (int button : {D::IDC_QUERY_ARREARS, D::IDC_QUERY_ORDERS, D::IDC_QUERY_BAD_DEBTS, D::IDC_QUERY_RECOVERIES,
                       D::IDC_QUERY_TRACKING}) {
        Press(*debt, button);
    }
    QApplication::processEvents();
    const QImage shot = debt->GetWidget()->grab().toImage();
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("bad_debt_page.png")));

    // Each list's rows under their titles, on the pale background.
    const struct {
        int block;
        int rows;
        const char* title;  // column 1's
        const char* first;  // its first row
    } lists[] = {{D::kArrears, 4, "账期", "2026-08"},
                 {D::kOrders, 2, "工单号", "DZ2026110001"},
                 {D::kBadDebts, 2, "户号", "1003"},
                 {D::kRecoveries, 2, "户号", "1003"},
                 {D::kTracking, 3, "户号", "1003"}};
    for (const auto& l : lists) {
        SkinListCtrl& list = debt->List(l.block);
        ASSERT_EQ(list.GetItemCount(), l.rows) << l.block;
        LVCOLUMN column;
        column.mask = LVCF_TEXT;
        ASSERT_TRUE(list.GetColumn(1, &column));
        EXPECT_EQ(FromGbk(column.text), QString::fromUtf8(l.title)) << l.block;
        EXPECT_EQ(list.GetItemTextW(0, 1), QString::fromUtf8(l.first)) << l.block;
        // The title above the first row, the rows one under another, written.
        const Rect first = CellOnPage(*debt, list, 0, 1);
        const Rect last = CellOnPage(*debt, list, l.rows - 1, 1);
        ASSERT_GT(first.Width(), 0) << l.block;
        ASSERT_TRUE(shot.rect().contains(QRect(last.left, last.top, last.Width(), last.Height()))) << l.block;
        EXPECT_LT(first.top, last.top + (l.rows == 1 ? 1 : 0)) << l.block;
        EXPECT_GT(DarkPixels(shot, first, 160), 5) << l.block;
        const Rect listRect = SkinDialog::ChildRect(*debt, D::kListIds[l.block]);
        EXPECT_LT(listRect.top, first.top) << "the header above the rows";
        EXPECT_EQ(shot.pixel(first.right - 3, first.bottom - 3) & 0xFFFFFF, 0xE1FFFFu) << l.block;
    }
    // The six edits outlined in grey.
    for (int id : {D::IDC_CUSTOMER, D::IDC_BAD_DEBT_CUSTOMER, D::IDC_CREATE_NOTE, D::IDC_ORDER_NOTE, D::IDC_APPLY_NOTE,
                   D::IDC_RECOVERY_NOTE}) {
        const Rect r = SkinDialog::ChildRect(*debt, id);
        EXPECT_EQ(shot.pixel(r.left - 1, (r.top + r.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu) << id;
        EXPECT_EQ(shot.pixel((r.left + r.right) / 2, r.top - 1) & 0xFFFFFF, 0xAAAAAAu) << id;
    }
}
