// A picture of module 2 as a user sees it: an application chosen in the list, its steps in
// colour, the flow chart with a hovered node, and its stored application form open above the
// module. Saved under the build folder and checked for what the user must see.
#include "ConnectionFixture.h"

#include <QDir>
#include <QPainter>

using namespace connection_test;

namespace {

class ScreenshotTest : public ConnectionTest {};

}  // namespace

TEST_F(ScreenshotTest, ModuleWithAChosenApplicationAHoveredNodeAndAStoredForm) {
    QCursor::setPos(3000, 3000);
    CWnd_YKBZ* m = Open();
    ASSERT_NE(m, nullptr);
    m->MoveWindow(0, 0, 1240, 1000, TRUE);
    Navigate(8674);
    ClickRow(List().List(), 0);  // 2024003 王秀英: the form and the survey done, the review current
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Step().Grid().GetItemCount(), 3);

    // The chart widened by its bar to show the whole drawing.
    Rect flow = Flow().GetWindowRect();
    Work().ScreenToClient(&flow);
    ModulePage::SetDragHook([](Point start) { return Point{start.x + 500, start.y}; });
    ClickAt(Work().GetWidget(), flow.right + 3, flow.top + 20);
    ASSERT_EQ(Work().FlowWidth(), 780);
    ASSERT_FALSE(Flow().ScrollBars().IsShown(SB_HORZ));

    // The mouse rests on the survey's node.
    const Rect node = Flow().ShiftedRect(1);
    ASSERT_EQ(Flow().Node(1).type, 60);
    ASSERT_EQ(Flow().Node(1).state, 0);
    Point cursor{node.left + 20, node.top + 5};
    Flow().ClientToScreen(&cursor);
    QCursor::setPos(cursor.x, cursor.y);
    testutil::SendMouse(Flow().GetWidget(), QEvent::MouseMove, QPoint(node.left + 20, node.top + 5), Qt::NoButton,
                        Qt::NoButton);
    ASSERT_EQ(Flow().HoverRect(), node);

    // The stored application form of 2024003, opened as its step row would open it, placed low
    // over the module.
    MessageBoxHook boxes;
    Ykbz()->OpenApplicationForm(2024003, 0, 103);
    ASSERT_TRUE(WaitIdle());
    YKBZ_ApplicationForm* form = Form();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->IsWindowVisible());
    ASSERT_EQ(FromGbk(form->GetDlgItemText(YKBZ_ApplicationForm::IDC_USER_NAME)), QStringLiteral("王秀英"));
    Point moduleAt{0, 0};
    m->ClientToScreen(&moduleAt);
    const Rect formRect = form->GetWindowRect();
    form->MoveWindow(moduleAt.x + 470, moduleAt.y + 600, formRect.Width(), formRect.Height(), TRUE);

    // The screen: the module, and the form where it stands over it.
    QImage screen = m->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage formShot = form->GetWidget()->grab().toImage();
    Point formAt{0, 0};
    form->ClientToScreen(&formAt);
    const QPoint formOffset(formAt.x - moduleAt.x, formAt.y - moduleAt.y);
    {
        QPainter p(&screen);
        p.drawImage(formOffset, formShot);
    }
    ASSERT_TRUE(screen.save(QDir(testutil::ArtefactDir()).filePath("connection_module.png")));
    const QRect formArea(formOffset, formShot.size());

    // In the picture: the current step row (the review) in medium green, the done ones light.
    for (const auto& [row, colour] : {std::pair{2, YKBZ_Step::kCurrentBackground}, std::pair{0, YKBZ_Step::kAppliedBackground}}) {
        const QRect r = RowRect(Step().Grid(), row);
        const QRect inPicture(Viewport(Step().Grid())->mapTo(m->GetWidget(), r.topLeft()), r.size());
        ASSERT_FALSE(formArea.intersects(inPicture)) << row;
        EXPECT_EQ(MajorityColour(screen, inPicture.adjusted(1, 1, -1, -1)), Rgb(colour)) << row;
    }
    // The hovered node's light blue fill inside its black frame.
    const QPoint nodeAt = Flow().GetWidget()->mapTo(m->GetWidget(), QPoint(node.left, node.top));
    ASSERT_FALSE(formArea.contains(nodeAt));
    EXPECT_EQ(screen.pixel(nodeAt + QPoint(4, 4)) & 0xFFFFFF, Rgb(YKBZ_Flow::kHoverFill));
    EXPECT_EQ(screen.pixel(nodeAt) & 0xFFFFFF, 0u);
    // The review's node in the current step's green, the form's node in the done steps' fill.
    for (const auto& [index, fill] : {std::pair{2, YKBZ_Flow::kState1Fill}, std::pair{0, YKBZ_Flow::kState0Fill}}) {
        const Rect r = Flow().ShiftedRect(index);
        const QPoint at = Flow().GetWidget()->mapTo(m->GetWidget(), QPoint(r.left + 4, r.top + 4));
        EXPECT_EQ(screen.pixel(at) & 0xFFFFFF, Rgb(fill)) << index;
    }
    // The form over the module, its fields as loaded.
    EXPECT_EQ(screen.pixel(formOffset + QPoint(formShot.width() / 2, formShot.height() - 5)) & 0xFFFFFF,
              formShot.pixel(formShot.width() / 2, formShot.height() - 5) & 0xFFFFFF);
}
