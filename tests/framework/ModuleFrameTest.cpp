// The shared module window, frame and left pane against the stand-in server, through a test
// module of two pages registered by the tests.
#include <QtEndian>
#include "CKORVELDlg.h"
#include "ChatMessage.h"
#include "Comm_Chat.h"
#include "Comm_L.h"
#include "RichEdit.h"
#include "Comm_Tree.h"
#include "DevServer.h"
#include "ModuleTest.h"
#include "MessageBoxHook.h"
#include "ModuleFrame.h"
#include "ModulePage.h"
#include "ModuleRegistry.h"
#include "ModuleWnd.h"
#include "ResultSetBuilder.h"
#include "TestUtil.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtEndian>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>
#include <iostream>

namespace {

// The fixture's own table uses number 6. Tests that need a different table register it as 7 and
// unregister it at their end.
constexpr int kModuleNumber = 6;
// Serves as the tree's request code, so the handler for the tree's reply is set under the same
// number.
constexpr uint32_t kTreeRoot = 99024;
constexpr int kPageAId = 99034;
constexpr int kPageAId2 = 99044;
constexpr int kPageBId = 99054;
constexpr uint32_t kPageARequest = 99064;

constexpr DlgItemTemplate kPageItems[] = {
    {1000, CtlKind::Static, "测试页面", WS_VISIBLE, 10, 10, 120, 12},
};
// Shared by the test pages. The size given here does not last, since the frame lays its pages out
// from its own view.
const DialogTemplate kPageTemplate{901, WS_CHILD, "宋体", 9, 0, 0, 400, 300, "", PackedItems<kPageItems>};
const DialogTemplate kWndTemplate{902, WS_CHILD, "宋体", 9, 0, 0, 500, 300, "", {}};
const DialogTemplate kFrameTemplate{903, WS_CHILD | WS_HSCROLL | WS_VSCROLL, "宋体", 9, 0, 0, 300, 200, "", {}};

// A page with a refresh step that loads one request, and the codes its frame wrote.
class TestPageA : public ModulePage {
public:
    TestPageA() : ModulePage(kPageTemplate) {}
    // Counts the call and asks with the page's own window as the reply address, which brings the
    // answer back to OnReply.
    BOOL RefreshPage() override {
        ++refreshes;
        return AfxGetMainWnd()->SendSimpleRequest(kPageARequest, GetSafeHwnd(), 1);
    }
    // Copies the codes, so the test can compare them after the caller's array is gone.
    void SetRequestCodes(const uint32_t* codes, int count) override { this->codes.assign(codes, codes + count); }
    int refreshes = 0;
    int replies = 0;
    std::vector<uint32_t> codes;

protected:
    // Counts only the reply to this page's own request, so that others do not disturb the numbers
    // in the tests.
    void OnReply(uint32_t code, const uint8_t*, int) override {
        if (code == kPageARequest) ++replies;
    }
};

// A page with nothing to load.
class TestPageB : public ModulePage {
public:
    TestPageB() : ModulePage(kPageTemplate) {}
};

// A page whose window cannot be made.
class BrokenPage : public ModulePage {
public:
    BrokenPage() : ModulePage(kPageTemplate) {}
    // Fails without making a window, which drives the error path of the frame that creates it.
    BOOL Create(Wnd*) override { return FALSE; }
};

// Returned by value, so that other tables can start from this one and change a field or two
// without touching the shared table.
ModuleTable MakeTable() {
    ModuleTable t;
    t.number = kModuleNumber;
    t.word = "Test";
    t.windowClass = "CWnd_Test";
    t.frameClass = "Test_Frame";
    t.title = "测试模块";
    t.windowTemplate = &kWndTemplate;
    t.frameTemplate = &kFrameTemplate;
    t.treeRoot = kTreeRoot;
    t.defaultNode = kPageAId;
    // Appears as the p1 parameter of the address that the web page entry opens.
    t.webPageName = "test_default";
    // With a narrower view the page keeps 800 pixels and the frame scrolls instead.
    t.minPageWidth = 800;
    // Two ids lead to one page, which lets a test move between ids without changing the page.
    ModuleTable::Page a = ModuleTable::Page::Of<TestPageA>(1, {kPageAId, kPageAId2});
    a.kind = ModuleTable::Page::Kind::RoleAssign;
    t.pages = {a, ModuleTable::Page::Of<TestPageB>(2, {kPageBId})};
    // Reach the page of kind RoleAssign through SetRequestCodes, in this order.
    t.roleAssignCodes = {1, 2, 3, 4, 5, 6, 31044, 31124, 8, 31114};
    return t;
}

// Built on the first call and kept until the program ends, so references to it outlast each test.
const ModuleTable& TestTable() {
    static const ModuleTable table = MakeTable();
    return table;
}

// A left click at (x, y) of `w`, press and release sent straight to it.
void ClickAt(QWidget* w, int x, int y) {
    testutil::SendMouse(w, QEvent::MouseButtonPress, QPoint(x, y), Qt::LeftButton, Qt::LeftButton);
    testutil::SendMouse(w, QEvent::MouseButtonRelease, QPoint(x, y), Qt::LeftButton, Qt::NoButton);
}

// Rows are node, parent, level, name and function id. Nodes 2 and 3 hang under node 1, and a
// parent of -1 marks a top node. The ids are those of the two test pages, so that choosing a node
// leads to one of them.
ResultSetBuilder TreeReply() {
    ResultSetBuilder t(QStringList{"节点", "父节点", "层", "名称", "功能"});
    t.AddRow({"1", "-1", "0", "测试设置", "0"});
    t.AddRow({"2", "1", "1", "页面甲", QString::number(kPageAId)});
    t.AddRow({"3", "1", "1", "页面乙", QString::number(kPageBId)});
    t.AddRow({"4", "-1", "0", "模块主页", "91025"});
    return t;
}

class ModuleFrameTest : public ModuleTest {
protected:
    ModuleFrameTest() : ModuleTest(TestTable()) {}
    void SetUp() override {
        ModuleTest::SetUp();
        // Set before a module is opened, because opening it already sends the tree's request.
        client.Server().SetHandler(kTreeRoot, [](const ParsedRequest&) { return DevReply::Of(TreeReply()); });
    }
    void TearDown() override {
        // The hook is static and would otherwise still steer the drags of the next test.
        Comm_L::SetDragHook(nullptr);
        ModuleTest::TearDown();
    }
    ModuleWnd* Open() { return OpenModule(); }
};

TEST_F(ModuleFrameTest, OpensThroughSwitcherAndLoadsTreeByCodeOnlyRequest) {
    ModuleWnd* module = Open();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->IsWindowVisible());
    auto request = client.Server().WaitForRequest(kTreeRoot);
    ASSERT_TRUE(request.has_value());
    // The 20-byte code-only block: kind 1, the tree's window, 0, 0, the root code.
    const QByteArray block = request->payload.mid(32);
    // Five 4-byte words; the kind is at offset 0, the window at 4 and the code at 16.
    ASSERT_EQ(block.size(), 20);
    EXPECT_EQ(qFromLittleEndian<uint32_t>(block.constData()), 1u);
    // The request names the tree's own window, not the module's, so the reply goes to the tree.
    EXPECT_EQ(qFromLittleEndian<uint32_t>(block.constData() + 4), uint32_t(module->Pane().Tree().GetSafeHwnd()));
    EXPECT_EQ(qFromLittleEndian<uint32_t>(block.constData() + 16), kTreeRoot);
    ASSERT_TRUE(testutil::WaitUntil([&] { return module->Pane().Tree().Nodes().size() == 4; }));
    // The default node is selected but no page opens.
    EXPECT_EQ(module->Pane().Tree().CurrentFunctionId(), kPageAId);
    EXPECT_EQ(module->Pane().Tree().SelectedText(), QByteArray("\xD2\xB3\xC3\xE6\xBC\xD7"));  // 页面甲
    // Selecting the default is kept apart from navigating: a page opens only after a selection is
    // sent.
    EXPECT_EQ(module->Frame().VisiblePage(), nullptr);
}

TEST_F(ModuleFrameTest, TreeClickNavigatesThroughMainWindowToThePage) {
    ModuleWnd* module = Open();
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(testutil::WaitUntil([&] { return !module->Pane().Tree().Nodes().empty(); }));
    // A slot follows the position in the page table, so slot 0 is page A and slot 1 page B. Both
    // exist before they are first shown.
    auto* a = dynamic_cast<TestPageA*>(module->Frame().PageSlot(0));
    auto* b = dynamic_cast<TestPageB*>(module->Frame().PageSlot(1));
    ASSERT_TRUE(a && b);

    const int from = client.Server().RecordCount();
    // Sends the selection directly, without a mouse click, so only the way from the tree to the
    // page is tested here.
    module->Pane().Tree().SendSelection(Point{5, 7}, kPageAId);
    EXPECT_EQ(module->Frame().VisiblePage(), a);
    // Checked without a wait: navigation and the refresh run inside the call. Only the reply needs
    // the event loop.
    EXPECT_EQ(a->refreshes, 1);
    ASSERT_TRUE(client.Server().WaitForRequest(kPageARequest, 5000, from).has_value());
    ASSERT_TRUE(testutil::WaitUntil([&] { return a->replies == 1; }));

    // Another id of the same page runs its refresh again; an id naming no page changes nothing.
    module->Pane().Tree().SendSelection(Point{5, 7}, kPageAId2);
    // The page was already visible, so the refresh depends on the navigation and not on a change
    // of page.
    EXPECT_EQ(a->refreshes, 2);
    module->Pane().Tree().SendSelection(Point{5, 7}, 0);
    EXPECT_EQ(module->Frame().VisiblePage(), a);
    module->Pane().Tree().SendSelection(Point{5, 7}, kPageBId);
    EXPECT_EQ(module->Frame().VisiblePage(), b);
    // Asks about visibility relative to the frame, so the answer does not depend on whether the
    // windows above are shown.
    EXPECT_FALSE(a->GetWidget()->isVisibleTo(module->Frame().GetWidget()));
    // Busy is accepted and ignored.
    EXPECT_EQ(::SendMessage(module->GetSafeHwnd(), WM_BUSY, 0, 1), 0);
}

TEST_F(ModuleFrameTest, PageTableBoundsAndPermissionCodes) {
    ModuleWnd* module = Open();
    ASSERT_NE(module, nullptr);
    ModuleFrame& frame = module->Frame();
    EXPECT_NE(frame.PageSlot(0), nullptr);
    EXPECT_NE(frame.PageSlot(1), nullptr);
    // The table has two pages, so slots from 2 on are empty. The indexes 127, 128 and -1 must give
    // null as well and not read out of bounds.
    EXPECT_EQ(frame.PageSlot(2), nullptr);
    EXPECT_EQ(frame.PageSlot(127), nullptr);
    EXPECT_EQ(frame.PageSlot(128), nullptr);
    EXPECT_EQ(frame.PageSlot(-1), nullptr);
    auto* a = dynamic_cast<TestPageA*>(frame.PageSlot(0));
    ASSERT_NE(a, nullptr);
    // The list arrived while the module was opened; no page has been shown yet.
    EXPECT_EQ(a->codes, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 31044, 31124, 8, 31114}));
    EXPECT_EQ(frame.PageForFunction(kPageAId2), a);
    // An id that is in no row gives null, not the first or the current page.
    EXPECT_EQ(frame.PageForFunction(12345), nullptr);

    // Module window, pane, tree, frame and pages keep Enter and Esc to themselves.
    Wnd* windows[] = {module, &module->Pane(), &module->Pane().Tree(), &frame, a};
    // A TRUE from PreTranslateMessage means the key is used up. Space must come back as FALSE,
    // otherwise ordinary keys would not reach the controls.
    for (Wnd* w : windows) {
        for (UINT vk : {VK_RETURN, VK_ESCAPE}) {
            MSG msg{w->GetSafeHwnd(), WM_KEYDOWN, vk, 0};
            EXPECT_TRUE(w->PreTranslateMessage(msg));
        }
        MSG other{w->GetSafeHwnd(), WM_KEYDOWN, VK_SPACE, 0};
        EXPECT_FALSE(w->PreTranslateMessage(other));
    }
}

TEST_F(ModuleFrameTest, PageSizeScrollRangesAndSteps) {
    ModuleWnd* module = Open();
    ASSERT_NE(module, nullptr);
    ModuleFrame& frame = module->Frame();
    frame.ShowPage(kPageBId);
    // Size the frame so that its client area less the bars is 700 x 500.
    const int vw = ModuleFrame::ScrollBarExtent();
    const int hh = vw;
    // The bars take their room from the frame, so their extent is added on both axes to leave a
    // view of exactly 700 x 500.
    frame.MoveWindow(0, 0, 700 + vw, 500 + hh, TRUE);
    frame.SendMessage(WM_SIZE, 0, 0);  // nothing: only real size changes lay out
    ModulePage* page = frame.VisiblePage();
    ASSERT_NE(page, nullptr);
    // The page is as wide as the larger of the view and the minimum, max(700, 800) = 800, and 1.2
    // times as high, 960.
    EXPECT_EQ(page->GetWindowRect().Width(), 800);
    EXPECT_EQ(page->GetWindowRect().Height(), 960);
    EXPECT_EQ(frame.GetViewRect().Width(), 700);
    EXPECT_EQ(frame.GetViewRect().Height(), 500);
    int lo = -1, hi = -1;
    frame.GetScrollRange(SB_HORZ, &lo, &hi);
    EXPECT_EQ(lo, 0);
    // A range is what the page exceeds the view by: 800 - 700 = 100 across, and 960 - 500 = 460
    // down.
    EXPECT_EQ(hi, 100);
    frame.GetScrollRange(SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 460);

    struct Step {
        UINT msg;
        UINT code;
        int thumb;
        int expectH;
        int expectV;
    };
    // Each step starts from the positions the one before left, so their order matters. A vertical
    // page step is 460 / 3 = 153: 0, 153, a line to 154, back to 1, then held at 0. A horizontal
    // page step is 20, so 99 + 20 stops at 100. Thumb position, end of scroll and bottom leave the
    // positions as they are.
    const Step steps[] = {
        {WM_VSCROLL, SB_PAGEDOWN, 0, 0, 153},  {WM_VSCROLL, SB_LINEDOWN, 0, 0, 154},
        {WM_VSCROLL, SB_PAGEUP, 0, 0, 1},      {WM_VSCROLL, SB_PAGEUP, 0, 0, 0},
        {WM_VSCROLL, SB_LINEUP, 0, 0, 0},      {WM_HSCROLL, SB_PAGERIGHT, 0, 20, 0},
        {WM_HSCROLL, SB_LINERIGHT, 0, 21, 0},  {WM_HSCROLL, SB_THUMBTRACK, 99, 99, 0},
        {WM_HSCROLL, SB_PAGERIGHT, 0, 100, 0}, {WM_HSCROLL, SB_THUMBPOSITION, 5, 100, 0},
        {WM_HSCROLL, SB_ENDSCROLL, 0, 100, 0}, {WM_VSCROLL, SB_THUMBTRACK, 300, 100, 300},
        {WM_VSCROLL, SB_BOTTOM, 0, 100, 300},  {WM_HSCROLL, SB_PAGELEFT, 0, 80, 300},
    };
    for (const Step& s : steps) {
        // The scroll code goes in the low word and the thumb's position in the high word, as the
        // scroll messages expect.
        frame.SendMessage(s.msg, MAKEWPARAM(s.code, uint16_t(s.thumb)), 0);
        EXPECT_EQ(frame.GetScrollPos(SB_HORZ), s.expectH) << s.msg << " " << s.code;
        EXPECT_EQ(frame.GetScrollPos(SB_VERT), s.expectV) << s.msg << " " << s.code;
        // The visible page sits at the negative positions.
        Rect r = page->GetWindowRect();
        // GetWindowRect gives screen coordinates, so they are converted before comparing them with
        // the scroll positions.
        frame.ScreenToClient(&r);
        EXPECT_EQ(r.left, -s.expectH);
        EXPECT_EQ(r.top, -s.expectV);
    }

    // A wider frame needs no horizontal bar: range 0 .. 0, position 0, bar hidden.
    frame.MoveWindow(0, 0, 1200, 500 + hh, TRUE);
    frame.GetScrollRange(SB_HORZ, &lo, &hi);
    EXPECT_EQ(hi, 0);
    EXPECT_EQ(frame.GetScrollPos(SB_HORZ), 0);
    EXPECT_FALSE(frame.IsScrollBarShown(SB_HORZ));
    // The view of 1200 - vw is wider than the minimum, so the page takes the width of the view and
    // its height grows with it.
    EXPECT_EQ(page->GetWindowRect().Height(), int((1200 - vw) * 1.2));
}

TEST_F(ModuleFrameTest, WheelPostsOneLinePerTenUnits) {
    ModuleWnd* module = Open();
    ASSERT_NE(module, nullptr);
    ModuleFrame& frame = module->Frame();
    frame.ShowPage(kPageBId);
    frame.MoveWindow(0, 0, 700, 500, TRUE);
    // Starts away from both ends, so that scrolling either way is not cut off by the range.
    frame.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100), 0);
    ASSERT_EQ(frame.GetScrollPos(SB_VERT), 100);
    auto wheel = [&](int delta) {
        QWidget* w = frame.GetWidget();
        QWheelEvent e(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        // The event loop is run before the position is read. Without it, the cases that expect no
        // movement would pass before a wrongly posted message had its effect.
        QApplication::sendEvent(w, &e);
        // The posted scroll messages run from the event loop.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    };
    // The cases build on each other, and a turn is divided by 10 with the rest cut off. 9 and -9
    // give no line, 120 gives 12 lines up, 100 to 88, and -240 gives 24 down, to 112. Then 25
    // gives 2 up, to 110, and -15 one down, to 111.
    const struct {
        int delta;
        int expect;
    } cases[] = {{9, 100}, {-9, 100}, {120, 88}, {-240, 112}, {25, 110}, {-15, 111}};
    for (const auto& c : cases) {
        wheel(c.delta);
        EXPECT_TRUE(testutil::WaitUntil([&] { return frame.GetScrollPos(SB_VERT) == c.expect; }, 2000))
            << c.delta << " gave " << frame.GetScrollPos(SB_VERT);
    }
}

// The web page id has no page in the frame. It asks the server for an address and opens it with p1
// added, but only if the address is a web address.
TEST_F(ModuleFrameTest, WebPageOpensOnlyWebAddresses) {
    ModuleWnd* module = Open();
    ASSERT_NE(module, nullptr);
    ModuleFrame& frame = module->Frame();
    frame.ShowPage(kPageBId);
    // Kept to show that opening the web page leaves the current page where it is.
    ModulePage* before = frame.VisiblePage();

    // The sample data's address.
    int from = client.Server().RecordCount();
    module->Pane().Tree().SendSelection(Point{1, 1}, ModuleTable::kWebPageId);
    auto request = client.Server().WaitForRequest(ModuleTable::kWebPageId, 5000, from);
    ASSERT_TRUE(request.has_value());
    // The request carries the number of the logged-in employee.
    EXPECT_EQ(request->request->RuleParam(1), QByteArray("10001"));
    ASSERT_TRUE(testutil::WaitUntil([&] { return opened.size() == 1; }));
    EXPECT_TRUE(opened[0].startsWith("http"));
    EXPECT_TRUE(opened[0].endsWith("?p1=test_default"));
    EXPECT_EQ(frame.VisiblePage(), before);

    // Only the https address may open. A local file, a program path, a script address and an empty
    // text are all answered by the server in the same way and must be dropped by the client.
    const struct {
        QString address;
        bool opens;
    } cases[] = {
        {"https://portal.example.test/m/index.aspx", true},
        {"file:///etc/passwd", false},
        {"C:\\Windows\\system32\\calc.exe", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        opened.clear();
        // Captures the case by value, because the server keeps the handler beyond this statement.
        client.Server().SetHandler(ModuleTable::kWebPageId, [c](const ParsedRequest&) {
            ResultSetBuilder t(QStringList{"地址"});
            t.AddRow({c.address});
            return DevReply::Of(t);
        });
        from = client.Server().RecordCount();
        frame.ShowPage(ModuleTable::kWebPageId);
        ASSERT_TRUE(client.Server().WaitForRequest(ModuleTable::kWebPageId, 5000, from).has_value());
        // An address that is refused leaves nothing to wait for, so the count is read only once
        // the client is idle.
        ASSERT_TRUE(client.WaitIdle());
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.address.toStdString();
        if (c.opens) EXPECT_EQ(opened[0], c.address + "?p1=test_default");
    }
    // A reply without a data row opens nothing.
    opened.clear();
    client.Server().SetHandler(ModuleTable::kWebPageId,
                               [](const ParsedRequest&) { return DevReply::Of(ResultSetBuilder(QStringList{"地址"})); });
    frame.ShowPage(ModuleTable::kWebPageId);
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_TRUE(opened.isEmpty());
}

// The pane, a bar of 10 pixels and the frame share the width of the content. Clicking the middle
// of the bar folds or unfolds the pane, and pressing elsewhere on it drags it.
TEST_F(ModuleFrameTest, LayoutSplitterAndGrip) {
    ModuleWnd* module = Open();
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(client.WaitIdle());
    module->MoveWindow(0, 0, 1000, 700, TRUE);
    const Rect content = module->ContentRect();
    auto paneRect = [&] {
        Rect r = module->Pane().GetWindowRect();
        module->ScreenToClient(&r);
        return r;
    };
    auto frameRect = [&] {
        Rect r = module->Frame().GetWindowRect();
        module->ScreenToClient(&r);
        return r;
    };
    // The pane starts 180 wide and the bar takes 10, so the frame begins at 190 from the content's
    // left edge.
    EXPECT_EQ(paneRect(), (Rect{content.left, content.top, content.left + 180, content.bottom}));
    EXPECT_EQ(frameRect(), (Rect{content.left + 190, content.top, content.right, content.bottom}));

    // The grip folds the pane, and a second click puts its right edge at x = 180.
    const int mid = content.top + content.Height() / 2;
    module->SendMessage(WM_NULL);
    QWidget* w = module->GetWidget();
    auto click = [w](int x, int y) { ClickAt(w, x, y); };
    // x = 185 lies within the bar from 180 to 190, and half the height hits the grip.
    click(content.left + 185, mid);
    EXPECT_EQ(paneRect().Width(), 0);
    EXPECT_EQ(frameRect().left, content.left + 10);
    // With the pane folded, the bar covers the first 10 pixels of the content, so the grip has
    // moved to x = 5.
    click(content.left + 5, mid);
    EXPECT_EQ(paneRect().right, 180);
    // Unfolding sets the right edge to 180 in the window's coordinates, not the width to 180. The
    // width is therefore less by content.left, unlike at the start.
    EXPECT_EQ(module->PaneWidth(), 180 - content.left);
    EXPECT_EQ(frameRect().left, 190);
    EXPECT_EQ(frameRect().right, content.right);

    // Dragging the bar: far right stops 10 pixels before the frame's right edge, far left at 0.
    ModuleWnd::SetDragHook([](Point start) { return Point{start.x + 5000, start.y}; });
    // Two pixels past the pane is on the bar, and 5 below the top is clear of the grip, so this
    // starts a drag. The hook supplies the end point in place of real mouse moves.
    click(paneRect().right + 2, content.top + 5);
    EXPECT_EQ(paneRect().right, content.right - 10);
    ModuleWnd::SetDragHook([](Point start) { return Point{start.x - 5000, start.y}; });
    click(paneRect().right + 2, content.top + 5);
    EXPECT_EQ(paneRect().Width(), 0);
    ModuleWnd::SetDragHook([](Point start) { return Point{start.x + 250, start.y}; });
    click(paneRect().right + 2, content.top + 5);
    // The pane had width 0 before, so a drag by 250 gives exactly 250.
    EXPECT_EQ(paneRect().Width(), 250);

    // Narrower than pane + 10: the pane takes content - 10, the frame nothing; widening again
    // keeps the clamped width.
    module->MoveWindow(0, 0, 200, 700, TRUE);
    // The bar keeps its 10 pixels even when there is too little room, so the pane gets the rest
    // and the frame gets width 0.
    const int narrow = module->ContentRect().Width() - 10;
    EXPECT_EQ(module->PaneWidth(), narrow);
    EXPECT_EQ(frameRect().Width(), 0);
    module->MoveWindow(0, 0, 1000, 700, TRUE);
    // The reduced width replaces the stored one. Nothing remembers the 250 from before.
    EXPECT_EQ(module->PaneWidth(), narrow);
}

// The left pane stacks the tree, a bar of 10 pixels and the chat room. The tree's height is
// limited by the height of the pane, and the bar has a grip like the one of the module window.
TEST_F(ModuleFrameTest, PaneTreeHeightClampGripAndBroadcastRelay) {
    ModuleWnd* module = Open();
    ASSERT_NE(module, nullptr);
    Comm_L& pane = module->Pane();
    Comm_Chat& chat = pane.Chat();
    ASSERT_TRUE(chat.IsCreated());
    EXPECT_TRUE(chat.IsWindowVisible());
    EXPECT_TRUE(pane.Tree().IsWindowVisible());

    ASSERT_TRUE(client.WaitIdle());
    // A chat line for everyone, as the main window hands it on: it reaches the pane's chat room.
    QByteArray body = ChatMessage(wire::MSG_CHAT_SAY, "chat body", "x", "").Body();
    // wParam carries the body and lParam its length. The message goes to the module window, so the
    // text in the chat shows that it was relayed down through the pane.
    module->SendMessage(WM_NET_BROADCAST, reinterpret_cast<WPARAM>(body.data()), LPARAM(body.size()));
    QString shown = chat.History()->GetWindowTextW();
    EXPECT_EQ(shown, QString::fromUtf8("[x]对[所有人]说: chat body\r\n"));

    pane.MoveWindow(0, 0, 180, 300, TRUE);
    // 300 less the bar of 10 leaves 290 for the tree, and nothing for the chat.
    EXPECT_EQ(pane.TreeHeight(), 290);
    EXPECT_EQ(pane.Chat().GetWindowRect().Height(), 0);
    pane.MoveWindow(0, 0, 180, 600, TRUE);
    // Making the pane higher keeps the limited height; the added room goes to the chat.
    EXPECT_EQ(pane.TreeHeight(), 290);

    QWidget* w = pane.GetWidget();
    auto click = [w](int x, int y) { ClickAt(w, x, y); };
    // The bar now covers y = 290 to 300, and x = 90 is the middle of the 180 wide pane.
    click(90, 295);  // grip: fold
    EXPECT_EQ(pane.TreeHeight(), 0);
    Rect c = pane.Chat().GetWindowRect();
    pane.ScreenToClient(&c);
    // With the tree folded the bar is at the top, so the chat takes everything from y = 10 down.
    EXPECT_EQ(c, (Rect{0, 10, 180, 600}));
    click(90, 5);  // grip again: back to 330
    // Unfolding gives the fixed height of 330 and not the 290 from before folding.
    EXPECT_EQ(pane.TreeHeight(), 330);

    Comm_L::SetDragHook([](Point s) { return Point{s.x, s.y + 5000}; });
    // The bar is at y = 330 to 340, and x = 10 misses the grip, so this is a drag. It stops at 600
    // - 10 = 590, where the bar still fits.
    click(10, 335);
    EXPECT_EQ(pane.TreeHeight(), 590);
    Comm_L::SetDragHook([](Point s) { return Point{s.x, s.y - 5000}; });
    click(10, 595);
    EXPECT_EQ(pane.TreeHeight(), 0);
}

// A page that cannot be created makes its frame fail, the frame makes the module window fail, and
// ShowModule returns false. Each of the two levels reports its own message, the inner one first.
TEST_F(ModuleFrameTest, PageCreationErrorCancelsTheModule) {
    // Static, because the registration refers to a table outside this scope.
    static const ModuleTable broken = [] {
        ModuleTable t = MakeTable();
        t.number = 7;
        // Page number 3 appears in the frame's message, and a page that works follows it in the
        // table.
        t.pages.push_back(ModuleTable::Page::Of<BrokenPage>(3, {99994}));
        t.pages.push_back(ModuleTable::Page::Of<TestPageB>(4, {99984}));
        return t;
    }();
    ModuleWnd::Register(broken);
    // Must exist before the module is opened, since the boxes appear during that call.
    MessageBoxHook boxes;
    EXPECT_FALSE(client.MainWnd().ShowModule(7));
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Records()[0].text, QByteArray("error: Test_Frame::F_CreateSubWnd 3"));
    // The 2 is the place of the failed window within the module: the first frame counts as 2.
    EXPECT_EQ(boxes.Records()[1].text, QByteArray("error: Test::S_CreateSubWnd 2"));
    // The registry outlasts the test, and other tests use number 7 for tables of their own.
    ModuleRegistry::Unregister(7);
}

// Saves a picture for looking at and checks only that it could be written. It waits for the nodes
// first, so that the tree is not empty in the picture.
TEST_F(ModuleFrameTest, ScreenshotOfModuleWindow) {
    ModuleWnd* module = Open();
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(testutil::WaitUntil([&] { return !module->Pane().Tree().Nodes().empty(); }));
    module->Pane().Tree().SendSelection(Point{1, 1}, kPageAId);
    module->MoveWindow(0, 0, 1000, 650, TRUE);
    const QString path = QDir(testutil::ArtefactDir()).filePath("module_window.png");
    ASSERT_TRUE(module->GetWidget()->grab().save(path));
}

// Magenta over the whole window, shown and taken away again: what is then shown comes from
// painting what lies under it, not from pixels left over.
void ShowJunkOverWindow(QWidget* top) {
    // A local child of the window: leaving the function destroys it, which uncovers what lies
    // beneath.
    QWidget junk(top);
    junk.setGeometry(top->rect());
    QPalette palette = junk.palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 255));
    junk.setPalette(palette);
    // A child widget does not fill its background from the palette unless this is set, so without
    // it no magenta would be painted.
    junk.setAutoFillBackground(true);
    junk.show();
    // Takes the pixels while the cover is still there, so that it has really been painted before
    // it goes.
    testutil::ShownPixels(top);
}

// The module window, its frame and its pages each cover all of themselves: shown in turn, and
// scrolled, the window looks as it would with every parent painted beneath its children.
TEST_F(ModuleFrameTest, PagesShownInTurnLookAsIfEveryParentWerePaintedBeneath) {
    auto* pageA = ShowPage<TestPageA>(kPageAId);
    ASSERT_NE(pageA, nullptr);
    ASSERT_TRUE(WaitIdle());
    // Showing page B in between means that page A must later repaint the area B used.
    auto* pageB = ShowPage<TestPageB>(kPageBId);
    ASSERT_NE(pageB, nullptr);
    ASSERT_TRUE(WaitIdle());
    QWidget* top = client.MainWnd().GetWidget();
    ShowJunkOverWindow(top);
    // The page is shown again, not made anew, so the pointer must be the same.
    ASSERT_EQ(ShowPage<TestPageA>(kPageAId), pageA);
    ASSERT_TRUE(WaitIdle());
    QImage shown = testutil::ShownPixels(top);
    ModuleWnd* module = Module();
    ASSERT_NE(module, nullptr);
    ModuleFrame& frame = module->Frame();
    // WA_OpaquePaintEvent promises Qt that the widget paints all of its pixels, so nothing is
    // drawn beneath it. A spot that one of these leaves out would show old pixels, which the
    // comparison below would find.
    for (const Wnd* wnd : std::initializer_list<const Wnd*>{pageA, &frame, module}) {
        EXPECT_TRUE(wnd->GetWidget()->testAttribute(Qt::WA_OpaquePaintEvent)) << "painted over its parent alone";
    }
    EXPECT_TRUE(shown == testutil::PixelsPaintedUnderneathToo(top));

    // This time no page changes: the same page is covered and uncovered, so only the repaint of
    // the exposed area is tested.
    ShowJunkOverWindow(top);
    shown = testutil::ShownPixels(top);
    EXPECT_TRUE(shown == testutil::PixelsPaintedUnderneathToo(top)) << "uncovered";

    frame.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    frame.SendMessage(WM_HSCROLL, SB_PAGEDOWN, 0);
    // Guards the last comparison, which would prove nothing new if the frame had not moved.
    ASSERT_GT(frame.GetScrollPos(SB_VERT), 0);
    shown = testutil::ShownPixels(top);
    EXPECT_TRUE(shown == testutil::PixelsPaintedUnderneathToo(top)) << "scrolled";
}

// --- a frame with a minimum of 1000 pixels ----------------------------------------------------

// The same module with pages never narrower than 1000 pixels: other ranges and page steps.
const ModuleTable& WideTable() {
    // Differs from the shared table only in its number and minimum width, so differences in the
    // results come from that width.
    static const ModuleTable t = [] {
        ModuleTable w = MakeTable();
        w.number = 7;
        w.minPageWidth = 1000;
        return w;
    }();
    return t;
}

// Repeats the scroll checks with a minimum of 1000, to show that ranges and steps are computed
// from the table and the view and are not fixed for 800.
TEST_F(ModuleFrameTest, WiderMinimumGivesItsOwnRangesAndPageSteps) {
    ModuleWnd::Register(WideTable());
    ModuleWnd* module = OpenModule(7);
    ASSERT_NE(module, nullptr);
    ModuleFrame& frame = module->Frame();
    frame.ShowPage(kPageBId);
    ModulePage* page = frame.VisiblePage();
    ASSERT_NE(page, nullptr);
    const int bar = ModuleFrame::ScrollBarExtent();

    // A view of 700 x 500: pages of 1000 x 1200, ranges from the excess.
    frame.MoveWindow(0, 0, 700 + bar, 500 + bar, TRUE);
    EXPECT_EQ(page->GetWindowRect().Width(), 1000);
    EXPECT_EQ(page->GetWindowRect().Height(), 1200);
    int lo = -1, hi = -1;
    frame.GetScrollRange(SB_HORZ, &lo, &hi);
    EXPECT_EQ(lo, 0);
    // 1000 - 700 = 300 across, and 1200 - 500 = 700 down.
    EXPECT_EQ(hi, 300);
    frame.GetScrollRange(SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 700);

    // Line steps of 1, horizontal page steps of 20, vertical page steps of max(20, 700 / 3).
    const struct {
        UINT msg;
        UINT code;
        int thumb;
        int h;
        int v;
    } steps[] = {
        {WM_VSCROLL, SB_LINEDOWN, 0, 0, 1},          {WM_VSCROLL, SB_PAGEDOWN, 0, 0, 234},
        {WM_VSCROLL, SB_PAGEDOWN, 0, 0, 467},        {WM_VSCROLL, SB_PAGEDOWN, 0, 0, 700},
        {WM_VSCROLL, SB_LINEDOWN, 0, 0, 700},        {WM_VSCROLL, SB_PAGEUP, 0, 0, 467},
        {WM_HSCROLL, SB_LINERIGHT, 0, 1, 467},       {WM_HSCROLL, SB_PAGERIGHT, 0, 21, 467},
        {WM_HSCROLL, SB_THUMBTRACK, 290, 290, 467},  {WM_HSCROLL, SB_PAGERIGHT, 0, 300, 467},
        {WM_HSCROLL, SB_THUMBPOSITION, 3, 300, 467}, {WM_HSCROLL, SB_PAGELEFT, 0, 280, 467},
        {WM_HSCROLL, SB_LINELEFT, 0, 279, 467},      {WM_VSCROLL, SB_THUMBTRACK, 10, 279, 10},
        {WM_VSCROLL, SB_PAGEUP, 0, 279, 0},
    };
    // Positions carry over from step to step. Down it goes 1, 1 + 233 = 234, 467, 700, and a
    // further line stays at 700. Across, 290 + 20 stops at 300, and one page back gives 280.
    for (const auto& s : steps) {
        frame.SendMessage(s.msg, MAKEWPARAM(s.code, uint16_t(s.thumb)), 0);
        EXPECT_EQ(frame.GetScrollPos(SB_HORZ), s.h) << s.msg << "/" << s.code;
        EXPECT_EQ(frame.GetScrollPos(SB_VERT), s.v) << s.msg << "/" << s.code;
        Rect r = page->GetWindowRect();
        frame.ScreenToClient(&r);
        EXPECT_EQ(r.left, -s.h);
        EXPECT_EQ(r.top, -s.v);
    }

    // A view 1500 pixels wide gives pages as wide and 1.2 times as high, and no horizontal bar.
    frame.MoveWindow(0, 0, 1500 + bar, 600, TRUE);
    EXPECT_EQ(page->GetWindowRect().Width(), 1500);
    // 1500 * 1.2 = 1800: above the minimum width, the height follows the view.
    EXPECT_EQ(page->GetWindowRect().Height(), 1800);
    frame.GetScrollRange(SB_HORZ, &lo, &hi);
    EXPECT_EQ(hi, 0);
    EXPECT_FALSE(frame.IsScrollBarShown(SB_HORZ));
    ModuleRegistry::Unregister(7);
}

// --- pages still to come, and pages made with arguments ----------------------------------------

constexpr int kReservedId = 99074;
constexpr int kArgPageId = 99084;

// A page whose class takes arguments: its template and a number the table gives.
class ArgPage : public ModulePage {
public:
    // The template comes in as an argument, so the class is not tied to one, and value lets the
    // test see that the table's arguments arrived.
    ArgPage(const DialogTemplate& tpl, int value) : ModulePage(tpl), value(value) {}
    int value;
};

const ModuleTable& ReservedTable() {
    static const ModuleTable t = [] {
        ModuleTable r = MakeTable();
        r.number = 7;
        // Three rows: a normal page, a reserved one without a class, and one with constructor
        // arguments. std::cref hands the template on by reference instead of copying it.
        r.pages = {ModuleTable::Page::Of<TestPageB>(1, {kPageBId}), ModuleTable::Page::Reserved(2, {kReservedId}),
                   ModuleTable::Page::Of<ArgPage>(3, {kArgPageId}, std::cref(kPageTemplate), 42)};
        return r;
    }();
    return t;
}

// A reserved row holds a place in the table for a page that does not exist. It keeps its slot
// number and its ids, but cannot be shown.
TEST_F(ModuleFrameTest, AReservedPageKeepsItsSlotEmptyAndItsIdsDoNothing) {
    ModuleWnd::Register(ReservedTable());
    ModuleWnd* module = OpenModule(7);
    ASSERT_NE(module, nullptr);
    ModuleFrame& frame = module->Frame();
    EXPECT_NE(dynamic_cast<TestPageB*>(frame.PageSlot(0)), nullptr);
    EXPECT_EQ(frame.PageSlot(1), nullptr);
    // The reserved row still counts, so the third page is in slot 2 and does not move up to 1.
    auto* arg = dynamic_cast<ArgPage*>(frame.PageSlot(2));
    ASSERT_NE(arg, nullptr);
    EXPECT_EQ(arg->value, 42);
    EXPECT_EQ(arg->GetTemplateId(), kPageTemplate.id);
    EXPECT_EQ(frame.PageForFunction(kReservedId), nullptr);
    // The reserved row's ids stay the frame's own, though they show nothing yet.
    EXPECT_TRUE(frame.ClaimsFunction(kReservedId));
    EXPECT_TRUE(frame.ClaimsFunction(kArgPageId));
    EXPECT_TRUE(frame.ClaimsFunction(ModuleTable::kWebPageId));
    // ClaimsFunction is true for ids in a row of the table and for the web page, while
    // PageForFunction needs a page that was created.
    EXPECT_FALSE(frame.ClaimsFunction(12345));

    // Only ids of pages that exist, and the web page, are the frame's.
    EXPECT_TRUE(frame.ShowPage(kPageBId));
    ModulePage* shown = frame.VisiblePage();
    // Marks the requests so far, to show that the two refused ids send nothing to the server.
    const int mark = Mark();
    EXPECT_FALSE(frame.ShowPage(kReservedId));
    EXPECT_FALSE(frame.ShowPage(12345));
    // A refused id returns false and must leave the earlier page visible, not an empty frame.
    EXPECT_EQ(frame.VisiblePage(), shown);
    EXPECT_TRUE(RequestsSince(mark).isEmpty());
    EXPECT_TRUE(frame.ShowPage(kArgPageId));
    EXPECT_EQ(frame.VisiblePage(), arg);
    // True although no page belongs to this id: the frame handles it by asking for the address.
    EXPECT_TRUE(frame.ShowPage(ModuleTable::kWebPageId));
    // The web page's request is still under way, so it is finished before the module is
    // unregistered.
    ASSERT_TRUE(WaitIdle());
    ModuleRegistry::Unregister(7);
}

// --- a module with two frames ------------------------------------------------------------------

constexpr DlgItemTemplate kWorkItems[] = {
    {1000, CtlKind::Static, "工作区", WS_VISIBLE, 10, 10, 120, 12},
};
const DialogTemplate kWorkTemplate{904, WS_CHILD, "宋体", 9, 0, 0, 300, 200, "", PackedItems<kWorkItems>};

// A work area that is no page host; it can be told to fail its creation.
class WorkArea : public Dialog {
public:
    WorkArea() : Dialog(kWorkTemplate, nullptr) {}
    // Returns FALSE before the base class is called, so no window is left behind by the failure.
    BOOL Create(Wnd* parent) override { return failCreate ? FALSE : Dialog::Create(parent); }
    // Static, because the work area is made inside the module window, where a test cannot reach it
    // before its creation. A test that sets it must set it back.
    static inline bool failCreate = false;
    // The ids sent to the work area, in the order they came.
    std::vector<int> nodes;
};

// The module window of a module with a work area in front and the page frame behind it: ids
// the page frame claims show it; every other id goes to the work area.
class TwoFrameWnd : public ModuleWnd {
public:
    explicit TwoFrameWnd(Wnd* parent = nullptr) : TwoFrameWnd(TwoFrameTable(), parent) {}
    // Takes the table from outside, so that a test can build the same window with a faulty one.
    TwoFrameWnd(const ModuleTable& table, Wnd* parent) : ModuleWnd(table, parent) {}
    static const ModuleTable& TwoFrameTable() {
        static const ModuleTable t = [] {
            ModuleTable m = MakeTable();
            m.number = 7;
            m.word = "Two";
            return m;
        }();
        return t;
    }
    WorkArea work;
    int controls = 0;

protected:
    // The order counts: the first window is shown at the start and gives number 2 when it fails,
    // the next gives 3. The first one also sets the limit for dragging the bar.
    std::vector<Dialog*> FrameWindows() override { return {&work, &Frame()}; }
    BOOL CreateModuleControls() override {
        // Counted so that a test can tell that this step runs once per window.
        ++controls;
        return TRUE;
    }
    void OnNavigate(int functionId) override {
        // The return value of ShowPage decides the route. It is true for ids of existing pages and
        // for the web page, and it has already switched the page when the frame is shown.
        if (Frame().ShowPage(functionId)) {
            work.ShowWindow(SW_HIDE);
            Frame().ShowWindow(SW_SHOW);
        } else {
            Frame().ShowWindow(SW_HIDE);
            work.ShowWindow(SW_SHOW);
            // Reached only for ids the page frame refused, so a page's id is never recorded here.
            work.nodes.push_back(functionId);
        }
    }
};

// Both frames share one rectangle and only their visibility changes, so a hidden frame has to
// follow each layout too.
TEST_F(ModuleFrameTest, AModuleWithTwoFramesLaysThemOutTogetherAndRoutesBetweenThem) {
    // Registers the derived class, so the cast below also shows that the switcher makes this type
    // and not a plain ModuleWnd.
    ModuleWnd::Register<TwoFrameWnd>(TwoFrameWnd::TwoFrameTable());
    auto* module = dynamic_cast<TwoFrameWnd*>(OpenModule(7));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->controls, 1);
    // The first frame shows, the others start hidden.
    EXPECT_TRUE(module->work.IsWindowVisible());
    EXPECT_FALSE(module->Frame().IsWindowVisible());

    module->MoveWindow(0, 0, 1000, 700, TRUE);
    const Rect content = module->ContentRect();
    auto rectOf = [&](Wnd& w) {
        Rect r = w.GetWindowRect();
        module->ScreenToClient(&r);
        return r;
    };
    const Rect expected{content.left + 190, content.top, content.right, content.bottom};
    EXPECT_EQ(rectOf(module->work), expected);
    // The page frame is hidden at this point but has the same place as the visible work area.
    EXPECT_EQ(rectOf(module->Frame()), expected);

    // The grip folds the pane: both frames widen.
    const int mid = content.top + content.Height() / 2;
    ClickAt(module->GetWidget(), content.left + 185, mid);
    EXPECT_EQ(rectOf(module->work).left, content.left + 10);
    EXPECT_EQ(rectOf(module->Frame()).left, content.left + 10);
    // Dragging the bar stops 10 pixels before the first frame's right edge; both follow.
    ModuleWnd::SetDragHook([](Point start) { return Point{start.x + 5000, start.y}; });
    // After folding, the bar is at the content's left edge, so 2 pixels in hits it, and 5 below
    // the top misses the grip.
    ClickAt(module->GetWidget(), content.left + 2, content.top + 5);
    EXPECT_EQ(rectOf(module->Pane()).right, content.right - 10);
    // The pane ends 10 before the content's right edge and the bar fills those 10, so both frames
    // start at the edge and have no width left.
    EXPECT_EQ(rectOf(module->work).left, content.right);
    EXPECT_EQ(rectOf(module->Frame()).left, content.right);

    // A page id shows the page frame; any other id, the work area; ids below 0 nothing.
    Navigate(kPageAId);
    EXPECT_TRUE(module->Frame().IsWindowVisible());
    EXPECT_FALSE(module->work.IsWindowVisible());
    // No page has this id, so the page frame refuses it and the work area is shown and records it.
    Navigate(99999);
    EXPECT_FALSE(module->Frame().IsWindowVisible());
    EXPECT_TRUE(module->work.IsWindowVisible());
    Navigate(-3);
    // One entry after three calls: the page id went to the page frame, and -3 was dropped before
    // OnNavigate could pass it on.
    EXPECT_EQ(module->work.nodes, (std::vector<int>{99999}));
    ModuleRegistry::Unregister(7);
}

TEST_F(ModuleFrameTest, EachFrameThatCannotBeCreatedReportsItsPlace) {
    // The work area is the first frame: its failure is number 2.
    ModuleWnd::Register<TwoFrameWnd>(TwoFrameWnd::TwoFrameTable());
    // Set before ShowModule, because the work area is created during that call.
    WorkArea::failCreate = true;
    {
        // The block ends this hook before the second one is made, so each sees only the boxes of
        // its own attempt.
        MessageBoxHook boxes;
        EXPECT_FALSE(client.MainWnd().ShowModule(7));
        // Set back before the first ASSERT, which would leave the test on failure and let the flag
        // spoil later ones.
        WorkArea::failCreate = false;
        // One box only: the work area reports nothing itself, unlike the page frame, which adds a
        // message about its page.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Records()[0].text, QByteArray("error: Two::S_CreateSubWnd 2"));
    }
    // The page frame comes second: a page it cannot create makes it number 3.
    static const ModuleTable broken = [] {
        ModuleTable t = TwoFrameWnd::TwoFrameTable();
        t.pages.push_back(ModuleTable::Page::Of<BrokenPage>(9, {99994}));
        return t;
    }();
    // Registered by hand, because the window must be built with the faulty table. An entry has two
    // parts: one makes the window, the other tells whether a given window is of this module.
    ModuleRegistry::Register(7, ModuleRegistry::Entry{
                                    [] { return std::unique_ptr<Dialog>(new TwoFrameWnd(broken, nullptr)); },
                                    [](const Wnd* w) { return dynamic_cast<const TwoFrameWnd*>(w) != nullptr; }});
    MessageBoxHook boxes;
    EXPECT_FALSE(client.MainWnd().ShowModule(7));
    ASSERT_EQ(boxes.Count(), 2);
    // Names the page by its number 9 in the table, not by its slot, which would be 2.
    EXPECT_EQ(boxes.Records()[0].text, QByteArray("error: Test_Frame::F_CreateSubWnd 9"));
    EXPECT_EQ(boxes.Records()[1].text, QByteArray("error: Two::S_CreateSubWnd 3"));
    ModuleRegistry::Unregister(7);
}

// --- the function tree's reply ----------------------------------------------------------------

QByteArray TreeBytes(const QList<QStringList>& rows) {
    // The same five columns as in TreeReply, given as wire bytes, so that the parser can be tested
    // without a server.
    ResultSetBuilder t(QStringList{"节点", "父节点", "层", "名称", "功能"});
    for (const QStringList& r : rows) t.AddRow(r);
    return t.ToWire();
}

TEST(FuncTreeReply, ReadsWholeRowsOnlyAndAtMost512) {
    QList<QStringList> rows;
    for (int i = 1; i <= 600; ++i) rows << QStringList{QString::number(i), "-1", "0", "n", QString::number(i + 1000)};
    QByteArray bytes = TreeBytes(rows);
    auto nodes = Comm_Tree::ReadNodes(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    ASSERT_EQ(nodes.size(), 512u);
    // The first 512 rows are kept and the remaining 88 dropped; the last id shows that none was
    // skipped on the way.
    EXPECT_EQ(nodes.back().id, 512);

    // The second row has a blank and a letter around its id and a plus sign before its function
    // id, to test how numbers are read from text.
    QByteArray two = TreeBytes({{"1", "-1", "0", "甲", "11"}, {" 2x", "1", "1", "乙", "+12"}});
    nodes = Comm_Tree::ReadNodes(reinterpret_cast<const uint8_t*>(two.constData()), int(two.size()));
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[1].id, 2);  // C rule: blanks, digits, the first other character ends it
    EXPECT_EQ(nodes[1].data, 12);
    EXPECT_EQ(nodes[1].parentId, 1);
    EXPECT_EQ(nodes[1].level, 1);
    // A cut-off last row is not read.
    nodes = Comm_Tree::ReadNodes(reinterpret_cast<const uint8_t*>(two.constData()), int(two.size()) - 3);
    // Three bytes fewer cut into the last row, so only the first one remains and no half-filled
    // node appears.
    EXPECT_EQ(nodes.size(), 1u);
    EXPECT_TRUE(Comm_Tree::ReadNodes(nullptr, 0).empty());
}

// A default id above 0 is searched among the nodes that hang under a top node, and gives -1 if it
// is not found. An id of 0 or below is taken as it is, without a search.
TEST(FuncTreeReply, DefaultNodeSelection) {
    Comm_Tree tree;
    const struct {
        int defaultId;
        QList<QStringList> rows;
        int expect;
    } cases[] = {
        // child listed before its parent is still found under it
        {12, {{"2", "1", "1", "乙", "12"}, {"1", "-1", "0", "甲", "0"}}, 12},
        {99, {{"1", "-1", "0", "甲", "11"}}, -1},               // not in the tree
        {0, {{"1", "-1", "0", "甲", "0"}}, 0},                  // nothing searched
        {-5, {{"1", "-1", "0", "甲", "-5"}}, -5},
        {12, {{"2", "7", "1", "孤", "12"}}, -1},                // not connected to a top node
        {11, {}, -1},                                          // titles only
    };
    // One tree serves all cases, so a reply must replace what the last one left: the 12 found
    // first must not remain when 99 is missing.
    for (const auto& c : cases) {
        // Sets the default id that the reply then selects by, so it has to come before
        // OnTreeReply.
        tree.LoadFuncTree(0, c.defaultId);
        const QByteArray bytes = TreeBytes(c.rows);
        tree.OnTreeReply(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
        EXPECT_EQ(tree.CurrentFunctionId(), c.expect) << c.defaultId;
    }
}

}  // namespace
