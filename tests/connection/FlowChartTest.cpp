// The flow chart: the layout reply and its limits, painting by state with the hover fill,
// the shifted rectangles of a scrolled chart, overlapping nodes, the hover as the mouse moves,
// scrolling, and a skin without the chart's picture.
#include "ConnectionFixture.h"

#include "SkinLibrary.h"

using namespace connection_test;

namespace {

class FlowChartTest : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        ASSERT_NE(Open(), nullptr);
        // Away from every window: only the positions a test sets count.
        QCursor::setPos(3000, 3000);
    }
    static QStringList LayoutRow(int x, int y, int w, int h, int type, const QString& text = "节点") {
        return {QString::number(x), QString::number(y), QString::number(w), QString::number(h),
                QString::number(type), text, "65280", "1"};
    }
    void Layout(const QList<QStringList>& rows) {
        Deliver(Flow(), YKBZ_Flow::MSG_FLOW_LAYOUT, Rows(kLayoutTitles, rows).ToWire());
    }
    void MoveMouse(Point client) {
        Point screen = client;
        Flow().ClientToScreen(&screen);
        QCursor::setPos(screen.x, screen.y);
        testutil::SendMouse(Flow().GetWidget(), QEvent::MouseMove, QPoint(client.x, client.y), Qt::NoButton, Qt::NoButton);
    }
    QImage Shot() { return Flow().GetWidget()->grab().toImage(); }
    void ScrollTo(int h, int v) {
        Flow().SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, uint16_t(h)), 0);
        Flow().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, uint16_t(v)), 0);
    }
};

}  // namespace

TEST_F(FlowChartTest, TheLayoutComesOnceAndFillsTheNodesInOrder) {
    // The sample layout: nine boxes on the skin's drawing.
    ASSERT_EQ(Flow().NodeCount(), 9);
    const YKBZ_FlowNode& first = Flow().Node(0);
    EXPECT_EQ(first.Bounds(), (Rect{120, 80, 230, 116}));
    EXPECT_EQ(first.type, 50);
    EXPECT_EQ(FromGbk(first.text), QStringLiteral("业务申请"));
    EXPECT_EQ(first.colour, 65280u);
    EXPECT_EQ(first.flag, 1);
    EXPECT_EQ(first.state, -1);
    EXPECT_EQ(first.moduleId, -1);
    EXPECT_EQ(Flow().Node(8).type, 130);
    EXPECT_TRUE(Flow().HasBackground());

    // No data rows: nothing changes; the nodes were read once and keep their places.
    Layout({});
    EXPECT_EQ(Flow().NodeCount(), 9);
    // Fewer rows than before overwrite the first nodes only.
    Layout({LayoutRow(1, 2, 3, 4, 60)});
    EXPECT_EQ(Flow().Node(0).Bounds(), (Rect{1, 2, 4, 6}));
    EXPECT_EQ(Flow().Node(1).type, 60);
}

TEST_F(FlowChartTest, AtMost500NodesAndCaptionsOf49BytesCutOnACharacter) {
    QList<QStringList> rows;
    for (int i = 0; i < 501; ++i) rows << LayoutRow(i, 0, 10, 10, 1000 + i);
    Layout(rows);
    EXPECT_EQ(Flow().NodeCount(), 500);
    EXPECT_EQ(Flow().Node(499).type, 1499);

    const QString sixty = QString(30, QChar(0x6C34));  // 水 x 30: 60 GBK bytes
    Layout({LayoutRow(0, 0, 10, 10, 50, sixty), LayoutRow(0, 0, 10, 10, 60, QString(60, 'a'))});
    EXPECT_EQ(Flow().Node(0).text, Gbk(QString(24, QChar(0x6C34))));  // 48 bytes: no half character
    EXPECT_EQ(Flow().Node(1).text, QByteArray(49, 'a'));
}

TEST_F(FlowChartTest, ACutRowIsNoRowAndNumbersSaturate) {
    // Titles, one whole row and five cells of another.
    QByteArray bytes = testutil::U32(8);
    for (const QString& t : kLayoutTitles) testutil::PutCell(bytes, Gbk(t));
    for (const QString& c : LayoutRow(10, 20, 30, 40, 50)) testutil::PutCell(bytes, Gbk(c));
    for (const char* c : {"1", "2", "3", "4", "60"}) testutil::PutCell(bytes, c);
    Layout({});
    for (int i = 0; i < Flow().NodeCount(); ++i) Flow().SetStepState(Flow().Node(i).type, 0, 0);
    Deliver(Flow(), YKBZ_Flow::MSG_FLOW_LAYOUT, bytes);
    EXPECT_EQ(Flow().Node(0).Bounds(), (Rect{10, 20, 40, 60}));
    EXPECT_EQ(Flow().Node(1).type, 60);  // from the earlier layout, untouched
    EXPECT_EQ(Flow().Node(1).Bounds(), (Rect{290, 80, 400, 116}));

    Layout({{"2147483000", "-2147483000", "1000", "-1000", "99999999999", "x", "-5", "abc"}});
    const YKBZ_FlowNode& n = Flow().Node(0);
    EXPECT_EQ(n.left, 2147483000);
    EXPECT_EQ(n.right, 2147483647);
    EXPECT_EQ(n.top, -2147483000);
    EXPECT_EQ(n.bottom, -2147483647 - 1);
    EXPECT_EQ(n.type, 2147483647);
    EXPECT_EQ(n.flag, 0);
    // Such a node neither crashes the painting nor takes the mouse.
    EXPECT_FALSE(Shot().isNull());
    EXPECT_EQ(Flow().NodeAt(Point{5, 5}), -1);
}

TEST_F(FlowChartTest, NodesAreFilledByStateAndTheHoveredOneInLightBlue) {
    Flow().MoveWindow(0, 0, 780, 420, TRUE);
    Navigate(8674);
    ClickRow(List().List(), 0);  // 2024003: steps 50 and 60 done (state 0), 70 current (state 1)
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Flow().Node(0).state, 0);
    ASSERT_EQ(Flow().Node(2).state, 1);
    ASSERT_EQ(Flow().Node(3).state, -1);

    QImage shot = Shot();
    // Node 0 (120, 80)-(230, 116): a black frame around the state-0 fill.
    EXPECT_EQ(shot.pixel(120, 80) & 0xFFFFFF, 0u);
    EXPECT_EQ(shot.pixel(229, 115) & 0xFFFFFF, 0u);
    EXPECT_EQ(shot.pixel(124, 84) & 0xFFFFFF, Rgb(YKBZ_Flow::kState0Fill));
    EXPECT_EQ(shot.pixel(464, 84) & 0xFFFFFF, Rgb(YKBZ_Flow::kState1Fill));
    // Node 3 has no row: only the background and its caption.
    const QImage background = SkinLibrary::Bitmap("IDB_YK_FLOW_BK");
    EXPECT_EQ(shot.pixel(634, 84) & 0xFFFFFF, background.pixel(634, 84) & 0xFFFFFF);
    EXPECT_NE(shot.pixel(634, 84) & 0xFFFFFF, 0u);
    // The caption is drawn in the middle of the fill, in its dark colour.
    const QRect caption(130, 88, 90, 20);
    int dark = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y) {
        for (int x = caption.left(); x <= caption.right(); ++x) {
            const QColor c(shot.pixel(x, y));
            if (c.red() < 0x60 && c.green() < 0x60 && c.blue() < 0x60) ++dark;
        }
    }
    EXPECT_GT(dark, 20);

    // The mouse over node 1 and over node 3 (state -1): both get the frame and the hover fill.
    for (int node : {1, 3}) {
        const Rect r = Flow().ShiftedRect(node);
        MoveMouse(Point{r.left + 50, r.top + 2});
        shot = Shot();
        EXPECT_EQ(shot.pixel(r.left + 4, r.top + 4) & 0xFFFFFF, Rgb(YKBZ_Flow::kHoverFill)) << node;
        EXPECT_EQ(shot.pixel(r.left, r.top) & 0xFFFFFF, 0u) << node;
    }
}

TEST_F(FlowChartTest, AScrolledChartDrawsAndHitsShiftedRectangles) {
    Flow().MoveWindow(0, 0, 300, 200, TRUE);
    WindowScrollBars& bars = Flow().ScrollBars();
    int lo = 0, hi = 0;
    bars.GetScrollRange(SB_HORZ, &lo, &hi);
    EXPECT_EQ(hi, 760 - bars.ViewRect().Width());
    bars.GetScrollRange(SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 400 - bars.ViewRect().Height());

    Layout({LayoutRow(100, 100, 80, 30, 50)});
    Flow().SetStepState(50, 1, 5);
    ScrollTo(30, 40);
    ASSERT_EQ(bars.GetScrollPos(SB_HORZ), 30);
    ASSERT_EQ(bars.GetScrollPos(SB_VERT), 40);
    EXPECT_EQ(Flow().ShiftedRect(0), (Rect{70, 60, 150, 90}));
    // Left and top edges are in, right and bottom edges out.
    EXPECT_EQ(Flow().NodeAt(Point{70, 60}), 0);
    EXPECT_EQ(Flow().NodeAt(Point{149, 89}), 0);
    EXPECT_EQ(Flow().NodeAt(Point{150, 60}), -1);
    EXPECT_EQ(Flow().NodeAt(Point{70, 90}), -1);
    EXPECT_EQ(Flow().NodeAt(Point{69, 60}), -1);
    const QImage shot = Shot();
    EXPECT_EQ(shot.pixel(70, 60) & 0xFFFFFF, 0u);
    EXPECT_EQ(shot.pixel(72, 62) & 0xFFFFFF, Rgb(YKBZ_Flow::kState1Fill));
    EXPECT_EQ(shot.pixel(149, 89) & 0xFFFFFF, 0u);
    // The background moved with the chart.
    const QImage background = SkinLibrary::Bitmap("IDB_YK_FLOW_BK");
    EXPECT_EQ(shot.pixel(5, 5) & 0xFFFFFF, background.pixel(35, 45) & 0xFFFFFF);
}

TEST_F(FlowChartTest, OverlappingNodesGiveTheMouseToTheFirstAndPaintTheLaterOnTop) {
    Flow().MoveWindow(0, 0, 780, 420, TRUE);
    Layout({LayoutRow(10, 10, 100, 60, 50), LayoutRow(60, 40, 100, 60, 60)});
    Flow().ResetNodeStates();
    Flow().SetStepState(50, 0, 1);
    Flow().SetStepState(60, 1, 2);
    EXPECT_EQ(Flow().NodeAt(Point{80, 50}), 0);
    EXPECT_EQ(Shot().pixel(80, 50) & 0xFFFFFF, Rgb(YKBZ_Flow::kState1Fill));

    // The double-click in the overlap opens the first node's step.
    LoadSteps({StepRow(1, 2024001, "业务申请", 1, 0, 50, 101), StepRow(2, 2024001, "业务查勘", 1, 1, 60, 201)});
    testutil::SendMouse(Flow().GetWidget(), QEvent::MouseButtonDblClick, QPoint(80, 50), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(WaitIdle());
    ASSERT_NE(Form(), nullptr);
    EXPECT_EQ(Form()->ModuleId(), 101);
}

TEST_F(FlowChartTest, TheHoverFollowsTheMouseInAcrossAndOut) {
    Flow().MoveWindow(0, 0, 780, 420, TRUE);
    Layout({LayoutRow(10, 10, 100, 60, 50), LayoutRow(60, 40, 100, 60, 60), LayoutRow(300, 10, 50, 50, 70)});
    EXPECT_LT(Flow().HoverRect().right, 1);
    MoveMouse(Point{250, 200});
    EXPECT_LT(Flow().HoverRect().right, 1);
    // Every move takes the keyboard focus for the chart.
    EXPECT_TRUE(Flow().GetWidget()->window()->focusWidget() == Flow().GetWidget());
    MoveMouse(Point{20, 20});
    EXPECT_EQ(Flow().HoverRect(), (Rect{10, 10, 110, 70}));
    MoveMouse(Point{80, 50});  // in both: still the first
    EXPECT_EQ(Flow().HoverRect(), (Rect{10, 10, 110, 70}));
    MoveMouse(Point{150, 90});  // across to the second
    EXPECT_EQ(Flow().HoverRect(), (Rect{60, 40, 160, 100}));
    MoveMouse(Point{310, 20});
    EXPECT_EQ(Flow().HoverRect(), (Rect{300, 10, 350, 60}));
    MoveMouse(Point{500, 300});  // out
    EXPECT_LT(Flow().HoverRect().right, 1);
}

TEST_F(FlowChartTest, ScrollingMovesByLinesAndPagesWithinTheRange) {
    Flow().MoveWindow(0, 0, 300, 200, TRUE);
    WindowScrollBars& bars = Flow().ScrollBars();
    int lo = 0, vMax = 0, hMax = 0;
    bars.GetScrollRange(SB_VERT, &lo, &vMax);
    bars.GetScrollRange(SB_HORZ, &lo, &hMax);
    auto v = [&] { return bars.GetScrollPos(SB_VERT); };
    auto h = [&] { return bars.GetScrollPos(SB_HORZ); };
    Flow().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(v(), 1);
    Flow().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(v(), 21);
    Flow().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), 0);
    Flow().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), 0);
    EXPECT_EQ(v(), 0);
    Flow().SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, uint16_t(hMax + 50)), 0);
    EXPECT_EQ(h(), hMax);
    Flow().SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
    EXPECT_EQ(h(), hMax);
    Flow().SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGELEFT, 0), 0);
    EXPECT_EQ(h(), hMax - 20);

    // The wheel scrolls one page a message, whatever its delta.
    for (int delta : {-120, -1200}) {
        const int before = v();
        QWheelEvent wheel(QPointF(50, 50), QPointF(Flow().GetWidget()->mapToGlobal(QPoint(50, 50))), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Flow().GetWidget(), &wheel);
        EXPECT_EQ(v(), std::min(vMax, before + 20)) << delta;
    }
    QWheelEvent up(QPointF(50, 50), QPointF(Flow().GetWidget()->mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, 240),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    const int before = v();
    QApplication::sendEvent(Flow().GetWidget(), &up);
    EXPECT_EQ(v(), std::max(0, before - 20));

    // A larger chart area than the picture: no scrolling, positions back to 0.
    Flow().MoveWindow(0, 0, 900, 500, TRUE);
    EXPECT_EQ(h(), 0);
    EXPECT_EQ(v(), 0);
    EXPECT_FALSE(bars.IsShown(SB_HORZ));
    EXPECT_FALSE(bars.IsShown(SB_VERT));
}

namespace {

class FlowWithoutPictureTest : public ConnectionTest {};

}  // namespace

TEST_F(FlowWithoutPictureTest, WithoutThePictureTheChartAsksNothingAndStaysUnpainted) {
    SkinLibrary::ScopedMissing missing({"IDB_YK_FLOW_BK"});
    const int from = Mark();
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8024}));
    EXPECT_FALSE(Flow().HasBackground());
    EXPECT_EQ(Flow().NodeCount(), 0);
    // The chart's window is there all the same, and the rest of the module works.
    EXPECT_TRUE(Flow().IsCreated());
    Flow().MoveWindow(0, 0, 200, 150, TRUE);
    EXPECT_FALSE(Flow().ScrollBars().IsShown(SB_HORZ));
    Navigate(8674);
    ClickRow(List().List(), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Step().Grid().GetItemCount(), 3);
}
