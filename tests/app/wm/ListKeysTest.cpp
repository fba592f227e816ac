// A pop-up's list driven from the keyboard on a real desktop, as a clerk drives it: in 材料类别设置
// a click on 管材, Down to 阀门, and 修 改 renames the row the clerk sees chosen, with its own
// name. The clicks and the key come through XTEST to the window openbox made active.
#include "DesktopFixture.h"
#include "ListView.h"
#include "YKBZ_MaterialKindSet.h"

namespace {

using desktop_test::WindowManagerTest;
using testutil::FromGbk;
using testutil::Gbk;
using testutil::WaitUntil;

using MK = YKBZ_MaterialKindSet;

constexpr unsigned long kDesktopDownKey = 0xff54;

class DesktopListKeysTest : public WindowManagerTest {
protected:
    // A click in the middle of row `row`, column 1, of a list.
    bool ClickListRow(ListCtrl& list, int row) {
        ListView* view = list.View();
        view->Sync();
        Rect r;
        if (!list.GetSubItemRect(row, 1, LVIR_LABEL, r)) return false;
        return ClickOn(view->viewport(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) - view->AreaOffset());
    }
};

}  // namespace

TEST_F(DesktopListKeysTest, TheCategoryReachedByDownIsModifiedWithItsOwnName) {
    ASSERT_NE(Open(), nullptr);
    Click(*Ykbz(), CWnd_YKBZ::IDC_MATERIAL_KIND);
    ASSERT_TRUE(WaitIdle());
    auto* kinds = dynamic_cast<MK*>(Ykbz()->SlotDialog(CWnd_YKBZ::kMaterialKindSetSlot));
    ASSERT_NE(kinds, nullptr);
    QWidget* dialog = kinds->GetWidget();
    ASSERT_TRUE(WaitUntil([&] { return Managed(dialog) && Active(dialog); }, 10000)) << "the dialog is not active";
    ASSERT_EQ(kinds->Kinds().GetItemCount(), 4);  // 管材, 阀门, 水表, 配件
    const auto name = [&] { return FromGbk(kinds->GetDlgItemText(MK::IDC_NAME)); };

    ASSERT_TRUE(ClickListRow(kinds->Kinds(), 0));
    ASSERT_TRUE(WaitUntil([&] { return name() == QStringLiteral("管材"); }, 5000)) << "the click did not choose 管材";
    ASSERT_TRUE(WaitUntil([&] { return KeyboardIn(dialog); }, 5000)) << "the clicked dialog has not the keyboard";
    ASSERT_TRUE(probe.PressKey(kDesktopDownKey));
    EXPECT_TRUE(WaitUntil([&] { return name() == QStringLiteral("阀门"); }, 5000)) << "Down left " << name().toStdString();
    EXPECT_EQ(kinds->Kinds().GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(kinds->Kinds().GetItemText(1, 0), QByteArray(">"));
    EXPECT_EQ(kinds->Kinds().GetItemText(0, 0), QByteArray());

    const int mark = Mark();
    ASSERT_TRUE(ClickOn(kinds->GetDlgItem(MK::IDC_MODIFY)->GetWidget()));
    ASSERT_TRUE(client.Server().WaitForRequest(MK::MSG_SAVE_KIND, 5000, mark).has_value()) << "修 改 sent nothing";
    ASSERT_TRUE(WaitIdle());
    const QList<ParsedRequest> sent = RequestsSince(mark, MK::MSG_SAVE_KIND);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].params, (QList<QByteArray>{"2", "'" + Gbk("阀门") + "'", "0"}));
}
