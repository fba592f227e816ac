// A drag of the work area's bar leaves the mouse to no one: the next move reaches the chart.
#include "ConnectionFixture.h"

#include "SkinDialog.h"


using namespace connection_test;

namespace {

class SplitterDragTest : public ConnectionTest {};

}  // namespace

TEST_F(SplitterDragTest, AfterADragTheNextMoveHoversAChartNodeWithoutAClick) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_GT(Flow().NodeCount(), 0);
    QWidget* work = Work().GetWidget();
    // The window system delivers only what falls inside the top-level window.
    work->window()->resize(1600, 1200);
    Ykbz()->MoveWindow(0, 0, 1100, 760, TRUE);
    QCoreApplication::processEvents();
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled with Esc" : "released");
        const Rect list = SkinDialog::ChildRect(Work(), List().GetDlgCtrlID());
        // On the bar between the application list and the chart, dragged 40 pixels down.
        const QPoint bar(list.left + 30, list.bottom + YKBZ_Frame::kBar / 2);
        testutil::SystemDrag(work, bar, bar + QPoint(0, 40), cancel);
        EXPECT_EQ(SkinDialog::ChildRect(Work(), List().GetDlgCtrlID()).bottom, cancel ? list.bottom : list.bottom + 40);

        const Rect node = Flow().Node(0).Bounds();
        EXPECT_LT(Flow().HoverRect().right, 1);
        testutil::SystemMouseMove(Flow().GetWidget(), QPoint(node.left + 5, node.top + 5));
        EXPECT_EQ(Flow().HoverRect(), node);
        // And off it again.
        testutil::SystemMouseMove(Flow().GetWidget(), QPoint(2, 2));
        EXPECT_LT(Flow().HoverRect().right, 1);
    }
}
