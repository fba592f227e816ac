// The customer archive (module 1), opened through the module switcher by its number as no
// launcher button opens it: its window with the 6-pixel bar, the work area with the query
// bar, the result list and the scroll container B, and the information views of the chosen
// customer. The function tree, the customer query and the views' requests are answered by the
// test's handlers; the business areas, water-use types and bank records come from the data set.
#include "CKORVELDlg.h"
#include "CWnd_SF_DA.h"
#include "ChatSettings.h"
#include "Comm_L.h"
#include "Comm_Tree.h"
#include "DevServer.h"
#include "Dlg_Launcher.h"
#include "Gbk.h"
#include "MessageBoxHook.h"
#include "ModuleRegistry.h"
#include "ModuleTest.h"
#include "RequestBlock.h"
#include "ResultSetBuilder.h"
#include "RubberBandTracker.h"
#include "SF_DA_InfoPage.h"
#include "SkinDialog.h"
#include "SkinLibrary.h"
#include "TestUtil.h"
#include "TestWireBytes.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <list>

namespace {

using testutil::FromGbk;
using testutil::Gbk;

// Each of these numbers is both the function number of a tree node and the code that asks for the
// customer's current record. The history is asked for with the next number, so 7124 goes with
// 7125.
constexpr int kBasic = 7124;
constexpr int kOpening = 7134;
constexpr int kBank = 7144;
constexpr int kWaterUse = 7154;
constexpr int kRelief = 7164;

ResultSetBuilder ArchiveTree() {
    // The root has -1 as its parent and 0 as its function. The five leaves below it carry the
    // function numbers that the views react to, and the first of them is the one current after
    // opening.
    ResultSetBuilder t(QStringList{"节点", "父节点", "层", "名称", "功能"});
    t.AddRow({"1", "-1", "0", "客户信息", "0"});
    t.AddRow({"2", "1", "1", "基本信息", "7124"});
    t.AddRow({"3", "1", "1", "立户信息", "7134"});
    t.AddRow({"4", "1", "1", "银行信息", "7144"});
    t.AddRow({"5", "1", "1", "用水类型", "7154"});
    t.AddRow({"6", "1", "1", "水量减免", "7164"});
    return t;
}

// The customer query's answer: five customers of the data set (their water-use types and bank
// records are the data set's), the aliases of the query as titles.
ResultSetBuilder FoundCustomers() {
    // u_id comes first: it is the number that the view requests carry for the chosen customer. Row
    // 0 gives 1001, row 3 gives 1004.
    ResultSetBuilder t(QStringList{"u_id", "户号", "客户号", "用户姓名", "地址", "营业区域"});
    t.AddRow({"1001", "100231", "K100231", "张三", "解放路12号1单元", "城东营业所"});
    t.AddRow({"1002", "100232", "K100232", "张丽", "解放路12号2单元", "城东营业所"});
    t.AddRow({"1003", "100233", "K100233", "李建国", "人民路88号", "城东营业所"});
    t.AddRow({"1004", "200101", "K200101", "王芳", "西湖大道5号", "城西营业所"});
    t.AddRow({"1005", "200102", "K200102", "城西第一中学", "文一路200号", "城西营业所"});
    return t;
}

// The basic record of a customer (7124): one row.
ResultSetBuilder BasicRecord(const QByteArray& id) {
    // Only the id follows the request; the other cells stay the same for each customer. A test can
    // thus tell from the first pair which customer was asked for.
    ResultSetBuilder t(QStringList{"u_id", "户号", "用户姓名", "地址", "电话", "用水人口"});
    t.AddRow({QString::fromLatin1(id), "100233", "李建国", "人民路88号", "0571-8802233", "2"});
    return t;
}

// A customer archive whose work area fails: area `failing` (1 to 3) cannot be created, or, with
// 4, the information views inside B.
class FailingArchive : public CWnd_SF_DA {
public:
    explicit FailingArchive(Wnd* parent = nullptr) : CWnd_SF_DA(parent) {}
    static inline int failing = 0;

protected:
    class FailingFrame : public DA_Frame {
    public:
        using DA_Frame::DA_Frame;

    protected:
        // The chosen area reports failure without being created at all; the other areas are built
        // by the base as usual.
        BOOL CreateArea(int number, Dialog& area) override { return number == failing ? FALSE : DA_Frame::CreateArea(number, area); }
    };
    class BrokenViews : public SF_DA_InfoPage {
    public:
        BOOL Create(Wnd*) override { return FALSE; }
    };
    std::unique_ptr<DA_Frame> MakeWorkArea() override {
        // Case 4 lies one level deeper, so it uses the ordinary frame and breaks only the page
        // that B would create.
        if (failing != 4) return std::make_unique<FailingFrame>();
        // Works on a copy of B's table, so the change to the first page does not reach the table
        // that the real window uses. It is static and therefore outlives each window built from
        // it.
        static const ModuleTable broken = [] {
            ModuleTable t = B::Table();
            t.pages[0].make = [] { return std::unique_ptr<ModulePage>(new BrokenViews()); };
            return t;
        }();
        return std::make_unique<DA_Frame>(broken);
    }
};

// A customer archive whose window template lacks the tool button.
class ButtonlessArchive : public CWnd_SF_DA {
public:
    explicit ButtonlessArchive(Wnd* parent = nullptr) : CWnd_SF_DA(Table(), parent) {}

    static const ModuleTable& Table() {
        // The control list is empty, so the lookup of the tool button finds nothing. The template
        // is static because the table below keeps a pointer to it.
        static const DialogTemplate bare{131, WS_CHILD, "宋体", 9, 0, 0, 500, 300, "", {}};
        static const ModuleTable table = [] {
            ModuleTable t = CWnd_SF_DA::Table();
            t.windowTemplate = &bare;
            return t;
        }();
        return table;
    }
};

// Opens the archive against a scripted server. SetUp installs the answers for the tree, the
// customer query and the basic record before the window asks for them; Open() waits until the tree
// is filled. Query() then finds customers, a click on a row chooses one, and Navigate() or
// Choose() changes the node. Tests usually take a Mark(), act, wait for the client to go idle and
// compare the requests sent since.
class CustomerArchiveTest : public ModuleTest {
protected:
    CustomerArchiveTest() : ModuleTest(CWnd_SF_DA::Table(), Registrar<CWnd_SF_DA>()) {}

    void SetUp() override {
        ModuleTest::SetUp();
        client.Server().SetHandler(7024, [](const ParsedRequest&) { return DevReply::Of(ArchiveTree()); });
        client.Server().SetHandler(SF_DA_QueryBar::MSG_CUSTOMER_QUERY,
                                   [](const ParsedRequest&) { return DevReply::Of(FoundCustomers()); });
        // Passes the first parameter on, so the record returned bears the id of the customer asked
        // for.
        client.Server().SetHandler(kBasic, [](const ParsedRequest& r) { return DevReply::Of(BasicRecord(r.params.value(0))); });
    }

    // Opens module 1 and waits for the tree.
    CWnd_SF_DA* Open() {
        // Gives null when the module does not open or is of another class, which is why the tests
        // assert on the result before they go on.
        auto* module = dynamic_cast<CWnd_SF_DA*>(OpenModule(CWnd_SF_DA::kModuleNumber));
        if (!module) return nullptr;
        // The tree is filled by an answer that comes after the window has opened. Waiting for its
        // nodes and then for idle means that a later Mark() starts from a quiet client.
        EXPECT_TRUE(testutil::WaitUntil([&] { return !module->Pane().Tree().Nodes().empty(); }));
        EXPECT_TRUE(client.WaitIdle());
        return module;
    }
    // This accessor and the five below it reach into the open module, so they may be used only
    // after Open() has succeeded.
    CWnd_SF_DA& Archive() { return *dynamic_cast<CWnd_SF_DA*>(Module()); }
    DA_Frame& Work() { return Archive().WorkArea(); }
    SF_DA_QueryBar& Bar() { return Work().QueryBar(); }
    SF_DA_CustList& List() { return Work().CustList(); }
    B& Info() { return Work().InfoContainer(); }
    SF_DA_InfoPage& Views() { return *Info().InfoPage(); }

    // A click on the tree's node as the user makes it; what it caused is not awaited.
    void Choose(int node) { Module()->Pane().Tree().SendSelection(Point{5, 7}, node); }

    // The condition, the text (and 模糊查询), then the find button; the query the server got.
    ParsedRequest Query(int condition, const QString& text, bool fuzzy = false) {
        Bar().ConditionCombo().SetCurSel(condition);
        Bar().GetDlgItemAs<Button>(SF_DA_QueryBar::IDC_FUZZY)->SetCheck(fuzzy ? BST_CHECKED : BST_UNCHECKED);
        Bar().SetDlgItemText(SF_DA_QueryBar::IDC_SEARCH_TEXT, Gbk(text));
        // Marked after the controls are set and just before the click, so the request found below
        // is the one this click sent.
        const int from = Mark();
        Click(Bar(), SF_DA_QueryBar::IDC_FIND);
        auto request = client.Server().WaitForRequest(SF_DA_QueryBar::MSG_CUSTOMER_QUERY, 5000, from);
        EXPECT_TRUE(request.has_value());
        EXPECT_TRUE(client.WaitIdle());
        // Without a request the failed expectation is already recorded, and the caller gets an
        // empty one whose parameters compare as empty.
        return request ? *request->request : ParsedRequest{};
    }
    // Chooses the business area named `name` ("全部" for all).
    void ChooseArea(const QString& name) {
        SkinComboBox& areas = Bar().AreaCombo();
        // Compares the shown names. If none matches, the combo keeps the selection it had.
        for (int i = 0; i < areas.GetCount(); ++i) {
            if (FromGbk(areas.GetLBText(i)) == name) areas.SetCurSel(i);
        }
    }

    static Rect RectIn(const Wnd& parent, const Wnd& child) {
        // Window rectangles are in screen coordinates. Converting them to the parent's client area
        // makes the expected layout independent of where the window stands.
        Rect r = child.GetWindowRect();
        parent.ScreenToClient(&r);
        return r;
    }
    // Press and release come at the same point; where a drag is tested, the installed hook
    // supplies the movement. The last argument is the set of buttons still held, hence none on
    // release.
    static void ClickAt(QWidget* w, int x, int y) {
        testutil::SendMouse(w, QEvent::MouseButtonPress, QPoint(x, y), Qt::LeftButton, Qt::LeftButton);
        testutil::SendMouse(w, QEvent::MouseButtonRelease, QPoint(x, y), Qt::LeftButton, Qt::NoButton);
    }
    static QStringList Row(ListCtrl& list, int row) {
        QStringList cells;
        for (int c = 0; c < list.GetColumnCount(); ++c) cells << list.GetItemTextW(row, c);
        return cells;
    }
};

// The query text of the customer number as the server runs it, with the number and the area.
QByteArray NumberQuery(const char* number, const char* area) {
    return Gbk(QString::fromUtf8(
        " a.u_id,a.u_id 户号,a.u_khh 客户号,  a.u_name 用户姓名,a.u_address 地址,a.u_fullname 用户全称,  a.u_phone 电话,"
        "a.u_handphone 手机,  c.u_mc 发票类型,d.u_mc 状态,e.u_mc 收费方式,  a.u_zbwz 装表位置,f.u_mc 用户性质,a.u_ysrk 用水人口,"
        "  a.u_sfz 身份证,k.u_mc 营业区域,j.u_mc 表册号,m.u_mc 抄表员,  n.u_mc 摧收员  from T_HHXX a, t_fp_kind c,t_status d,"
        "  t_sf_fs e,t_yhxz f,T_YYQY k,t_cb_bc j,t_yg m,t_yg n  where a.u_id = %1 and ((-1 = %2) or (a.u_yyqy = %2)) and "
        "a.u_yyqy = k.u_id  and a.u_fpkind *= c.u_id and a.u_status *= d.u_id  and a.u_sffs *= e.u_id and a.u_yhxz *= f.u_id  "
        "and a.u_cb_bc *= j.u_id  and a.u_cby *= m.u_id and a.u_csy *= n.u_id ")
                   .arg(QString::fromLatin1(number), QString::fromLatin1(area)));
}

}  // namespace

// --- the module window ------------------------------------------------------------------------

TEST_F(CustomerArchiveTest, SwitcherOpensItAndItAsksForTheAreasThenTheTree) {
    // Nothing opens it from the bar: its launcher button stays disabled.
    Wnd* button = client.MainWnd().GetLauncher().GetDlgItem(1006);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->IsWindowEnabled());

    const int from = Mark();
    CWnd_SF_DA* module = Open();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->IsWindowVisible());
    EXPECT_STREQ(module->GetRuntimeClassName(), "CWnd_SF_DA");
    EXPECT_EQ(module->GetTemplateId(), 131);
    EXPECT_EQ(Work().GetTemplateId(), 139);
    EXPECT_EQ(Bar().GetTemplateId(), 140);
    EXPECT_EQ(List().GetTemplateId(), 142);
    EXPECT_EQ(Info().GetTemplateId(), 143);
    EXPECT_EQ(Views().GetTemplateId(), 144);
    EXPECT_EQ(module->PaneWidth(), 180);

    // The areas (code only, kind 2, from the bar), then the tree (code only, kind 1).
    const QList<ParsedRequest> sent = RequestsSince(from);
    // Exactly two: no view asks for anything on opening, as no customer is chosen yet.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].block, RequestBlock::CodeOnly(2, Bar().GetSafeHwnd(), 7034).Bytes());
    EXPECT_EQ(sent[1].block, RequestBlock::CodeOnly(1, module->Pane().Tree().GetSafeHwnd(), 7024).Bytes());
    EXPECT_EQ(module->Pane().Tree().CurrentFunctionId(), kBasic);
    // B already holds the node for the basic information while its customer is -1. The first
    // customer chosen will therefore be shown in that view.
    EXPECT_EQ(Info().Node(), kBasic);
    EXPECT_EQ(Info().Customer(), -1);

    // Everything shows from the start: the bar, the list, B with its views, the tool button.
    for (Wnd* w : std::initializer_list<Wnd*>{&Work(), &Bar(), &List(), &Info(), &Views(), &module->ToolButton()}) {
        EXPECT_TRUE(w->IsWindowVisible());
    }
    EXPECT_EQ(module->GetDlgItem(CWnd_SF_DA::kToolButtonId), &module->ToolButton());
    // The bitmap holds four cells side by side, so one cell is a quarter of its width.
    EXPECT_EQ(module->ToolButton().CellWidth(), SkinLibrary::BitmapSize("IDB_TOOL_MODIFY_BAT").width() / 4);
    // Left, top, right and bottom in dialog units. MapDialogRect turns them into pixels for the
    // window's font, so the check does not depend on the font's size.
    Rect place{22, 27, 22 + 50, 27 + 14};
    module->MapDialogRect(&place);
    EXPECT_EQ(SkinDialog::ChildRect(*module, CWnd_SF_DA::kToolButtonId), place);

    // No module web page: its node only becomes the node the views would show.
    const int before = Mark();
    // The call changes the node and nothing else: no request goes out and no page is opened.
    Navigate(ModuleTable::kWebPageId);
    EXPECT_FALSE(SentSince(before));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(Info().Node(), ModuleTable::kWebPageId);
}

TEST_F(CustomerArchiveTest, EachPartThatCannotBeCreatedSaysWhichAndNothingOpens) {
    ModuleWnd::Register<FailingArchive>(CWnd_SF_DA::Table());
    // Messages come from the inside out. With 4, B reports its page, the frame then reports B as
    // its area 3, and the module reports the frame as its part 2.
    const struct {
        int failing;
        QList<QByteArray> texts;
    } cases[] = {
        {1, {"error: DA_Frame::F_CreateSubWnd() 1", "error: SF_DA::S_CreateSubWnd 2"}},
        {2, {"error: DA_Frame::F_CreateSubWnd() 2", "error: SF_DA::S_CreateSubWnd 2"}},
        {3, {"error: DA_Frame::F_CreateSubWnd() 3", "error: SF_DA::S_CreateSubWnd 2"}},
        {4, {"error: B::F_CreateSubWnd 1", "error: DA_Frame::F_CreateSubWnd() 3", "error: SF_DA::S_CreateSubWnd 2"}},
    };
    for (const auto& c : cases) {
        FailingArchive::failing = c.failing;
        MessageBoxHook boxes;
        // Each round asks for the module again, and the new window reads the current value of
        // `failing`.
        EXPECT_FALSE(client.MainWnd().ShowModule(1)) << c.failing;
        QList<QByteArray> texts;
        for (const auto& box : boxes.Records()) texts << box.text;
        EXPECT_EQ(texts, c.texts) << c.failing;
    }
    // The value is static and would otherwise stay set after this test.
    FailingArchive::failing = 0;

    // The pane: its chat room cannot start.
    ChatSettings::SetFontMaker([](Font&, const LOGFONT& lf) { return lf.lfHeight != 12 ? TRUE : FALSE; });
    MessageBoxHook boxes;
    EXPECT_FALSE(client.MainWnd().ShowModule(1));
    // Put back before the next assertion, because a failed ASSERT leaves the function and the
    // setting would then stay in force.
    ChatSettings::SetFontMaker(nullptr);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Records()[0].text, QByteArray("error: Comm_L::S_CreateSubWnd 2"));
    EXPECT_EQ(boxes.Records()[1].text, QByteArray("error: SF_DA::S_CreateSubWnd 1"));

    // Without its tool button it does not open, and says nothing.
    ModuleWnd::Register<ButtonlessArchive>(ButtonlessArchive::Table());
    {
        MessageBoxHook silent;
        EXPECT_FALSE(client.MainWnd().ShowModule(1));
        EXPECT_EQ(silent.Count(), 0);
    }

    // All parts there: it opens.
    ModuleWnd::Register<CWnd_SF_DA>(CWnd_SF_DA::Table());
    // The registration before this also undoes the two test classes, so the real module is the
    // registered one again.
    EXPECT_TRUE(client.MainWnd().ShowModule(1));
}

TEST_F(CustomerArchiveTest, TheBarIsSixPixelsWideWithoutGripAndClampsBothWays) {
    CWnd_SF_DA* module = Open();
    ASSERT_NE(module, nullptr);
    module->MoveWindow(0, 0, 1000, 700, TRUE);
    const Rect content = module->ContentRect();
    auto pane = [&] { return RectIn(*module, module->Pane()); };
    auto work = [&] { return RectIn(*module, Work()); };
    EXPECT_EQ(pane(), (Rect{content.left, content.top, content.left + 180, content.bottom}));
    // The pane's 180 pixels and the 6 of the bar put the work area's left edge at 186.
    EXPECT_EQ(work(), (Rect{content.left + 186, content.top, content.right, content.bottom}));

    // The bar's edges: grey lines at the pane's right edge and 5 pixels right of it; no grip.
    const QImage shot = module->GetWidget()->grab().toImage();
    const int mid = content.top + content.Height() / 2;
    const int right = pane().right;
    // A rectangle's right edge is exclusive, so `right` is the bar's first pixel and right + 5 its
    // last. Sampling 40 pixels above the middle avoids the place where a grip would be drawn.
    EXPECT_EQ(QColor(shot.pixel(right, mid - 40)), QColor(0xA9, 0xA9, 0xA9));
    EXPECT_EQ(QColor(shot.pixel(right + 5, mid - 40)), QColor(0xA9, 0xA9, 0xA9));
    EXPECT_NE(QColor(shot.pixel(right + 3, mid)), QColor(0x45, 0x45, 0x45));

    // A click in the bar's middle drags like any other (here: no movement), it folds nothing.
    ModuleWnd::SetDragHook([](Point start) { return start; });
    ClickAt(module->GetWidget(), right + 3, mid);
    EXPECT_EQ(pane().Width(), 180);

    // Asks for far more than there is room for, so the result shows the limit and not the
    // distance. With the pane at its widest, the work area begins at the content's right edge and
    // has no width.
    ModuleWnd::SetDragHook([](Point start) { return Point{start.x + 5000, start.y}; });
    ClickAt(module->GetWidget(), pane().right + 2, content.top + 5);
    EXPECT_EQ(pane().right, content.right - 6) << "stops 6 pixels before the work area's right edge";
    EXPECT_EQ(work().left, content.right);
    ModuleWnd::SetDragHook([](Point start) { return Point{start.x - 5000, start.y}; });
    ClickAt(module->GetWidget(), pane().right + 2, content.top + 5);
    // In the other direction the pane shrinks to nothing, but the bar keeps its 6 pixels and can
    // be pulled out again, as the next drag does.
    EXPECT_EQ(pane().Width(), 0);
    EXPECT_EQ(module->PaneWidth(), 0);
    EXPECT_EQ(work().left, content.left + 6);

    // Narrower than pane + 6: the pane takes content - 6.
    ModuleWnd::SetDragHook([](Point start) { return Point{start.x + 300, start.y}; });
    ClickAt(module->GetWidget(), pane().right + 2, content.top + 5);
    EXPECT_EQ(module->PaneWidth(), 300);
    module->MoveWindow(0, 0, 250, 700, TRUE);
    EXPECT_EQ(module->PaneWidth(), module->ContentRect().Width() - 6);
    EXPECT_EQ(work().Width(), 0);
}

// --- the work area --------------------------------------------------------------------------

TEST_F(CustomerArchiveTest, WorkAreaLaysOutBarListAndBAndClampsTheBar) {
    ASSERT_NE(Open(), nullptr);
    Work().MoveWindow(0, 0, 800, 600, TRUE);
    // The query bar starts at 280 by 120 and both gaps are 5 wide, so the list begins at x 285 and
    // B at y 125.
    EXPECT_EQ(RectIn(Work(), Bar()), (Rect{0, 0, 280, 120}));
    EXPECT_EQ(RectIn(Work(), List()), (Rect{285, 0, 800, 120}));
    EXPECT_EQ(RectIn(Work(), Info()), (Rect{0, 125, 800, 600}));

    Work().MoveWindow(0, 0, 100, 100, TRUE);
    // In 100 by 100 each side is cut to 100 - 5 = 95. The list would then begin at 100, which is
    // the right edge, and B at the bottom edge, so neither has any room.
    EXPECT_EQ(RectIn(Work(), Bar()), (Rect{0, 0, 95, 95}));
    EXPECT_EQ(RectIn(Work(), Info()).Height(), 0);
    EXPECT_EQ(RectIn(Work(), List()).Width(), 0);
    // The clamp stays when the area grows again.
    Work().MoveWindow(0, 0, 800, 600, TRUE);
    EXPECT_EQ(RectIn(Work(), Bar()), (Rect{0, 0, 95, 95}));
    EXPECT_EQ(RectIn(Work(), List()), (Rect{100, 0, 800, 95}));
}

TEST_F(CustomerArchiveTest, TheTwoGapsDragWithTheirClamps) {
    ASSERT_NE(Open(), nullptr);
    Work().MoveWindow(0, 0, 800, 600, TRUE);
    QWidget* w = Work().GetWidget();
    auto drag = [&](int dx, int dy, int x, int y) {
        // The distances are captured by value because the hook stays set after the helper has
        // returned.
        RubberBandTracker::SetHook([dx, dy](Point start) { return Point{start.x + dx, start.y + dy}; });
        ClickAt(w, x, y);
    };
    // A press anywhere else (on the list's place) moves nothing.
    drag(100, 100, 600, 50);
    EXPECT_EQ(RectIn(Work(), Bar()), (Rect{0, 0, 280, 120}));
    EXPECT_EQ(RectIn(Work(), Info()), (Rect{0, 125, 800, 600}));

    // The gap right of the bar: the bar's width, the list's left edge.
    drag(60, 0, 282, 50);
    EXPECT_EQ(RectIn(Work(), Bar()), (Rect{0, 0, 340, 120}));
    EXPECT_EQ(RectIn(Work(), List()), (Rect{345, 0, 800, 120}));
    EXPECT_EQ(Work().QueryBarWidth(), 340);
    // Dragged beyond the left edge, the bar stops at width 0 and the gap lies at x 0 to 4. This is
    // why the next press is made at x 2.
    drag(-5000, 0, 342, 50);
    EXPECT_EQ(RectIn(Work(), Bar()).Width(), 0);
    EXPECT_EQ(RectIn(Work(), List()).left, 5);
    drag(5000, 0, 2, 50);
    // At the right the gap must stay inside the area: 800 - 5 = 795.
    EXPECT_EQ(RectIn(Work(), Bar()).right, 795);
    EXPECT_EQ(RectIn(Work(), List()).Width(), 0);

    // The gap above B: B's top, the bottoms of the bar and the list.
    Work().MoveWindow(0, 0, 801, 600, TRUE);
    // The gap covers y 120 to 124. Down by 40, the upper parts end at 160 and B begins at 165.
    drag(0, 40, 400, 122);
    EXPECT_EQ(RectIn(Work(), Info()), (Rect{0, 165, 801, 600}));
    EXPECT_EQ(RectIn(Work(), Bar()).bottom, 160);
    EXPECT_EQ(RectIn(Work(), List()).bottom, 160);
    EXPECT_EQ(Work().QueryBarHeight(), 160);
    drag(0, 5000, 400, 162);
    // B's top stops at the area's bottom edge. The gap then covers y 595 to 599, where the
    // following drag takes hold at 597.
    EXPECT_EQ(RectIn(Work(), Info()).top, 600);
    EXPECT_EQ(RectIn(Work(), Info()).Height(), 0);
    drag(0, -5000, 400, 597);
    // Upwards the bar and the list shrink to height 0, and B begins right under the gap at 5.
    EXPECT_EQ(RectIn(Work(), Info()).top, 5);
    EXPECT_EQ(RectIn(Work(), Bar()).Height(), 0);

}

TEST_F(CustomerArchiveTest, BSizesItsPageToItsWidthAndTheWheelMovesAPagePerEvent) {
    ASSERT_NE(Open(), nullptr);
    Work().MoveWindow(0, 0, 900, 700, TRUE);
    const int view = Info().GetViewRect().Width();
    const Rect page = Views().GetWindowRect();
    EXPECT_EQ(page.Width(), view) << "no minimum width";
    // The page's height follows from its width, 1.2 times and cut to a whole number. A view 800
    // wide would give a page 960 high.
    EXPECT_EQ(page.Height(), int(view * 1.2));
    EXPECT_EQ(Info().VisiblePage(), &Views());

    int maxPos = 0;
    Info().GetScrollRange(SB_VERT, nullptr, &maxPos);
    // With more than 60 to scroll, a third of the range is at least 20 and two steps fit, so the
    // positions below are not distorted by the minimum step.
    ASSERT_GT(maxPos, 60);
    const int step = std::max(20, maxPos / 3);
    auto wheel = [&](int delta) {
        QWidget* w = Info().GetWidget();
        QWheelEvent e(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
        QCoreApplication::processEvents();
    };
    // Only the sign of the delta counts, not its size. With a range of 300 the step is 100 and the
    // positions are 100, 200, 100, 100 and 0: down, down, up, nothing, up.
    const struct {
        int delta;
        int pos;
    } cases[] = {{-120, step}, {-60, std::min(maxPos, 2 * step)}, {120, std::min(maxPos, 2 * step) - step}, {0, std::min(maxPos, 2 * step) - step}, {30, 0}};
    for (const auto& c : cases) {
        wheel(c.delta);
        EXPECT_EQ(Info().GetScrollPos(SB_VERT), c.pos) << c.delta;
        // The page itself moves up by the scroll position, so its top lies that far above B's.
        EXPECT_EQ(Views().GetWindowRect().top - Info().GetWindowRect().top, -c.pos) << c.delta;
    }
}

// --- the query bar ----------------------------------------------------------------------------

TEST_F(CustomerArchiveTest, TheBarStartsWithTheConditionsTheAreasAndItsText) {
    ASSERT_NE(Open(), nullptr);
    SkinComboBox& conditions = Bar().ConditionCombo();
    const QStringList expected{"户号", "客户号", "表主名称", "装表位置", "银行帐号", "托收号", "税号", "供水合同号",
                               "表身号", "联系电话", "手机号码", "小额合同号", "产权人", "表册号", "水量区域"};
    ASSERT_EQ(conditions.GetCount(), 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(FromGbk(conditions.GetLBText(i)), expected[i]);
        // Each condition's stored number is its index. The query tests rely on this when they
        // select a condition by position.
        EXPECT_EQ(int(conditions.GetItemData(i)), i);
    }
    EXPECT_EQ(conditions.GetCurSel(), 0);
    EXPECT_EQ(Bar().GetDlgItemText(SF_DA_QueryBar::IDC_SEARCH_TEXT), QByteArray("1006720"));

    // The data set's areas in the order they came, then 全部 (-1), chosen.
    SkinComboBox& areas = Bar().AreaCombo();
    ASSERT_EQ(areas.GetCount(), 4);
    const QStringList names{"城东营业所", "城西营业所", "开发区营业所", "全部"};
    // The stored ids are what the query text receives. -1 belongs to the entry added at the end
    // and switches the area condition off.
    const int ids[] = {11, 12, 17, -1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(FromGbk(areas.GetLBText(i)), names[i]);
        EXPECT_EQ(int(areas.GetItemData(i)), ids[i]);
    }
    EXPECT_EQ(areas.GetCurSel(), 3);
    EXPECT_TRUE(Bar().FindButton().IsWindowVisible());
}

TEST_F(CustomerArchiveTest, AreaPairsAreReadWholeAfterTheTitles) {
    // A stray id after the last whole pair is no area.
    QByteArray raw = testutil::U32(2);
    for (const QByteArray& c : {QByteArray("id"), Gbk("名称"), QByteArray("5"), Gbk("北区"), QByteArray("6")})
        testutil::PutCell(raw, c);
    client.Server().SetHandler(SF_DA_QueryBar::MSG_AREA_LIST, [raw](const ParsedRequest&) { return DevReply::RawResult(raw); });
    ASSERT_NE(Open(), nullptr);
    SkinComboBox& areas = Bar().AreaCombo();
    // One area from the pair and the added 全部, which is again the one chosen.
    ASSERT_EQ(areas.GetCount(), 2);
    EXPECT_EQ(FromGbk(areas.GetLBText(0)), "北区");
    EXPECT_EQ(int(areas.GetItemData(0)), 5);
    EXPECT_EQ(FromGbk(areas.GetLBText(1)), "全部");
    EXPECT_EQ(areas.GetCurSel(), 1);
}

TEST_F(CustomerArchiveTest, CustomerNumberQueriesTheLeadingIntegerInTheArea) {
    ASSERT_NE(Open(), nullptr);
    // One case byte for byte: the whole block, to the result list.
    ChooseArea("全部");
    // Blanks are skipped and reading stops at the first character that is no digit, so "  12x "
    // asks for 12.
    const ParsedRequest q = Query(0, "  12x ");
    // The query is sent under the list's handle and not the bar's, so its answer goes to the list.
    RequestBlock expected(1, List().GetSafeHwnd(), SF_DA_QueryBar::MSG_CUSTOMER_QUERY);
    expected.AddParam(NumberQuery("12", "-1"));
    EXPECT_EQ(q.block, expected.Bytes());
    // The edit keeps what was typed.
    EXPECT_EQ(Bar().GetDlgItemText(SF_DA_QueryBar::IDC_SEARCH_TEXT), QByteArray("  12x "));

    // Text without a leading number, and empty text, count as 0; a minus sign is kept. The area
    // ids are those stored with the data set's entries.
    const struct {
        const char* text;
        const char* area;
        const char* number;
        const char* areaId;
    } cases[] = {
        {"abc", "全部", "0", "-1"}, {"0", "全部", "0", "-1"}, {"", "城西营业所", "0", "12"}, {"100233", "开发区营业所", "100233", "17"},
        {"-7", "城东营业所", "-7", "11"},
    };
    for (const auto& c : cases) {
        ChooseArea(QString::fromUtf8(c.area));
        EXPECT_EQ(Query(0, QString::fromUtf8(c.text)).params.value(0), NumberQuery(c.number, c.areaId)) << c.text;
    }
    // Nothing chosen counts as every area.
    Bar().AreaCombo().SetCurSel(-1);
    EXPECT_EQ(Query(0, "5").params.value(0), NumberQuery("5", "-1"));
}

TEST_F(CustomerArchiveTest, CustomerCodeIsMatchedExactlyOrContainedWithItsQuotesDoubled) {
    ASSERT_NE(Open(), nullptr);
    ChooseArea("城东营业所");
    // The blanks around the text are dropped before it is quoted, and the inner quote is doubled:
    // " O'Hara " becomes 'O''Hara'.
    const QByteArray exact = Query(1, " O'Hara ", false).params.value(0);
    const QByteArray contains = Query(1, "O'Hara", true).params.value(0);
    // Passing "%1" as the number leaves the placeholder standing, so `with` can replace the whole
    // number condition by the one on the customer code. The rest of the query is the same for
    // both.
    const QByteArray base = NumberQuery("%1", "11");
    auto with = [&](const QByteArray& condition) {
        QByteArray q = base;
        return q.replace("a.u_id = %1", condition);
    };
    EXPECT_EQ(exact, with("a.u_khh = 'O''Hara'"));
    EXPECT_EQ(contains, with("a.u_khh like '%O''Hara%'"));
    // A text that holds placeholders stays text.
    EXPECT_EQ(Query(1, "%d%s", true).params.value(0), with("a.u_khh like '%%d%s%'"));
    // An empty text between the two wildcards gives '%%', which matches a code of any length.
    EXPECT_EQ(Query(1, "", true).params.value(0), with("a.u_khh like '%%'"));
}

TEST_F(CustomerArchiveTest, TheOtherThirteenConditionsSendNothing) {
    ASSERT_NE(Open(), nullptr);
    for (int condition = 2; condition < 15; ++condition) {
        Bar().ConditionCombo().SetCurSel(condition);
        // A text that would find a customer under condition 0 is entered each time, so it is the
        // condition alone that keeps the query from being sent.
        Bar().SetDlgItemText(SF_DA_QueryBar::IDC_SEARCH_TEXT, "100233");
        const int from = Mark();
        Click(Bar(), SF_DA_QueryBar::IDC_FIND);
        EXPECT_FALSE(SentSince(from)) << condition;
    }
}

// --- the result list ----------------------------------------------------------------------------

TEST_F(CustomerArchiveTest, ListStartsReadyThenTheFirstCustomerIsChosenWithoutTheArrow) {
    ASSERT_NE(Open(), nullptr);
    SkinListCtrl& list = List().List();
    // Before the first answer the list has just the narrow arrow column and one column whose title
    // says that it is ready.
    ASSERT_EQ(list.GetColumnCount(), 2);
    LVCOLUMN column;
    column.mask = LVCF_TEXT;
    ASSERT_TRUE(list.GetColumn(1, &column));
    EXPECT_EQ(FromGbk(column.text), "就绪.");
    EXPECT_EQ(list.GetColumnWidth(0), 15);
    EXPECT_EQ(list.GetColumnWidth(1), 100);
    // A COLORREF holds blue in its highest byte, so this is red 0xBE, green 0xE1 and blue 0xFF.
    EXPECT_EQ(list.GetTextBkColor(), COLORREF(0xFFE1BE));

    Query(0, "100233");
    ASSERT_EQ(list.GetItemCount(), 5);
    // The first row is selected and counts as the arrow row, but its arrow cell stays empty; the
    // sign is written only on a click.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(list.GetItemText(0, 0), QByteArray());
    // The arrow column stands where u_id was in the answer, so 用户姓名, the fourth title, is column
    // 3.
    EXPECT_EQ(list.GetItemTextW(0, 3), "张三");
    EXPECT_EQ(List().ArrowRow(), 0);
    EXPECT_EQ(Info().Customer(), 1001);
    // B's node is the default one: the basic information of 1001 is asked for.
    EXPECT_EQ(Views().CurrentList().GetItemCount(), 3);
}

TEST_F(CustomerArchiveTest, AClickMovesTheArrowAndChoosesTheCustomerBesideTheRowsOnlyTheArrowGoes) {
    ASSERT_NE(Open(), nullptr);
    // Room below the rows: the gap above B dragged down.
    Work().MoveWindow(0, 0, 800, 600, TRUE);
    RubberBandTracker::SetHook([](Point start) { return Point{start.x, start.y + 200}; });
    ClickAt(Work().GetWidget(), 400, 122);
    // The list began 120 high and the gap went down by 200. Five rows leave free space in 320
    // pixels, which the click below them needs.
    ASSERT_EQ(RectIn(Work(), List()).Height(), 320);
    Query(0, "1");
    SkinListCtrl& list = List().List();
    ASSERT_EQ(list.GetItemCount(), 5);

    int from = Mark();
    ClickRow(list, 3);
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(list.GetItemText(3, 0), QByteArray(">"));
    EXPECT_EQ(List().ArrowRow(), 3);
    EXPECT_EQ(Info().Customer(), 1004);
    // One click asks once for the current record. Row 3 of the answer is customer 1004.
    ASSERT_EQ(RequestsSince(from, kBasic).size(), 1);
    EXPECT_EQ(RequestsSince(from, kBasic)[0].params, (QList<QByteArray>{"1004"}));

    ClickRow(list, 1);
    ASSERT_TRUE(client.WaitIdle());
    // The arrow is taken from the old row before or as it is set on the new one, so two rows never
    // show it after a click.
    EXPECT_EQ(list.GetItemText(3, 0), QByteArray());
    EXPECT_EQ(list.GetItemText(1, 0), QByteArray(">"));
    EXPECT_EQ(Info().Customer(), 1002);

    from = Mark();
    ClickBelowRows(list);
    // A click on free space clears the arrow from the rows, while the chosen customer and the
    // views stay as they are.
    for (int row = 0; row < list.GetItemCount(); ++row) EXPECT_EQ(list.GetItemText(row, 0), QByteArray()) << row;
    EXPECT_EQ(Info().Customer(), 1002);
    EXPECT_FALSE(SentSince(from));

    // A new answer without rows leaves the chosen customer.
    client.Server().SetHandler(SF_DA_QueryBar::MSG_CUSTOMER_QUERY, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"u_id", "户号"}));
    });
    Query(0, "999");
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(Info().Customer(), 1002);
}

// --- the information views ---------------------------------------------------------------------

TEST_F(CustomerArchiveTest, NodesBeforeACustomerChangeNothingThenTheWaterUseTypesShowAtOnce) {
    ASSERT_NE(Open(), nullptr);
    const int from = Mark();
    // The node is kept, but without a customer nothing is asked and the title still names the
    // basic information.
    Navigate(kWaterUse);
    EXPECT_FALSE(SentSince(from));
    EXPECT_EQ(FromGbk(Views().GetDlgItemText(SF_DA_InfoPage::IDC_TITLE)), "客户信息->基本信息");
    EXPECT_EQ(Views().CurrentList().GetItemCount(), 0);

    const int chosen = Mark();
    Query(0, "1");
    const QList<ParsedRequest> views = RequestsSince(chosen);
    // The customer query itself, then the current record and the history for the node picked
    // earlier.
    ASSERT_EQ(views.size(), 3);
    RequestBlock current(1, Views().GetSafeHwnd(), kWaterUse);
    // The water-use request carries the customer's id twice; its history takes it once.
    current.AddParam("1001").AddParam("1001");
    EXPECT_EQ(views[1].block, current.Bytes());
    RequestBlock history(2, Views().GetSafeHwnd(), kWaterUse + 1);
    history.AddParam("1001");
    EXPECT_EQ(views[2].block, history.Bytes());
    EXPECT_EQ(FromGbk(Views().GetDlgItemText(SF_DA_InfoPage::IDC_TITLE)), "客户信息->用水类型");
    // The data set's water-use type of 1001, as a table.
    ASSERT_EQ(Views().CurrentList().GetItemCount(), 1);
    EXPECT_EQ(Views().CurrentList().GetItemTextW(0, 1), "居民生活用水");
    EXPECT_TRUE(Views().CurrentList().GetExtendedStyle() & LVS_EX_GRIDLINES);
    // In a table view the first column is the narrow one for the current-row mark, as in the
    // result list.
    EXPECT_EQ(Views().CurrentList().GetColumnWidth(0), 15);
}

TEST_F(CustomerArchiveTest, EachNodeAsksForItsCurrentRecordAndItsHistory) {
    client.Server().SetHandler(SF_DA_QueryBar::MSG_CUSTOMER_QUERY, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"u_id", "户号"});
        t.AddRow({"315", "300315"});
        return DevReply::Of(t);
    });
    ASSERT_NE(Open(), nullptr);
    Query(0, "300315");
    ASSERT_EQ(Info().Customer(), 315);
    const HWND views = Views().GetSafeHwnd();
    // `current` holds the parameters of the first request. The second is the same for each node:
    // code plus one, kind 2, and the id once.
    const struct {
        int node;
        const char* title;
        QList<QByteArray> current;
    } cases[] = {
        {kBasic, "客户信息->基本信息", {"315"}},
        {kBank, "客户信息->银行信息", {"315"}},
        {kWaterUse, "客户信息->用水类型", {"315", "315"}},
        {kRelief, "客户信息->水量减免", {"315"}},
    };
    for (const auto& c : cases) {
        const int from = Mark();
        Navigate(c.node);
        const QList<ParsedRequest> sent = RequestsSince(from);
        ASSERT_EQ(sent.size(), 2) << c.node;
        // The handle is the information page's, so both answers come back to the page and not to
        // the tree or to B.
        RequestBlock current(1, views, uint32_t(c.node));
        for (const QByteArray& p : c.current) current.AddParam(p);
        EXPECT_EQ(sent[0].block, current.Bytes()) << c.node;
        RequestBlock history(2, views, uint32_t(c.node + 1));
        history.AddParam("315");
        EXPECT_EQ(sent[1].block, history.Bytes()) << c.node;
        EXPECT_EQ(FromGbk(Views().GetDlgItemText(SF_DA_InfoPage::IDC_TITLE)), QString::fromUtf8(c.title)) << c.node;
    }
    // 立户信息 and any other node only set the node.
    for (int node : {kOpening, 7174, 51124}) {
        const int from = Mark();
        Navigate(node);
        EXPECT_FALSE(SentSince(from)) << node;
        EXPECT_EQ(Info().Node(), node);
    }
}

TEST_F(CustomerArchiveTest, RecordViewsShowPairsAndKeepTheLastIdApartFromTheCurrentRow) {
    // Code 7125 is the history that belongs to the basic information; two rows make the lower list
    // distinguishable from the upper one.
    client.Server().SetHandler(kBasic + 1, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", "修改时间", "修改人"});
        t.AddRow({"1", "2024-01-02", "张明"}).AddRow({"2", "2024-03-04", "王芳"});
        return DevReply::Of(t);
    });
    ASSERT_NE(Open(), nullptr);
    Query(0, "1");
    ClickRow(List().List(), 2);
    ASSERT_TRUE(client.WaitIdle());
    SkinListCtrl& upper = Views().CurrentList();
    // Six cells, two pairs a row: three rows; names with ":", the first column titled " ".
    ASSERT_EQ(upper.GetItemCount(), 3);
    ASSERT_EQ(upper.GetColumnCount(), 4);
    // Captions and values alternate across the four columns, so a row takes two cells of the
    // record.
    EXPECT_EQ(Row(upper, 0), (QStringList{"u_id:", "1003", "户号:", "100233"}));
    EXPECT_EQ(Row(upper, 2), (QStringList{"电话:", "0571-8802233", "用水人口:", "2"}));
    LVCOLUMN first;
    first.mask = LVCF_TEXT;
    ASSERT_TRUE(upper.GetColumn(0, &first));
    EXPECT_EQ(first.text, QByteArray(" "));
    EXPECT_EQ(upper.GetColumnWidth(0), 120);
    EXPECT_FALSE(upper.GetExtendedStyle() & LVS_EX_GRIDLINES);
    EXPECT_FALSE(upper.GetExtendedStyle() & LVS_EX_FULLROWSELECT);
    ASSERT_EQ(Views().HistoryList().GetItemCount(), 2);
    EXPECT_EQ(Views().HistoryList().GetItemTextW(1, 2), "王芳");

    // The record's id is kept apart: no row of the list became current.
    EXPECT_EQ(Views().LastRecordId(), 1003);
    EXPECT_EQ(Views().CurrentRow(), -1);
    // A table view afterwards still has no current row until the user clicks one.
    Navigate(kBank);
    EXPECT_EQ(Views().CurrentRow(), -1);
    ASSERT_EQ(upper.GetItemCount(), 1);
    EXPECT_EQ(upper.GetItemText(0, 0), QByteArray());

    // The current-row mark in a table view; in a record view the names stay.
    ClickRow(upper, 0);
    EXPECT_EQ(Views().CurrentRow(), 0);
    EXPECT_EQ(upper.GetItemText(0, 0), QByteArray(">"));
    Navigate(kBasic);
    // Column 0 holds a caption here, and writing the mark would erase it. The row becomes current
    // without a visible sign.
    ClickRow(upper, 1);
    EXPECT_EQ(Views().CurrentRow(), 1);
    EXPECT_EQ(upper.GetItemTextW(1, 0), "用户姓名:");
}

TEST_F(CustomerArchiveTest, AccountOpeningViewShowsWithItsTitleAndTheButtonsAreInert) {
    client.Server().SetHandler(kOpening, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", "立户日期", "立户人"});
        t.AddRow({"77", "2020-06-15", "李华"});
        return DevReply::Of(t);
    });
    ASSERT_NE(Open(), nullptr);
    Query(0, "1");
    // Navigating here only sets the node, so the view has to be refreshed explicitly to show the
    // record.
    Navigate(kOpening);
    // Shown as an editor's save shows it.
    int from = Mark();
    EXPECT_TRUE(Views().RefreshView());
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{7134, 7135}));
    EXPECT_EQ(FromGbk(Views().GetDlgItemText(SF_DA_InfoPage::IDC_TITLE)), "客户信息->立户信息");
    // Three cells fill row 0 with two pairs and leave 立户人 for the next row.
    EXPECT_EQ(Row(Views().CurrentList(), 0), (QStringList{"id:", "77", "立户日期:", "2020-06-15"}));
    EXPECT_EQ(Views().LastRecordId(), 77);

    // Counted before the clicks; an equal count afterwards shows that none of the buttons opened a
    // window.
    const int windows = QApplication::topLevelWidgets().size();
    MessageBoxHook boxes;
    from = Mark();
    for (int id : {SF_DA_InfoPage::IDC_EDIT, SF_DA_InfoPage::IDC_ADD, SF_DA_InfoPage::IDC_DELETE}) Click(Views(), id);
    EXPECT_FALSE(SentSince(from));
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);

    // A node without a view: nothing sent, nothing changed.
    Navigate(7174);
    from = Mark();
    // The refresh returns false for a node it has no view for, and the title of the last view
    // stays.
    EXPECT_FALSE(Views().RefreshView());
    EXPECT_FALSE(SentSince(from));
    EXPECT_EQ(FromGbk(Views().GetDlgItemText(SF_DA_InfoPage::IDC_TITLE)), "客户信息->立户信息");
}

TEST_F(CustomerArchiveTest, AReplyTakesTheShapeOfTheNodeWhenItArrives) {
    ASSERT_NE(Open(), nullptr);
    Query(0, "1");
    Navigate(kWaterUse);
    ASSERT_TRUE(Views().CurrentList().GetExtendedStyle() & LVS_EX_GRIDLINES);
    // The next water-use answer is held back while the user picks 立户信息.
    std::optional<DevServer::Received> held;
    // Keeps the server silent for this code, so the request stays open until the test answers it
    // by hand.
    client.Server().SetHandler(kWaterUse, [](const ParsedRequest&) { return DevReply::NoReply(); });
    const int from = Mark();
    ClickRow(List().List(), 2);
    held = client.Server().WaitForRequest(kWaterUse, 5000, from);
    ASSERT_TRUE(held.has_value());
    // Uses the tree selection that does not wait, because the held request is still unanswered at
    // this point.
    Choose(kOpening);
    QCoreApplication::processEvents();
    ResultSetBuilder types(QStringList{"id", "用水类型", "比例"});
    types.AddRow({"3", "经营服务用水", "70"});
    // The late answer goes to the same client and request that were held back, so the page takes
    // it as the ordinary reply.
    ASSERT_TRUE(client.Server().SendReply(held->client, *held->request, DevReply::Of(types)));
    ASSERT_TRUE(client.WaitIdle());
    // Shown as a record: pairs, no grid.
    SkinListCtrl& upper = Views().CurrentList();
    // The rows are water-use data, but the node is 立户信息 by now, so they are laid out as caption
    // and value pairs and the first cell, 3, becomes the record id.
    EXPECT_EQ(Row(upper, 0), (QStringList{"id:", "3", "用水类型:", "经营服务用水"}));
    EXPECT_FALSE(upper.GetExtendedStyle() & LVS_EX_GRIDLINES);
    EXPECT_EQ(Views().LastRecordId(), 3);
}

TEST_F(CustomerArchiveTest, MapWithoutACustomerSendsNothingWithOneItOpens) {
    ASSERT_NE(Open(), nullptr);
    int from = Mark();
    // B's customer is still -1 here, so the button has nothing to ask for.
    Click(Views(), SF_DA_InfoPage::IDC_MAP);
    EXPECT_FALSE(SentSince(from));

    client.Server().SetHandler(92024, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"户号", "户名", "x", "y", "a", "k"});
        t.AddRow({"100233", "abc", "120.5", "30.25", "a1", "k1"});
        return DevReply::Of(t);
    });
    Query(0, "1");
    ClickRow(List().List(), 2);
    ASSERT_TRUE(client.WaitIdle());
    from = Mark();
    Click(Views(), SF_DA_InfoPage::IDC_MAP);
    ASSERT_TRUE(client.Server().WaitForRequest(92024, 5000, from).has_value());
    ASSERT_TRUE(client.WaitIdle());
    RequestBlock gps(1, Views().GetSafeHwnd(), 92024);
    gps.AddParam("1003");
    EXPECT_EQ(RequestsSince(from, 92024).value(0).block, gps.Bytes());
    ASSERT_EQ(opened.size(), 1);
    // The coordinates are written with six decimals, so 120.5 becomes 120.500000; the other values
    // are passed on as they came.
    EXPECT_EQ(opened[0], "http://127.0.0.1:8081/xxx/map2.html?hh=100233&n=abc&k=k1&a=a1&x=120.500000&y=30.250000");

    // No coordinates: the message, nothing opened.
    client.Server().SetHandler(92024, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"户号", "户名", "x", "y", "a", "k"});
        t.AddRow({"100233", "abc", "120.5", "0", "a1", "k1"});
        return DevReply::Of(t);
    });
    MessageBoxHook boxes;
    Click(Views(), SF_DA_InfoPage::IDC_MAP);
    ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Last().Text(), "  该户号没有GPS信息!");
    // Still the one page from the first click.
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(CustomerArchiveTest, ViewsLookAndFonts) {
    ASSERT_NE(Open(), nullptr);
    Work().MoveWindow(0, 0, 1100, 800, TRUE);
    Query(0, "1");
    SF_DA_InfoPage& views = Views();
    // Titles in 12-pixel bold, the upper list in 16 pixels.
    for (int id : {SF_DA_InfoPage::IDC_TITLE, SF_DA_InfoPage::IDC_HISTORY_LABEL}) {
        LOGFONT lf;
        ASSERT_NE(views.GetDlgItem(id)->GetFont(), nullptr);
        ASSERT_TRUE(views.GetDlgItem(id)->GetFont()->GetLogFont(&lf));
        EXPECT_EQ(lf.lfHeight, 12);
        EXPECT_EQ(lf.lfWeight, 700);
    }
    LOGFONT lf;
    ASSERT_TRUE(views.CurrentList().GetFont()->GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, 16);
    EXPECT_EQ(views.CurrentList().GetTextColor(), COLORREF(0x161616));
    EXPECT_EQ(views.HistoryList().GetTextBkColor(), COLORREF(0xFFFFFF));

    // Both lists reach the page width less the title's left offset.
    const Rect title = SkinDialog::ChildRect(views, SF_DA_InfoPage::IDC_TITLE);
    for (int id : {SF_DA_InfoPage::IDC_CURRENT_LIST, SF_DA_InfoPage::IDC_HISTORY_LIST}) {
        EXPECT_EQ(SkinDialog::ChildRect(views, id).right, views.GetClientRect().Width() - title.left) << id;
    }
    // The grey box around the upper list for bank records and water-use types only.
    const Rect upper = SkinDialog::ChildRect(views, SF_DA_InfoPage::IDC_CURRENT_LIST);
    // The box is drawn just outside the list, so the pixel left of its edge tells whether it is
    // there. The window is grabbed anew on each call, since the frame changes with the node.
    auto boxed = [&] {
        const QImage shot = views.GetWidget()->grab().toImage();
        return QColor(shot.pixel(upper.left - 1, upper.top + 20)) == QColor(0xA9, 0xA9, 0xA9);
    };
    for (int node : {kBasic, kBank, kWaterUse, kRelief}) {
        Navigate(node);
        // The two table views have the box, the two record views do not.
        EXPECT_EQ(boxed(), node == kBank || node == kWaterUse) << node;
    }
}

TEST_F(CustomerArchiveTest, ScreenshotOfACustomersBasicInformation) {
    // The size is set before the module opens, so the positions checked at the end belong to a
    // known window.
    client.MainWnd().MoveWindow(0, 0, 1280, 860, TRUE);
    ASSERT_NE(Open(), nullptr);
    Query(0, "1");
    ClickRow(List().List(), 2);
    ASSERT_TRUE(client.WaitIdle());
    // Lets pending paint events run, so the picture shows the finished state.
    QApplication::processEvents();
    const QImage shot = client.MainWnd().GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("customer_archive_basic.png")));

    // The customer chosen in the list, with the arrow...
    SkinListCtrl& list = List().List();
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetItemText(2, 0), QByteArray(">"));
    EXPECT_EQ(list.GetItemTextW(2, 3), "李建国");
    // ...and, under the title, the customer's caption/value pairs.
    SF_DA_InfoPage& views = Views();
    EXPECT_TRUE(views.IsWindowVisible());
    EXPECT_EQ(FromGbk(views.GetDlgItemText(SF_DA_InfoPage::IDC_TITLE)), "客户信息->基本信息");
    EXPECT_EQ(Row(views.CurrentList(), 1), (QStringList{"用户姓名:", "李建国", "地址:", "人民路88号"}));
    const Rect title = SkinDialog::ChildRect(views, SF_DA_InfoPage::IDC_TITLE);
    const Rect upper = SkinDialog::ChildRect(views, SF_DA_InfoPage::IDC_CURRENT_LIST);
    EXPECT_LT(title.bottom, upper.top);
    // The list and the views lie inside what the screenshot shows.
    Rect listOnScreen = List().GetWindowRect();
    // The picture is that of the main window, so the rectangles are converted to its client
    // coordinates before they are compared with it.
    client.MainWnd().ScreenToClient(&listOnScreen);
    Rect viewsOnScreen = Info().GetWindowRect();
    client.MainWnd().ScreenToClient(&viewsOnScreen);
    EXPECT_TRUE(shot.rect().contains(QRect(listOnScreen.left, listOnScreen.top, listOnScreen.Width(), listOnScreen.Height())));
    EXPECT_GT(viewsOnScreen.Height(), 300);
    // The bottom edge is exclusive and may equal the picture's height, hence the + 1.
    EXPECT_LT(viewsOnScreen.bottom, shot.height() + 1);
}
