// Module 2 as the switcher opens it: what opening sends, its two frames and how function ids
// are routed between them, the tool buttons and their tips, the permission pages with the
// module's codes, the module web page, the creation errors, the splitter and the work area's
// bars.
#include "ConnectionFixture.h"

#include "ModuleFrame.h"
#include "ModulePage.h"
#include "Perm_Period.h"
#include "Perm_RoleAssign.h"
#include "Perm_RoleDef.h"
#include "SkinLibrary.h"
#include "YKBZ_FlowAbort.h"
#include "YKBZ_OrderReview.h"

#include <list>

using namespace connection_test;

namespace {

class ConnectionModuleTest : public ConnectionTest {};

Rect RectIn(Wnd& parent, Wnd& child) {
    Rect r = child.GetWindowRect();
    parent.ScreenToClient(&r);
    return r;
}

}  // namespace

TEST_F(ConnectionModuleTest, OpeningAsksForTheChartLayoutThenTheTreeAndNothingElse) {
    const int from = Mark();
    CWnd_YKBZ* m = Open();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(CodesSince(from), (QList<uint32_t>{8574, 8024}));
    const QList<ParsedRequest> sent = RequestsSince(from);
    EXPECT_EQ(sent[0].form, ParsedRequest::Form::Simple);
    EXPECT_EQ(sent[0].kind, 2u);
    EXPECT_EQ(sent[0].handle, Flow().GetSafeHwnd());
    EXPECT_EQ(sent[0].employee, kEmployee);
    EXPECT_EQ(sent[1].form, ParsedRequest::Form::CodeOnly);
    EXPECT_EQ(sent[1].kind, 1u);

    EXPECT_STREQ(m->GetRuntimeClassName(), "CWnd_YKBZ");
    EXPECT_EQ(QString::fromUtf8(m->Table().title), QStringLiteral("业扩报装"));
    EXPECT_EQ(m->GetTemplateId(), 154);
    EXPECT_EQ(Work().GetTemplateId(), 155);
    EXPECT_EQ(m->Frame2().GetTemplateId(), 297);
    EXPECT_TRUE(m->Frame2().GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(m->Frame2().GetStyle() & WS_VSCROLL);
    EXPECT_EQ(List().GetTemplateId(), 167);
    EXPECT_EQ(Flow().GetTemplateId(), 168);
    EXPECT_EQ(Step().GetTemplateId(), 169);
    // The work area shows with its three children; the second frame waits hidden.
    EXPECT_TRUE(Work().IsWindowVisible());
    EXPECT_FALSE(m->Frame2().IsWindowVisible());
    for (Wnd* child : std::initializer_list<Wnd*>{&List(), &Flow(), &Step()}) EXPECT_TRUE(child->IsWindowVisible());
    // The default node is selected, nothing is listed until a node is chosen.
    EXPECT_EQ(m->Pane().Tree().CurrentFunctionId(), 8524);
    EXPECT_EQ(List().Node(), -1);
    EXPECT_EQ(List().List().GetItemCount(), 0);
    EXPECT_EQ(Flow().NodeCount(), 9);

    // The second frame's table: the two flow pages, then the permission pages.
    ModuleFrame& frame2 = m->Frame2();
    EXPECT_NE(dynamic_cast<YKBZ_FlowAbort*>(frame2.PageSlot(0)), nullptr);
    EXPECT_NE(dynamic_cast<YKBZ_OrderReview*>(frame2.PageSlot(1)), nullptr);
    EXPECT_NE(dynamic_cast<Perm_RoleDef*>(frame2.PageSlot(2)), nullptr);
    EXPECT_NE(dynamic_cast<Perm_RoleAssign*>(frame2.PageSlot(3)), nullptr);
    EXPECT_NE(dynamic_cast<Perm_Period*>(frame2.PageSlot(4)), nullptr);
    std::vector<int> numbers;
    for (const auto& page : m->Table().pages) numbers.push_back(page.errorNumber);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5}));

    // Opening it again reuses the window and sends nothing.
    const int again = Mark();
    ASSERT_TRUE(client.MainWnd().ShowModule(2));
    EXPECT_EQ(client.MainWnd().OpenModuleCount(), 1);
    EXPECT_TRUE(RequestsSince(again).isEmpty());
}

TEST_F(ConnectionModuleTest, ToolButtonsSitInTheTitleBandWithTheirStripsAndTips) {
    CWnd_YKBZ* m = Open();
    ASSERT_NE(m, nullptr);
    const struct {
        int id;
        int x;  // pixels: dialog units x 1.5
        const char* strip;
        QString tip;
    } buttons[] = {
        {1006, 30, "IDB_TOOL_MODIFY_BAT_YWSL", "业务受理"},
        {1003, 120, "IDB_TOOL_MODIFY_BAT_CL", "设置材料类别"},
        {1004, 210, "IDB_TOOL_MODIFY_BAT_GG", "设置材料规格及价格"},
        {1005, 300, "IDB_TOOL_MODIFY_BAT_SGY", "设置施工员"},
        {1007, 390, "IDB_TOOL_MODIFY_BAT_CKY", "设置查勘员"},
    };
    for (const auto& b : buttons) {
        BitmapButton& button = m->ToolButton(b.id);
        ASSERT_TRUE(button.IsCreated()) << b.id;
        EXPECT_EQ(button.GetDlgCtrlID(), b.id);
        EXPECT_TRUE(button.IsWindowVisible()) << b.id;
        EXPECT_EQ(button.CellWidth(), SkinLibrary::BitmapSize(b.strip).width() / 4) << b.id;
        const Rect r = RectIn(*m, button);
        EXPECT_EQ(r.left, b.x) << b.id;
        EXPECT_EQ(r.top, 41) << b.id;
        EXPECT_EQ(r.Width(), 75) << b.id;
        EXPECT_EQ(r.Height(), 21) << b.id;
        EXPECT_EQ(m->ToolTips().GetToolText(&button), b.tip) << b.id;
    }
    EXPECT_EQ(m->ToolTips().GetToolCount(), 5);
    EXPECT_TRUE(m->ToolTips().IsActive());
    EXPECT_EQ(m->ToolTips().GetDelayTime(TTDT_INITIAL), 150);

    // The mouse moving over the window takes the hover look off the buttons.
    BitmapButton& first = m->ToolButton(1006);
    testutil::SendMouse(first.GetWidget(), QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(first.HoverFlag());
    testutil::SendMouse(m->GetWidget(), QEvent::MouseMove, QPoint(600, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(first.HoverFlag());

    // Each settings button opens its dialog in its slot, a pop-up of the module window.
    const struct {
        int id, slot, templateId;
    } settings[] = {{1003, CWnd_YKBZ::kMaterialKindSetSlot, 156},
                    {1004, CWnd_YKBZ::kMaterialSpecSetSlot, 157},
                    {1005, CWnd_YKBZ::kConstructorSetSlot, 158},
                    {1007, CWnd_YKBZ::kSurveyorSetSlot, 163}};
    for (const auto& s : settings) {
        EXPECT_EQ(m->SlotDialog(s.slot), nullptr) << s.id;
        Click(*m, s.id);
        ASSERT_TRUE(WaitIdle());
        Dialog* dialog = m->SlotDialog(s.slot);
        ASSERT_NE(dialog, nullptr) << s.id;
        EXPECT_EQ(dialog->GetTemplateId(), s.templateId);
        EXPECT_TRUE(dialog->IsWindowVisible()) << s.id;
        EXPECT_EQ(dialog->GetParent(), m);
        // 关闭 only hides it in its slot.
        Click(*dialog, s.slot == CWnd_YKBZ::kMaterialKindSetSlot ? 1004 : 1006);
        EXPECT_FALSE(dialog->IsWindowVisible()) << s.id;
        EXPECT_EQ(m->SlotDialog(s.slot), dialog);
    }
}

TEST_F(ConnectionModuleTest, ListNodesGoToTheWorkAreaAndThePermissionPagesToTheSecondFrame) {
    CWnd_YKBZ* m = Open();
    ASSERT_NE(m, nullptr);
    ModuleFrame& frame2 = m->Frame2();

    // An id below 0 changes nothing.
    int from = Mark();
    Navigate(-5);
    EXPECT_TRUE(RequestsSince(from).isEmpty());
    EXPECT_EQ(List().Node(), -1);

    // A list node: the work area stays, the list asks with the node's code.
    from = Mark();
    Navigate(8544);
    ASSERT_EQ(CodesSince(from), (QList<uint32_t>{8544}));
    EXPECT_EQ(RequestsSince(from)[0].block, RequestBlock::CodeOnly(1, List().GetSafeHwnd(), 8544).Bytes());
    EXPECT_EQ(List().List().GetItemCount(), 1);
    EXPECT_TRUE(Work().IsWindowVisible());
    EXPECT_FALSE(frame2.IsWindowVisible());

    // A permission page: the second frame shows it, the work area hides.
    from = Mark();
    Navigate(9224);
    EXPECT_TRUE(frame2.IsWindowVisible());
    EXPECT_FALSE(Work().IsWindowVisible());
    EXPECT_EQ(frame2.VisiblePage(), frame2.PageSlot(2));
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{9284, 9254}));
    // The page is laid out for the frame's rectangle.
    EXPECT_EQ(frame2.VisiblePage()->GetWindowRect().Width(), std::max(800, frame2.GetViewRect().Width()));

    // A list node again: back to the work area, and the list asks again.
    from = Mark();
    Navigate(8524);
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8524}));
    EXPECT_TRUE(Work().IsWindowVisible());
    EXPECT_FALSE(frame2.IsWindowVisible());
    EXPECT_EQ(List().List().GetItemCount(), 2);

    // The root and the group nodes take the same path; their replies are no list's.
    from = Mark();
    Navigate(8024);
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8024}));
    EXPECT_EQ(List().Node(), 8024);
    EXPECT_EQ(List().List().GetItemCount(), 2);
}

TEST_F(ConnectionModuleTest, TheWebPageNodeOpensTheModulePageAndLeavesBothFrames) {
    CWnd_YKBZ* m = Open();
    ASSERT_NE(m, nullptr);
    ModuleFrame& frame2 = m->Frame2();
    for (bool fromSecondFrame : {false, true}) {
        if (fromSecondFrame) Navigate(9244);
        opened.clear();
        const int from = Mark();
        Navigate(ModuleTable::kWebPageId);
        const QList<ParsedRequest> sent = RequestsSince(from);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].code, 91025u);
        EXPECT_EQ(sent[0].form, ParsedRequest::Form::Simple);
        EXPECT_EQ(sent[0].handle, frame2.GetSafeHwnd());
        ASSERT_TRUE(WaitUntil([&] { return opened.size() == 1; }));
        EXPECT_EQ(opened[0], QStringLiteral("http://127.0.0.1:8080/portal/index.aspx?p1=yk_default"));
        EXPECT_EQ(frame2.IsWindowVisible(), fromSecondFrame);
        EXPECT_EQ(Work().IsWindowVisible(), !fromSecondFrame);
    }
    // An address that is no web address is not opened.
    Answer(91025, Rows({"地址"}, {{"file:///etc/passwd"}}));
    opened.clear();
    Navigate(ModuleTable::kWebPageId);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ConnectionModuleTest, EachPermissionPageAsksWithTheModulesCodes) {
    CWnd_YKBZ* m = Open();
    ASSERT_NE(m, nullptr);
    ModuleFrame& frame2 = m->Frame2();
    for (const auto& [id, slot] : {std::pair{9224, 2}, std::pair{9234, 3}, std::pair{9244, 4}}) {
        const int from = Mark();
        Navigate(id);
        EXPECT_EQ(frame2.VisiblePage(), frame2.PageSlot(slot)) << id;
        const QList<ParsedRequest> sent = RequestsSince(from);
        ASSERT_FALSE(sent.isEmpty()) << id;
        EXPECT_EQ(sent[0].code, 9284u) << id;  // the module's permission tree
    }
    auto* roleDef = dynamic_cast<Perm_RoleDef*>(frame2.PageSlot(2));
    auto* roleAssign = dynamic_cast<Perm_RoleAssign*>(frame2.PageSlot(3));
    auto* period = dynamic_cast<Perm_Period*>(frame2.PageSlot(4));
    ASSERT_TRUE(roleDef && roleAssign && period);
    EXPECT_EQ(roleDef->Codes(), (PermRequestCodes::RoleDef{9254, 9274, 9284}));
    EXPECT_EQ(roleAssign->Codes(),
              (PermRequestCodes::RoleAssign{9314, 9324, 9254, 9294, 9334, 9284, 31044, 31124, 9304, 31114}));
    EXPECT_EQ(period->Codes(), (PermRequestCodes::Period{9344, 9354, 9374, 9284, 31824}));
}

TEST_F(ConnectionModuleTest, PagesOfTheSecondFrameAreNeverNarrowerThan800Pixels) {
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(PageSizeAt(700), QSize(800, 960));
}

TEST_F(ConnectionModuleTest, EachPartThatCannotBeCreatedReportsItsPlace) {
    const struct {
        int failingTemplate;
        QList<QByteArray> boxes;
    } cases[] = {
        {133, {"error: YKBZ::S_CreateSubWnd 1"}},
        {155, {"error: YKBZ::S_CreateSubWnd 2"}},
        {297, {"error: YKBZ::S_CreateSubWnd 3"}},
        {167, {"error: YKBZ_Frame::F_CreateSubWnd 1", "error: YKBZ::S_CreateSubWnd 2"}},
        {168, {"error: YKBZ_Frame::F_CreateSubWnd 2", "error: YKBZ::S_CreateSubWnd 2"}},
        {169, {"error: YKBZ_Frame::F_CreateSubWnd 3", "error: YKBZ::S_CreateSubWnd 2"}},
        {296, {"error: CWnd_YKBZ_Frame2::F_CreateSubWnd 1", "error: YKBZ::S_CreateSubWnd 3"}},
        {298, {"error: CWnd_YKBZ_Frame2::F_CreateSubWnd 2", "error: YKBZ::S_CreateSubWnd 3"}},
        {280, {"error: CWnd_YKBZ_Frame2::F_CreateSubWnd 3", "error: YKBZ::S_CreateSubWnd 3"}},
        {281, {"error: CWnd_YKBZ_Frame2::F_CreateSubWnd 4", "error: YKBZ::S_CreateSubWnd 3"}},
        {282, {"error: CWnd_YKBZ_Frame2::F_CreateSubWnd 5", "error: YKBZ::S_CreateSubWnd 3"}},
    };
    for (const auto& c : cases) {
        Dialog::ScopedCreateFailure fails([&](const Dialog& d) { return d.GetTemplateId() == c.failingTemplate; });
        MessageBoxHook boxes;
        EXPECT_FALSE(client.MainWnd().ShowModule(2)) << c.failingTemplate;
        QList<QByteArray> shown;
        for (const auto& b : boxes.Records()) shown << b.text;
        EXPECT_EQ(shown, c.boxes) << c.failingTemplate;
        EXPECT_EQ(Module(), nullptr) << c.failingTemplate;
    }
    // A tool strip that is missing cancels the window without a word; the buttons come before
    // the second frame, which is then never made.
    for (const char* strip : {"IDB_TOOL_MODIFY_BAT_CL", "IDB_TOOL_MODIFY_BAT_GG", "IDB_TOOL_MODIFY_BAT_SGY",
                              "IDB_TOOL_MODIFY_BAT_YWSL", "IDB_TOOL_MODIFY_BAT_CKY"}) {
        SkinLibrary::ScopedMissing missing({strip});
        Dialog::ScopedCreateFailure fails([](const Dialog& d) { return d.GetTemplateId() == 297; });
        MessageBoxHook boxes;
        EXPECT_FALSE(client.MainWnd().ShowModule(2)) << strip;
        EXPECT_EQ(boxes.Count(), 0) << strip;
    }
    // With everything in place it opens.
    EXPECT_TRUE(client.MainWnd().ShowModule(2));
}

TEST_F(ConnectionModuleTest, BothFramesFollowThePaneTheSplitterAndItsGrip) {
    CWnd_YKBZ* m = Open();
    ASSERT_NE(m, nullptr);
    m->MoveWindow(0, 0, 1000, 700, TRUE);
    const Rect content = m->ContentRect();
    const Rect expected{content.left + 190, content.top, content.right, content.bottom};
    EXPECT_EQ(RectIn(*m, Work()), expected);
    EXPECT_EQ(RectIn(*m, m->Frame2()), expected);

    // The grip folds the pane: both frames widen; pressing it again opens the pane to x = 180.
    const int mid = content.top + content.Height() / 2;
    ClickAt(m->GetWidget(), content.left + 185, mid);
    EXPECT_EQ(m->PaneWidth(), 0);
    EXPECT_EQ(RectIn(*m, Work()).left, content.left + 10);
    EXPECT_EQ(RectIn(*m, m->Frame2()).left, content.left + 10);
    ClickAt(m->GetWidget(), content.left + 5, mid);
    EXPECT_EQ(RectIn(*m, m->Pane()).right, 180);
    EXPECT_EQ(RectIn(*m, Work()).left, 190);
    EXPECT_EQ(RectIn(*m, m->Frame2()), RectIn(*m, Work()));

    // Dragging the bar far right stops 10 pixels before the work area's right edge.
    ModuleWnd::SetDragHook([](Point start) { return Point{start.x + 5000, start.y}; });
    ClickAt(m->GetWidget(), 185, content.top + 5);
    EXPECT_EQ(RectIn(*m, m->Pane()).right, content.right - 10);
    EXPECT_EQ(RectIn(*m, Work()).left, content.right);
    EXPECT_EQ(RectIn(*m, m->Frame2()).left, content.right);

    // A window narrower than the pane and its bar shrinks the pane.
    m->MoveWindow(0, 0, 300, 700, TRUE);
    EXPECT_EQ(m->PaneWidth(), m->ContentRect().Width() - 10);
}

TEST_F(ConnectionModuleTest, TheWorkAreaBarsAreClampedAndShrinkingIsPermanent) {
    ASSERT_NE(Open(), nullptr);
    YKBZ_Frame& work = Work();
    work.MoveWindow(200, 66, 800, 600, TRUE);
    ASSERT_EQ(work.ListHeight(), 200);
    ASSERT_EQ(work.FlowWidth(), 280);
    EXPECT_EQ(RectIn(work, List()), (Rect{0, 0, 800, 200}));
    EXPECT_EQ(RectIn(work, Flow()), (Rect{0, 208, 280, 600}));
    EXPECT_EQ(RectIn(work, Step()), (Rect{288, 208, 800, 600}));

    // The two bars are outlined in grey, white between.
    const QImage shot = work.GetWidget()->grab().toImage();
    EXPECT_EQ(shot.pixel(400, 200) & 0xFFFFFF, Rgb(0xA9A9A9));
    EXPECT_EQ(shot.pixel(400, 207) & 0xFFFFFF, Rgb(0xA9A9A9));
    EXPECT_EQ(shot.pixel(400, 203) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shot.pixel(280, 400) & 0xFFFFFF, Rgb(0xA9A9A9));
    EXPECT_EQ(shot.pixel(287, 400) & 0xFFFFFF, Rgb(0xA9A9A9));
    EXPECT_EQ(shot.pixel(284, 400) & 0xFFFFFF, 0xFFFFFFu);

    int shift = 0;
    ModulePage::SetDragHook([&](Point start) { return Point{start.x + shift, start.y + shift}; });
    const struct {
        bool horizontalBar;
        int shift;
        Rect list, flow, step;
    } drags[] = {
        // The horizontal bar dragged below the chart's bottom stops 8 pixels above it...
        {true, 5000, {0, 0, 800, 592}, {0, 600, 280, 600}, {288, 600, 800, 600}},
        // ... and above the top gives the list height 0.
        {true, -5000, {0, 0, 800, 0}, {0, 8, 280, 600}, {288, 8, 800, 600}},
        {true, 150, {0, 0, 800, 150}, {0, 158, 280, 600}, {288, 158, 800, 600}},
        // The vertical bar stops 8 pixels before the step list's right edge, and at 0.
        {false, 5000, {0, 0, 800, 150}, {0, 158, 792, 600}, {800, 158, 800, 600}},
        {false, -5000, {0, 0, 800, 150}, {0, 158, 0, 600}, {8, 158, 800, 600}},
        {false, 300, {0, 0, 800, 150}, {0, 158, 300, 600}, {308, 158, 800, 600}},
    };
    for (const auto& d : drags) {
        shift = d.shift;
        const Rect list = RectIn(work, List());
        const Rect flow = RectIn(work, Flow());
        if (d.horizontalBar) {
            ClickAt(work.GetWidget(), 400, list.bottom + 3);
        } else {
            ClickAt(work.GetWidget(), flow.right + 3, flow.top + 20);
        }
        EXPECT_EQ(RectIn(work, List()), d.list) << d.shift;
        EXPECT_EQ(RectIn(work, Flow()), d.flow) << d.shift;
        EXPECT_EQ(RectIn(work, Step()), d.step) << d.shift;
    }
    EXPECT_EQ(work.ListHeight(), 150);
    EXPECT_EQ(work.FlowWidth(), 300);

    // A press elsewhere moves nothing.
    shift = 100;
    ClickAt(work.GetWidget(), 700, 400);
    EXPECT_EQ(work.FlowWidth(), 300);

    // Shrinking below the stored sizes reduces them for good.
    work.MoveWindow(200, 66, 250, 120, TRUE);
    EXPECT_EQ(work.ListHeight(), 112);
    EXPECT_EQ(work.FlowWidth(), 242);
    work.MoveWindow(200, 66, 800, 600, TRUE);
    EXPECT_EQ(work.ListHeight(), 112);
    EXPECT_EQ(work.FlowWidth(), 242);
    EXPECT_EQ(RectIn(work, Flow()), (Rect{0, 120, 242, 600}));
}

TEST_F(ConnectionModuleTest, BusyAndBroadcastsAreAcceptedAndEnterAndEscStayInThePages) {
    CWnd_YKBZ* m = Open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(::SendMessage(m->GetSafeHwnd(), WM_BUSY, 0, 1), 0);
    for (Wnd* w : std::initializer_list<Wnd*>{m, &Work(), &List(), &Step(), &Flow(), &m->Frame2()}) {
        for (UINT vk : {VK_RETURN, VK_ESCAPE}) {
            MSG msg{w->GetSafeHwnd(), WM_KEYDOWN, vk, 0};
            EXPECT_TRUE(w->PreTranslateMessage(msg));
        }
    }
}
