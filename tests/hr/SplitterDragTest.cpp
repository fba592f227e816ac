// A drag of the roster's splitter leaves the mouse to no one: a pause over a paging button
// shows its tip with no click between.
#include "HrFixture.h"

#include "SkinDialog.h"
#include "ToolTipCtrl.h"

#include <utility>

using namespace hr_test;

TEST_F(HrTest, AfterASplitterDragAPauseOverAPagingButtonShowsItsTip) {
    ASSERT_NE(ShowRoster(), nullptr);
    QWidget* page = roster->GetWidget();
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled with Esc" : "released");
        const Rect tree = SkinDialog::ChildRect(*roster, RSDA_StaffList::IDC_TREE);
        const QPoint bar(tree.right + 2, tree.top + 30);
        testutil::SystemDrag(page, bar, bar + QPoint(30, 0), cancel);
        EXPECT_EQ(SkinDialog::ChildRect(*roster, RSDA_StaffList::IDC_TREE).right, cancel ? tree.right : tree.right + 30);

        for (const auto& [buttonId, buttonTip] : {std::pair{RSDA_StaffList::IDC_FIRST, "首页"}, std::pair{RSDA_StaffList::IDC_LAST, "尾页"}}) {
            // Named copies: clang 14 cannot capture a structured binding in a lambda.
            const int id = buttonId;
            const char* const tip = buttonTip;
            Wnd* button = roster->GetDlgItem(id);
            ASSERT_NE(button, nullptr);
            testutil::SystemMouseMove(button->GetWidget(), QPoint(4, 4));
            EXPECT_TRUE(testutil::WaitUntil([&] { return roster->ToolTips().ShownText() == QString::fromUtf8(tip); }))
                << roster->ToolTips().ShownText().toStdString();
        }
        testutil::SystemMouseMove(page, QPoint(2, 2));
        EXPECT_TRUE(testutil::WaitUntil([&] { return roster->ToolTips().ShownText().isEmpty(); }));
    }
}
