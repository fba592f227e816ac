// The three shared permission pages and their two pop-ups, hosted by a test module's frame
// with the invoice-stock module's request codes and answered by the stand-in server from its
// sample data (devserver/data/replies).
#include "CKORVELDlg.h"
#include "Comm_L.h"
#include "Comm_Tree.h"
#include "DevServer.h"
#include "Gbk.h"
#include "ListView.h"
#include "LoggedInClient.h"
#include "MessageBoxHook.h"
#include "ModuleFrame.h"
#include "ModulePage.h"
#include "ModuleRegistry.h"
#include "ModuleWnd.h"
#include "PermPageKit.h"
#include "Perm_Period.h"
#include "Perm_PeriodAdd.h"
#include "Perm_RoleAssign.h"
#include "Perm_RoleDef.h"
#include "Perm_StaffPick.h"
#include "DateTimeCtrl.h"
#include "ResultSetBuilder.h"
#include "TestUtil.h"
#include "TreeFiller.h"

#include <QCursor>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using testutil::WaitUntil;

// SetUp registers the module under this number, Open shows it by the number and TearDown
// unregisters it. The three must use the same value, or a registration would outlive its test.
constexpr int kModuleNumber = 7;
// The value has two uses: it is the table's tree root, and it is the request code under which
// SetUp has the server answer with FunctionTree.
constexpr uint32_t kTreeRoot = 99024;
constexpr int kPlainA = 99034;
constexpr int kPlainB = 99044;
// These three ids must agree in three places: the page entries of MakeTable, the last column of
// FunctionTree, and the argument of Show that selects the page.
constexpr int kRoleDefId = 12024;
constexpr int kRoleAssignId = 12034;
constexpr int kPeriodId = 12044;

// The invoice-stock module's permission codes.
constexpr uint32_t kRoleList = 12054, kRoleSave = 12064, kPermTree = 12074;
constexpr uint32_t kRoleStaff = 12084, kAddStaff = 12094, kRemoveStaff = 12104, kExtra = 12114, kSaveExtra = 12124;
constexpr uint32_t kPeriods = 12134, kAddPeriod = 12144, kDeletePeriod = 12154;
// Unlike the codes above, three of these must equal fixed constants in PermRequestCodes: kDepts is
// MSG_DEPARTMENT_LIST, kDeptStaff is MSG_DEPARTMENT_STAFF and kPeriodDepts is
// MSG_PERIOD_DEPARTMENT_LIST. The first test compares them, so a change on one side alone fails
// there.
constexpr uint32_t kDepts = 31044, kDeptsStaff = 31124, kDeptStaff = 31114, kPeriodDepts = 31824;

using testutil::FromGbk;
using testutil::Gbk;

const DlgItemTemplate kPlainItems[] = {
    {1000, CtlKind::Static, "测试页面", WS_VISIBLE, 10, 10, 120, 12},
};
const DialogTemplate kPlainTemplate{911, WS_CHILD, "宋体", 9, 0, 0, 400, 300, "", kPlainItems};
const DialogTemplate kWndTemplate{912, WS_CHILD, "宋体", 9, 0, 0, 700, 500, "", {}};
const DialogTemplate kFrameTemplate{913, WS_CHILD | WS_HSCROLL | WS_VSCROLL, "宋体", 9, 0, 0, 500, 400, "", {}};

// A page with no requests of its own in this code. It gives the module something besides the
// permission pages, so that a test can leave a permission page and come back to it.
class PlainPage : public ModulePage {
public:
    PlainPage() : ModulePage(kPlainTemplate) {}
};

// Builds the module's description. The order of the pages matters to the tests: Page<T>(slot)
// counts from zero, while the first argument here counts from one, so the role definition page is
// number 3 but slot 2, the assignment page slot 3 and the period page slot 4.
ModuleTable MakeTable() {
    ModuleTable t;
    t.number = kModuleNumber;
    t.word = "PermTest";
    t.windowClass = "CWnd_PermTest";
    t.frameClass = "PermTest_Frame";
    t.title = "权限测试";
    t.windowTemplate = &kWndTemplate;
    t.frameTemplate = &kFrameTemplate;
    t.treeRoot = kTreeRoot;
    // The default node does not make its page appear by itself: after SetUp the first test still
    // expects the frame to have no visible page, until Show selects a node.
    t.defaultNode = kPlainA;
    t.minPageWidth = 800;
    t.pages = {
        ModuleTable::Page::Of<PlainPage>(1, {kPlainA}),
        ModuleTable::Page::Of<PlainPage>(2, {kPlainB}),
        ModuleTable::Page::RoleDef(3, {kRoleDefId}),
        ModuleTable::Page::RoleAssign(4, {kRoleAssignId}),
        ModuleTable::Page::Period(5, {kPeriodId}),
    };
    t.roleDefCodes = {kRoleList, kRoleSave, kPermTree};
    // The codes go by position, not by name. Counting from zero, index 6 is kDepts and index 9 is
    // kDeptStaff, and the first test reads exactly these two. Inserting or swapping an entry would
    // make the page send one request under the code of another.
    t.roleAssignCodes = {kRemoveStaff, kExtra, kRoleList, kRoleStaff, kSaveExtra, kPermTree, kDepts, kDeptsStaff,
                         kAddStaff, kDeptStaff};
    t.periodCodes = {kPeriods, kAddPeriod, kDeletePeriod, kPermTree, kPeriodDepts};
    return t;
}

const ModuleTable& TestTable() {
    // The table is built on the first call and lives until the program ends, so the reference
    // handed to ModuleWnd::Register stays valid from one test to the next.
    static const ModuleTable table = MakeTable();
    return table;
}

// One heading with function 0 and the three permission pages below it. SetUp waits for exactly
// these four nodes, so a row added here needs the count there changed as well.
ResultSetBuilder FunctionTree() {
    ResultSetBuilder t(QStringList{"节点", "父节点", "层", "名称", "功能"});
    t.AddRow({"1", "-1", "0", "操作权限", "0"});
    t.AddRow({"2", "1", "1", "角色定义", QString::number(kRoleDefId)});
    t.AddRow({"3", "1", "1", "角色分配", QString::number(kRoleAssignId)});
    t.AddRow({"4", "1", "1", "权限周期", QString::number(kPeriodId)});
    return t;
}

// One data row in the shape in which the server reports how a change went. Title and text are read
// as UTF-8; leaving the row out altogether is a separate case, which the tests build by hand.
ResultSetBuilder Outcome(const char* result, const char* title, const char* text) {
    ResultSetBuilder t(QStringList{"结果", "标题", "内容"});
    t.AddRow({result, QString::fromUtf8(title), QString::fromUtf8(text)});
    return t;
}

// --- driving the controls as a user does -------------------------------------------------

void ClickRow(ListCtrl& list, int row, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton) {
    Rect r;
    // An ASSERT in a helper ends the helper and not the test that called it. A row that does not
    // exist is therefore recorded as a failure, but the test goes on without the click having
    // happened.
    ASSERT_TRUE(list.GetSubItemRect(row, 1, LVIR_BOUNDS, r)) << row;
    // The cell's rectangle is in the list's own coordinates, while the click is delivered to the
    // viewport, so the area offset is taken off. The point lies 8 pixels into column 1 and halfway
    // down the row, clear of column 0, which holds the marker on the role definition page.
    const QPoint p = QPoint(r.left + 8, (r.top + r.bottom) / 2) - list.View()->AreaOffset();
    QTest::mouseClick(list.View()->viewport(), button, mods, p);
}

void ClickTreeAt(TreeCtrl& tree, Point pt) {
    Point screen = pt;
    tree.ClientToScreen(&screen);
    // The cursor is put on the same spot before the click, so that a handler asking for the cursor
    // position and one reading the event's own position find the same node.
    QCursor::setPos(screen.x, screen.y);
    QTest::mouseClick(tree.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(pt.x, pt.y));
}

// Searches depth first and returns the first node with the label, or nullptr if there is none.
// Once a node is found the loop condition fails at each level, so the outer calls unwind without
// looking further. With duplicate labels the one earliest in tree order wins.
HTREEITEM FindNode(TreeCtrl& tree, const char* utf8) {
    HTREEITEM found = nullptr;
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM i) {
        for (; i && !found; i = tree.GetNextSiblingItem(i)) {
            if (tree.GetItemTextW(i) == QString::fromUtf8(utf8)) found = i;
            walk(tree.GetChildItem(i));
        }
    };
    walk(tree.GetRootItem());
    return found;
}

// Clicks the node's check box: the first point left of the label that the tree reports as
// the check box.
void ClickCheck(TreeCtrl& tree, HTREEITEM item) {
    ASSERT_NE(item, nullptr);
    // The node is brought into view first, since the rectangle and the click below work in visible
    // coordinates and a node in a collapsed or scrolled-off branch could not be hit.
    tree.EnsureVisible(item);
    Rect r;
    ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
    const int y = (r.top + r.bottom) / 2;
    // The scan runs from the label leftwards, one pixel at a time, so it needs no knowledge of the
    // box's size or of the indentation of the level. Reaching x below 0 means the node showed no
    // check box.
    for (int x = r.left - 1; x >= 0; --x) {
        UINT flags = 0;
        if (tree.HitTest(Point{x, y}, &flags) == item && (flags & TVHT_ONITEMSTATEICON)) {
            // The first hit is the right edge of the box area, so the click goes 4 pixels further
            // in. If the label starts at 60 and x = 57 is the first hit, the click lands at 53.
            ClickTreeAt(tree, Point{x - 4, y});
            return;
        }
    }
    FAIL() << "no check box";
}

void ClickLabel(TreeCtrl& tree, HTREEITEM item) {
    ASSERT_NE(item, nullptr);
    tree.EnsureVisible(item);
    Rect r;
    ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
    // The rectangle covers just the label, so its centre selects the node without touching the
    // check box. The period page lists periods on such a selection.
    ClickTreeAt(tree, Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// The ticked ids in the form in which they are saved: each id between B and E, run together in
// tree order, as in B11544EB11564E. The order is not numeric, as 11744 comes before 11734 in the
// sample tree, and nodes with id 0 are left out.
QByteArray Ticked(TreeCtrl& tree) { return PermPageKit::CollectSet(tree); }

// Sends the command a button click would send, straight to the dialog. SendMessage returns when
// the handler has finished, so if the handler runs a modal dialog, that dialog is already closed
// when Press returns. It also serves ids such as IDOK and IDCANCEL, which stand for Enter and Esc.
void Press(Wnd& dialog, int id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(uint16_t(id), BN_CLICKED), 0); }

// Whether `act` opens a dialog; one that opens is cancelled at once.
bool OpensADialog(const std::function<void()>& act) {
    bool opened = false;
    // The hook lasts until this function returns, so the dialog has to open while `act` runs.
    // Cancelling it inside the hook is what lets a modal call come back; without that a test
    // expecting no dialog would hang instead of failing.
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        opened = true;
        d.EndDialog(IDCANCEL);
    });
    act();
    return opened;
}

// The fixture logs in a fresh client for each test and opens one module in it. A test usually
// takes a Mark, acts through the controls, and then looks for the requests recorded since the
// mark. Handlers replaced on the server belong to that test's client.
class PermPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ModuleWnd::Register(TestTable());
        ASSERT_TRUE(client.Start());
        // The handler has to be in place before Open, because opening the module asks for the
        // function tree.
        client.Server().SetHandler(kTreeRoot, [](const ParsedRequest&) { return DevReply::Of(FunctionTree()); });
        module = Open();
        ASSERT_NE(module, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return module->Pane().Tree().Nodes().size() == 4; }));
        ASSERT_TRUE(client.WaitIdle());
        // Keyboard focus works only in the active window, and the Enter and Esc test sets the
        // focus to a control before it sends the key.
        QApplication::setActiveWindow(client.MainWnd().GetWidget());
    }
    // The registry is shared by the whole process, while the client belongs to one test. Without
    // this the next SetUp would register a number that is still taken.
    void TearDown() override { ModuleRegistry::Unregister(kModuleNumber); }

    // ShowModule reports only success, so the window is looked up in the main window's slots. The
    // first ModuleWnd found is taken, which is enough because the fixture opens a single module. A
    // failure gives nullptr, which SetUp checks.
    ModuleWnd* Open() {
        if (!client.MainWnd().ShowModule(kModuleNumber)) return nullptr;
        for (int i = 0; i < CKORVELDlg::kSlotCount; ++i) {
            if (auto* m = dynamic_cast<ModuleWnd*>(client.MainWnd().GetModuleSlot(i))) return m;
        }
        return nullptr;
    }
    // The pages exist from the moment the module is open, not just once they are shown, so a test
    // can fetch one before Show and watch its first load. A slot holding another type of page
    // gives nullptr.
    template <class T>
    T* Page(int slot) {
        return dynamic_cast<T*>(module->Frame().PageSlot(slot));
    }
    // Shows a page through the function tree, as a click on its node does, and waits until
    // its loading requests are answered.
    void Show(int functionId) {
        module->Pane().Tree().SendSelection(Point{5, 7}, functionId);
        ASSERT_TRUE(client.WaitIdle());
    }
    // The next request with the code from `from` on, and where the record stood.
    std::optional<ParsedRequest> Request(uint32_t code, int from) {
        // Waits up to 5000 ms for a matching record. Passing a Mark as `from` keeps an earlier
        // request with the same code from being taken for the new one. Both a timeout and a record
        // without a parsed request come back as nullopt.
        auto r = client.Server().WaitForRequest(code, 5000, from);
        if (!r || !r->request) return std::nullopt;
        return r->request;
    }
    // Counts what has been recorded up to now and does not wait. To show that nothing was sent, a
    // test first calls WaitIdle and then counts; without the wait, a request still on its way
    // would be missed and the zero would prove nothing.
    int RequestCount(uint32_t code, int from = 0) {
        int n = 0;
        for (const auto& r : client.Server().Records()) {
            if (r.index >= from && r.request && r.request->code == code) ++n;
        }
        return n;
    }
    // The number of records so far is also the index the next record will get, since indices start
    // at zero and the comparison with `from` is inclusive. It must be taken before the action
    // under test, or a quick request would fall before the mark.
    int Mark() { return client.Server().RecordCount(); }

    // The role definition page shown with its `roles` roles listed; nullptr (a failure) if not.
    Perm_RoleDef* ShowRoleDef(int roles = 3) {
        auto* page = Page<Perm_RoleDef>(2);
        if (!page) return Fail<Perm_RoleDef>("no role definition page");
        Show(kRoleDefId);
        // The idle client alone does not show that the answer held what the test needs, so the
        // rows are waited for too. A test that replaces the role list passes its own count, as the
        // one with a single role does.
        if (!WaitUntil([&] { return page->RoleList().GetItemCount() == roles; })) {
            return Fail<Perm_RoleDef>("the roles were not listed");
        }
        return page;
    }
    // The role assignment page shown with its three roles, the role in `roleRow` clicked
    // (none when negative) and its answers in; nullptr (a failure) if not.
    Perm_RoleAssign* ShowRoleAssign(int roleRow = -1) {
        auto* page = Page<Perm_RoleAssign>(3);
        if (!page) return Fail<Perm_RoleAssign>("no role assignment page");
        Show(kRoleAssignId);
        if (!WaitUntil([&] { return page->RoleList().GetItemCount() == 3; })) {
            return Fail<Perm_RoleAssign>("the roles were not listed");
        }
        if (roleRow < 0) return page;
        ClickRow(page->RoleList(), roleRow);
        // One click on a role leads to a request for its employees, so the helper returns only
        // when that answer is in. Otherwise a mark taken by the test could be followed by
        // leftovers from this click.
        if (!client.WaitIdle()) return Fail<Perm_RoleAssign>("the role's answers did not come");
        return page;
    }
    // The period page shown with the node named `node` clicked and its periods in; nullptr (a
    // failure) if not.
    Perm_Period* ShowPeriodsOf(const char* node) {
        auto* page = Page<Perm_Period>(4);
        if (!page) return Fail<Perm_Period>("no period page");
        Show(kPeriodId);
        // Eight nodes are the whole sample tree: a top node with three leaves, and a second group
        // of four. The label can be looked up only when they are there.
        if (!WaitUntil([&] { return page->PermTree().GetCount() == 8u; })) return Fail<Perm_Period>("no tree");
        ClickLabel(page->PermTree(), FindNode(page->PermTree(), node));
        if (!client.WaitIdle()) return Fail<Perm_Period>("the periods did not come");
        return page;
    }
    template <class T>
    static T* Fail(const char* what) {
        // ASSERT macros need a function returning void. ADD_FAILURE records the failure without
        // returning, so the helpers that return a page can report it and hand back nullptr; the
        // caller still has to check for that.
        ADD_FAILURE() << what;
        return nullptr;
    }

    // In the staff chooser: its three departments listed and nothing in flight.
    bool DeptsListed(Perm_StaffPick& pick) {
        // The rows are awaited first and the idle state second, so that nothing of this load is
        // left when the test takes its mark or counts loading entries.
        return WaitUntil([&] { return pick.DeptList().GetItemCount() == 3; }) && client.WaitIdle();
    }
    // In the staff chooser: the department in `row` clicked and its two employees listed.
    bool StaffListed(Perm_StaffPick& pick, int row) {
        ClickRow(pick.DeptList(), row);
        // If two employees of another department are already listed, the count is right before the
        // new answer arrives, and then it is WaitIdle that waits for it. Which employees are
        // listed is not checked here.
        return WaitUntil([&] { return pick.StaffList().GetItemCount() == 2; }) && client.WaitIdle();
    }

    LoggedInClient client;
    // A borrowed pointer to the window in the main window's slot. It is good only while `client`
    // lives and must not be deleted.
    ModuleWnd* module = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The frame hosts the real pages and writes their codes.

TEST_F(PermPagesTest, FrameCreatesThePermissionPagesWithTheirCodes) {
    auto* def = Page<Perm_RoleDef>(2);
    auto* assign = Page<Perm_RoleAssign>(3);
    auto* period = Page<Perm_Period>(4);
    ASSERT_TRUE(def && assign && period);
    // The extra parentheses keep the commas inside the braces from being read as separators of the
    // macro's arguments.
    EXPECT_EQ(def->Codes(), (PermRequestCodes::RoleDef{kRoleList, kRoleSave, kPermTree}));
    // Index 6 and index 9 are the two positions in the assignment page's codes that carry a
    // department request. Comparing them with the fixed constants catches both a wrong value and a
    // shifted list.
    EXPECT_EQ(assign->Codes()[6], PermRequestCodes::MSG_DEPARTMENT_LIST);
    EXPECT_EQ(assign->Codes()[9], PermRequestCodes::MSG_DEPARTMENT_STAFF);
    EXPECT_EQ(period->Codes()[4], PermRequestCodes::MSG_PERIOD_DEPARTMENT_LIST);
    EXPECT_EQ(def->GetTemplateId(), 280);
    EXPECT_EQ(assign->GetTemplateId(), 281);
    EXPECT_EQ(period->GetTemplateId(), 282);
    EXPECT_EQ(FromGbk(def->GetDlgItem(1000)->GetWindowText()), QString::fromUtf8("操作权限->角色定义"));
    EXPECT_EQ(module->Frame().VisiblePage(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Role definition.

TEST_F(PermPagesTest, RoleDefLoadsTreeThenRolesAndClearsTheFields) {
    auto* page = Page<Perm_RoleDef>(2);
    ASSERT_NE(page, nullptr);
    const int from = Mark();
    Show(kRoleDefId);
    EXPECT_EQ(module->Frame().VisiblePage(), page);
    auto tree = Request(kPermTree, from);
    ASSERT_TRUE(tree);
    // The simple form carries the employee number along with the code. The chooser's department
    // request further down uses the code-only form, which has none.
    EXPECT_EQ(tree->form, ParsedRequest::Form::Simple);
    EXPECT_EQ(tree->kind, 1u);
    // The request names the page's window as the receiver of its answer. This is why an answer
    // that comes after its window is gone can be dropped.
    EXPECT_EQ(tree->handle, uint32_t(page->GetSafeHwnd()));
    EXPECT_EQ(tree->employee, 10001);
    auto roles = client.Server().WaitForRequest(kRoleList, 5000, from);
    ASSERT_TRUE(roles);
    // The record index gives the order in which the server received the requests, so a higher
    // index for the role list means that it was asked for after the tree.
    EXPECT_GT(roles->index, client.Server().WaitForRequest(kPermTree, 5000, from)->index) << "roles follow the tree";
    ASSERT_TRUE(WaitUntil([&] { return page->RoleList().GetItemCount() == 3; }));
    EXPECT_EQ(page->PermTree().GetCount(), 8u);
    EXPECT_TRUE(page->GetDlgItemText(1001).isEmpty());
    EXPECT_TRUE(Ticked(page->PermTree()).isEmpty());
    // Each row carries its role id as item data, independent of the row number: the three sample
    // roles are 1, 2 and 5, so row 2 holds 5.
    EXPECT_EQ(page->RoleList().GetItemData(2), 5u);
}

TEST_F(PermPagesTest, RoleClickShowsTheRoleAndMovesTheMarker) {
    auto* page = ShowRoleDef();
    ASSERT_NE(page, nullptr);
    ClickRow(page->RoleList(), 0);
    EXPECT_EQ(page->GetDlgItemText(1001), QByteArray("1"));
    EXPECT_EQ(FromGbk(page->GetDlgItemText(1002)), QString::fromUtf8("收费员"));
    EXPECT_EQ(FromGbk(page->GetDlgItemText(1015)), QString::fromUtf8("柜台收费"));
    EXPECT_EQ(page->GetDlgItemAs<Button>(1022)->GetCheck(), BST_CHECKED);
    // The stored set of the role is replayed on the tree. Ticking from a set does not spread to
    // other nodes: 11554 stands between these two leaves and stays unticked.
    EXPECT_EQ(Ticked(page->PermTree()), QByteArray("B11544EB11564E"));
    // Column 0 holds nothing but the marker of the role being shown. Moving it means clearing the
    // old row as well as writing the new one, which the second click checks.
    EXPECT_EQ(page->RoleList().GetItemText(0, 0), QByteArray("->"));
    EXPECT_TRUE(page->GetWidget()->grab().save(testutil::ArtefactDir() + "/perm-role-def.png"));

    ClickRow(page->RoleList(), 2);
    EXPECT_TRUE(page->RoleList().GetItemText(0, 0).isEmpty()) << "the first role loses the marker";
    EXPECT_EQ(page->RoleList().GetItemText(2, 0), QByteArray("->"));
    EXPECT_EQ(page->GetDlgItemText(1001), QByteArray("5"));
    EXPECT_EQ(page->GetDlgItemAs<Button>(1022)->GetCheck(), BST_UNCHECKED) << "\"无效\" is not valid";
    EXPECT_EQ(Ticked(page->PermTree()), QByteArray("B11724E")) << "the earlier ticks are cleared";
}

TEST_F(PermPagesTest, RoleListWithoutAColumnShowsTheFieldsBeforeIt) {
    // The answer lacks the remark column although it has both the flag and the permission set. The
    // page fills its fields in a fixed order, id, name, remark, validity, set, and stops at the
    // first column it cannot find, so the valid flag and B11544E are never reached.
    client.Server().SetHandler(kRoleList, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", "角色ID", "角色名称", "标志", "信息"});
        t.AddRow({"4", "4", "抄表员", "有效", "B11544E"});
        return DevReply::Of(t);
    });
    auto* page = ShowRoleDef(1);
    ASSERT_NE(page, nullptr);
    ClickRow(page->RoleList(), 0);
    EXPECT_EQ(page->GetDlgItemText(1001), QByteArray("4"));
    EXPECT_EQ(FromGbk(page->GetDlgItemText(1002)), QString::fromUtf8("抄表员"));
    EXPECT_TRUE(page->GetDlgItemText(1015).isEmpty());
    EXPECT_EQ(page->GetDlgItemAs<Button>(1022)->GetCheck(), BST_UNCHECKED) << "stopped at the missing remark";
    EXPECT_TRUE(Ticked(page->PermTree()).isEmpty());
}

TEST_F(PermPagesTest, TickingANodeTicksItsSubtreeOnly) {
    auto* page = ShowRoleDef();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return page->PermTree().GetCount() == 8u; }));
    TreeCtrl& tree = page->PermTree();
    HTREEITEM settings = FindNode(tree, "票据设置");
    ClickCheck(tree, settings);
    EXPECT_TRUE(tree.GetCheck(settings));
    // The four ids are the clicked node 11714, its child 11724 with 11744 below that, and its
    // second child 11734. This is tree order, which is why the numbers do not rise.
    EXPECT_EQ(Ticked(tree), QByteArray("B11714EB11724EB11744EB11734E")) << "the whole subtree, nothing beside it";
    EXPECT_EQ(tree.GetSelectedItem(), settings) << "the clicked node is the caret node";
    ClickCheck(tree, settings);
    EXPECT_TRUE(Ticked(tree).isEmpty());

    // A leaf changes nothing else; a top node whose id is 0 is never part of a set.
    ClickCheck(tree, FindNode(tree, "领票"));
    EXPECT_EQ(Ticked(tree), QByteArray("B11564E"));
    ClickCheck(tree, FindNode(tree, "领票"));
    HTREEITEM top = FindNode(tree, "票据管理");
    ClickCheck(tree, top);
    EXPECT_TRUE(tree.GetCheck(top));
    // The top node is ticked but has id 0, so it adds nothing to the set. Only its three leaves
    // appear; the group with the settings is a tree of its own beside it and is not touched.
    EXPECT_EQ(Ticked(tree), QByteArray("B11544EB11554EB11564E"));
}

TEST_F(PermPagesTest, SaveSendsTheRoleWithItsModeAndTickedSet) {
    auto* page = ShowRoleDef();
    ASSERT_NE(page, nullptr);
    MessageBoxHook boxes;
    // One line of input and outcome. The mode is 1 when the id belongs to a listed role (1, 2 or
    // 5) and 2 when it does not. The id is read like atoi: leading blanks are skipped and reading
    // stops at the first other character, so "2abc" means 2. A result of zero or less sends
    // nothing.
    struct Case {
        const char* roleId;
        const char* mode;  // nullptr: nothing is sent
        const char* sentId;
    };
    const Case cases[] = {
        {"2", "1", "2"}, {"5", "1", "5"}, {"7", "2", "7"}, {" 3", "2", "3"}, {"2abc", "1", "2"},
        {"0", nullptr, nullptr}, {"-2", nullptr, nullptr}, {"", nullptr, nullptr}, {"abc", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Clicking the role again in each round is needed because a successful save reloads the
        // list and clears fields and ticks. The three fields are then overwritten, so only the
        // ticks of role 1 remain from the click.
        ClickRow(page->RoleList(), 0);  // ticks B11544EB11564E
        page->GetDlgItem(1001)->SetWindowText(c.roleId);
        page->GetDlgItem(1002)->SetWindowText(Gbk("新角色"));
        page->GetDlgItem(1015)->SetWindowText("it's");
        const int from = Mark();
        const int shown = boxes.Count();
        Press(*page, 1003);
        if (!c.mode) {
            ASSERT_TRUE(client.WaitIdle());
            EXPECT_EQ(RequestCount(kRoleSave, from), 0) << c.roleId;
            continue;
        }
        auto save = Request(kRoleSave, from);
        ASSERT_TRUE(save) << c.roleId;
        ASSERT_EQ(save->params.size(), 6) << c.roleId;
        EXPECT_EQ(save->params[0], QByteArray(c.sentId));
        // Param counts from one and returns decoded text, while params counts from zero and holds
        // the raw bytes, so Param(2) and params[1] are the same parameter. The enclosing quotes
        // are part of it.
        EXPECT_EQ(save->Param(2), QString::fromUtf8("'新角色'"));
        EXPECT_EQ(save->params[2], QByteArray("'B11544EB11564E'"));
        // A quote inside a text is doubled, so that it does not end the quoted parameter: it's
        // goes out as 'it''s'.
        EXPECT_EQ(save->params[3], QByteArray("'it''s'"));
        EXPECT_EQ(save->params[4], QByteArray("1"));
        EXPECT_EQ(save->params[5], QByteArray(c.mode)) << c.roleId;
        EXPECT_EQ(save->kind, 1u);
        // The answer is shown, then the list comes again and clears the fields.
        ASSERT_TRUE(Request(kRoleList, from));
        ASSERT_TRUE(client.WaitIdle());
        // Exactly one message per save. The count is taken relative to `shown`, because the boxes
        // of the earlier cases stay recorded in the same hook.
        ASSERT_EQ(boxes.Count(), shown + 1);
        EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8("提示"));
        EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  保存成功!"));
        ASSERT_TRUE(WaitUntil([&] { return page->GetDlgItemText(1001).isEmpty(); }));
        EXPECT_TRUE(Ticked(page->PermTree()).isEmpty());
    }
}

TEST_F(PermPagesTest, SaveCutsTheNameAndShowsTheServersRefusal) {
    auto* page = ShowRoleDef();
    ASSERT_NE(page, nullptr);
    MessageBoxHook boxes;
    // 30 two-byte characters: 60 bytes, cut to 48 (24 characters).
    const QString longName = QString(30, QChar(0x6C34));
    page->GetDlgItem(1001)->SetWindowText("9");
    page->GetDlgItem(1002)->SetWindowTextW(longName);
    int from = Mark();
    Press(*page, 1003);
    auto save = Request(kRoleSave, from);
    ASSERT_TRUE(save);
    // 48 bytes of name and the two quotes. The limit counts GBK bytes, not characters, so a name
    // of two-byte characters is cut at 24.
    EXPECT_EQ(save->params[1].size(), 50);
    EXPECT_EQ(save->Param(2), "'" + QString(24, QChar(0x6C34)) + "'");
    EXPECT_EQ(save->params[2], QByteArray("''")) << "nothing ticked: the empty set";
    ASSERT_TRUE(client.WaitIdle());

    // An empty name is refused by the stand-in server; its text is shown as it comes.
    page->GetDlgItem(1002)->SetWindowText("");
    // The id has to be typed again, since the save before reloaded the list and cleared it, and
    // without a positive id nothing would be sent.
    page->GetDlgItem(1001)->SetWindowText("9");
    Press(*page, 1003);
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 2; }));
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  角色名称不能为空!"));

    // An answer without a data row.
    client.Server().SetHandler(kRoleSave, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
    });
    // The client must be idle before the next save: the reload after the previous one clears the
    // fields when it arrives and would wipe the id typed below.
    ASSERT_TRUE(client.WaitIdle());
    page->GetDlgItem(1001)->SetWindowText("9");
    Press(*page, 1003);
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 3; }));
    EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8("提示"));
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  未知错误类型!"));
}

// A tree of `n` leaves under one top node, each with a seven-digit id ("B1000000E" is 9 bytes).
ResultSetBuilder WideTree(int n) {
    ResultSetBuilder t(QStringList{"节点", "父节点", "层", "名称", "权限"});
    t.AddRow({"1", "-1", "0", "全部", "0"});
    for (int i = 0; i < n; ++i) {
        // Node numbers start at 2 because 1 is the top node. Ids start at 1000000, so each stays
        // at seven digits and the set grows by exactly 9 bytes per leaf.
        t.AddRow({QString::number(i + 2), "1", "1", QString("P%1").arg(i), QString::number(1000000 + i)});
    }
    return t;
}

TEST_F(PermPagesTest, APermissionSetBeyondItsFieldIsRefusedNeverCut) {
    auto* page = Page<Perm_RoleDef>(2);
    MessageBoxHook boxes;
    for (int leaves : {555, 556}) {  // 4995 bytes fit the 4998 of the field; 5004 do not
        client.Server().SetHandler(kPermTree, [leaves](const ParsedRequest&) { return DevReply::Of(WideTree(leaves)); });
        // In the second round the page is already on screen, and selecting its node again still
        // has to load the new tree. The count of leaves plus the top node tells the new tree from
        // the old one.
        Show(kRoleDefId);
        ASSERT_TRUE(WaitUntil([&] { return int(page->PermTree().GetCount()) == leaves + 1; })) << leaves;
        ASSERT_TRUE(client.WaitIdle());
        ClickCheck(page->PermTree(), page->PermTree().GetRootItem());
        // The top node's id is 0 and adds nothing, so 555 leaves give 555 * 9 = 4995 bytes and 556
        // give 5004. One tick on the root selects them all.
        ASSERT_EQ(Ticked(page->PermTree()).size(), leaves * 9);
        page->GetDlgItem(1001)->SetWindowText("3");
        page->GetDlgItem(1002)->SetWindowText("big");
        const int from = Mark();
        const int shown = boxes.Count();
        Press(*page, 1003);
        if (leaves == 555) {
            auto save = Request(kRoleSave, from);
            ASSERT_TRUE(save);
            // The two added bytes are the quotes, which do not count towards the limit of the
            // field. The last id, 1000000 + 554, shows that the end of the set was not lost.
            EXPECT_EQ(save->params[2].size(), 4995 + 2) << "sent whole";
            EXPECT_TRUE(save->params[2].endsWith("B1000554E'"));
            ASSERT_TRUE(client.WaitIdle());
        } else {
            ASSERT_TRUE(client.WaitIdle());
            EXPECT_EQ(RequestCount(kRoleSave, from), 0) << "a cut set is never sent";
            ASSERT_EQ(boxes.Count(), shown + 1);
            EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8("提示"));
            EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  选择的权限过多,无法保存!"));
        }
    }
}

TEST_F(PermPagesTest, ABlockBeyondTheRequestLimitIsRefusedWithTheMessage) {
    MessageBoxHook boxes;
    RequestBlock block(1, module->GetSafeHwnd(), kRoleSave);
    // The parameter by itself is as long as the whole block may be, so together with the rest of
    // the block it cannot fit. This tests the limit of the request, apart from the limit of the
    // permission field in the test before.
    block.AddParam(QByteArray(RequestBlock::kMaxSize, 'x'));
    const int from = Mark();
    EXPECT_FALSE(PermPageKit::SendOrRefuse(block));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  选择的权限过多,无法保存!"));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(RequestCount(kRoleSave, from), 0);
}

TEST_F(PermPagesTest, ShowingTheRoleDefPageAgainClearsAndReloads) {
    auto* page = ShowRoleDef();
    ASSERT_NE(page, nullptr);
    ClickRow(page->RoleList(), 1);
    ASSERT_FALSE(page->GetDlgItemText(1001).isEmpty());
    // Leaving for the plain page hides the role definition page, so the second Show is a real
    // return to it and must start both requests afresh.
    Show(kPlainB);
    const int from = Mark();
    Show(kRoleDefId);
    ASSERT_TRUE(Request(kPermTree, from));
    ASSERT_TRUE(Request(kRoleList, from));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_TRUE(page->GetDlgItemText(1001).isEmpty());
    EXPECT_TRUE(page->GetDlgItemText(1002).isEmpty());
    EXPECT_TRUE(Ticked(page->PermTree()).isEmpty());
}

TEST_F(PermPagesTest, ColumnClicksSortAndAlternate) {
    auto* page = ShowRoleDef();
    ASSERT_NE(page, nullptr);
    // The header click is built by hand as the notification the list would send. The same
    // structure is sent twice, so the page itself has to remember the direction between the two
    // messages.
    NMLISTVIEW click;
    click.hdr.code = LVN_COLUMNCLICK;
    click.hdr.idFrom = Perm_RoleDef::kListId;
    click.iSubItem = 1;
    click.hdr.hwndFrom = page->RoleList().GetSafeHwnd();
    page->SendMessage(WM_NOTIFY, Perm_RoleDef::kListId, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(page->RoleList().GetItemText(0, 1), QByteArray("1")) << "first click ascending";
    page->SendMessage(WM_NOTIFY, Perm_RoleDef::kListId, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(page->RoleList().GetItemText(0, 1), QByteArray("5"));
}

// ---------------------------------------------------------------------------------------------
// Role assignment.

TEST_F(PermPagesTest, RoleAssignLoadsRolesStaffAndExtraPermissions) {
    auto* page = Page<Perm_RoleAssign>(3);
    ASSERT_NE(page, nullptr);
    const int from = Mark();
    Show(kRoleAssignId);
    ASSERT_TRUE(Request(kPermTree, from));
    ASSERT_TRUE(Request(kRoleList, from));
    ASSERT_TRUE(WaitUntil([&] { return page->RoleList().GetItemCount() == 3; }));
    EXPECT_EQ(page->RoleTree().GetCount(), 8u);
    EXPECT_EQ(page->ExtraTree().GetCount(), 8u);

    // The role's ticks come from the row already loaded and can be checked right after the click.
    // The employees need a request, hence the mark before the click and the wait after it.
    int mark = Mark();
    ClickRow(page->RoleList(), 0);
    EXPECT_EQ(Ticked(page->RoleTree()), QByteArray("B11544EB11564E"));
    auto staff = Request(kRoleStaff, mark);
    ASSERT_TRUE(staff);
    EXPECT_EQ(staff->params, QList<QByteArray>{"1"});
    ASSERT_TRUE(WaitUntil([&] { return page->StaffList().GetItemCount() == 2; }));
    ASSERT_TRUE(client.WaitIdle());

    mark = Mark();
    ClickRow(page->StaffList(), 0);
    auto extra = Request(kExtra, mark);
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->params, QList<QByteArray>{"10001"});
    // The extra permissions arrive with the answer to kExtra, so the test waits for the ticks
    // themselves. They show in the second tree and leave the role tree alone.
    ASSERT_TRUE(WaitUntil([&] { return Ticked(page->ExtraTree()) == "B11744EB11734E"; }))
        << Ticked(page->ExtraTree()).constData();
    ASSERT_TRUE(client.WaitIdle());

    // An employee without extra permissions unticks the tree; a right click works as a click.
    mark = Mark();
    ClickRow(page->StaffList(), 1, {}, Qt::RightButton);
    ASSERT_TRUE(Request(kExtra, mark));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_TRUE(Ticked(page->ExtraTree()).isEmpty());

    // Ticks in the role tree are never saved here; the second role shows its own.
    ClickRow(page->RoleList(), 1, {}, Qt::RightButton);
    // Seven ids of 7 bytes each, as in B11544E: this role has all nodes of the tree except the top
    // one, whose id is 0.
    EXPECT_EQ(Ticked(page->RoleTree()).size(), 7 * 7);
    ASSERT_TRUE(WaitUntil([&] { return page->StaffList().GetItemCount() == 1; }));
}

TEST_F(PermPagesTest, SaveAndRemoveSendTheirParametersAndRefreshTheRole) {
    auto* page = ShowRoleAssign();
    ASSERT_NE(page, nullptr);
    MessageBoxHook boxes;

    // Nothing chosen: "删除" and "保存" send nothing.
    int mark = Mark();
    Press(*page, 1004);
    Press(*page, 1005);
    ASSERT_TRUE(client.WaitIdle());
    // Both buttons are checked with one sum, which is zero only if neither request was sent.
    EXPECT_EQ(RequestCount(kRemoveStaff, mark) + RequestCount(kSaveExtra, mark), 0);

    ClickRow(page->RoleList(), 0);
    ASSERT_TRUE(WaitUntil([&] { return page->StaffList().GetItemCount() == 2; }));
    ASSERT_TRUE(client.WaitIdle());
    ClickRow(page->StaffList(), 1);  // 王芳, no extra permissions
    ASSERT_TRUE(client.WaitIdle());
    // Ticking this node takes its child along, just as on the role definition page, so the set to
    // be saved has two ids.
    ClickCheck(page->ExtraTree(), FindNode(page->ExtraTree(), "票据类型"));
    EXPECT_EQ(Ticked(page->ExtraTree()), QByteArray("B11724EB11744E"));

    mark = Mark();
    Press(*page, 1005);
    auto save = Request(kSaveExtra, mark);
    ASSERT_TRUE(save);
    // In order: the employee, the ticked set in quotes, the operator who is logged in, an empty
    // text and "1". The employee comes from the selected row, not from the role.
    EXPECT_EQ(save->params,
              (QList<QByteArray>{"10003", "'B11724EB11744E'", "10001", "''", "1"}));
    ASSERT_TRUE(Request(kRoleStaff, mark)) << "the answer refreshes the role";
    ASSERT_TRUE(client.WaitIdle());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  保存成功!"));

    // Removing: employee, role, operator, '' and "2"; then the role comes again with its ticks.
    ClickRow(page->StaffList(), 0);
    ASSERT_TRUE(client.WaitIdle());
    // The ticks are taken away by hand so that the later check means something: they can only be
    // back if the answer made the page show the role again.
    PermPageKit::UntickAll(page->RoleTree());
    mark = Mark();
    Press(*page, 1004);
    auto remove = Request(kRemoveStaff, mark);
    ASSERT_TRUE(remove);
    // Adding and removing an employee have the same layout of employee, role, operator and empty
    // text. They differ in the request code and in the last parameter, "1" for adding and "2" for
    // removing.
    EXPECT_EQ(remove->params, (QList<QByteArray>{"10001", "1", "10001", "''", "2"}));
    ASSERT_TRUE(Request(kRoleStaff, mark));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  删除成功!"));
    EXPECT_EQ(Ticked(page->RoleTree()), QByteArray("B11544EB11564E"));
    EXPECT_EQ(page->StaffList().GetItemCount(), 2);
}

// Runs "增加" of the role assignment page with `drive` answering the chooser.
int RunStaffPick(Perm_RoleAssign& page, const std::function<void(Perm_StaffPick&)>& drive, bool* opened = nullptr) {
    // The result stays -1 when no chooser opened or when it was already gone after `drive`. That
    // keeps those cases apart from IDOK and IDCANCEL.
    int result = -1;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        auto* pick = dynamic_cast<Perm_StaffPick*>(&d);
        // `opened` is written only when some dialog opens, so the caller has to set it to false
        // beforehand.
        if (opened) *opened = pick != nullptr;
        if (!pick) return;
        drive(*pick);
        // The result is read inside the hook, while the dialog object is still there; after Press
        // returns it can no longer be asked.
        if (pick->IsCreated()) result = pick->GetResult();
    });
    Press(page, 1003);
    return result;
}

TEST_F(PermPagesTest, StaffPickNeedsASelectedRole) {
    auto* page = ShowRoleAssign();
    ASSERT_NE(page, nullptr);
    bool opened = false;
    // The callback cancels the chooser although none is expected, so that one opened by mistake
    // makes the test fail instead of blocking it.
    RunStaffPick(*page, [](Perm_StaffPick& p) { p.EndDialog(IDCANCEL); }, &opened);
    EXPECT_FALSE(opened);

    // Without a "角色名称" column "增加" does nothing either.
    client.Server().SetHandler(kRoleList, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", "角色ID"});
        t.AddRow({"1", "1"});
        return DevReply::Of(t);
    });
    Show(kRoleAssignId);
    ASSERT_TRUE(WaitUntil([&] { return page->RoleList().GetItemCount() == 1; }));
    ClickRow(page->RoleList(), 0);
    ASSERT_TRUE(client.WaitIdle());
    RunStaffPick(*page, [](Perm_StaffPick& p) { p.EndDialog(IDCANCEL); }, &opened);
    EXPECT_FALSE(opened);
}

TEST_F(PermPagesTest, StaffPickFillsTheChosenListFromDepartmentsAndStaff) {
    auto* page = ShowRoleAssign(1);
    ASSERT_NE(page, nullptr);
    // The mark has to be set before the button is pressed, since the chooser asks for its
    // departments as soon as it opens, before `drive` can run.
    int mark = Mark();
    bool opened = false;
    QString title;
    const int result = RunStaffPick(*page, [&](Perm_StaffPick& pick) {
        EXPECT_EQ(pick.GetTemplateId(), 283);
        EXPECT_TRUE(client.MainWnd().GetModalFlag()) << "held while the chooser runs";
        // The role comes from the clicked row 1, whose id is 2. A chooser that took the row number
        // for the id would show 1 here.
        EXPECT_EQ(pick.m_roleId, 2);
        title = FromGbk(pick.m_roleName);
        auto depts = Request(kDepts, mark);
        ASSERT_TRUE(depts);
        EXPECT_EQ(depts->form, ParsedRequest::Form::CodeOnly) << "no employee number";
        EXPECT_EQ(depts->kind, 2u);
        EXPECT_EQ(depts->handle, uint32_t(pick.GetSafeHwnd()));
        ASSERT_TRUE(DeptsListed(pick));
        EXPECT_EQ(pick.ChosenList().GetColumnCount(), 3);

        // Two departments: one request each, the second after the first reply; the first
        // reply's columns replace the chosen list's.
        ClickRow(pick.DeptList(), 0);
        ASSERT_TRUE(client.WaitIdle());
        ClickRow(pick.DeptList(), 1, Qt::ControlModifier);
        ASSERT_TRUE(client.WaitIdle());
        EXPECT_EQ(pick.DeptList().GetSelectedCount(), 2u);
        mark = Mark();
        Press(pick, 1006);
        auto first = Request(kDeptsStaff, mark);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->params, QList<QByteArray>{"1"});
        // Both departments are selected but are asked for one at a time. Together they bring 2 + 2
        // employees, and row 3 is the last employee of the second department.
        ASSERT_TRUE(WaitUntil([&] { return RequestCount(kDeptsStaff, mark) == 2; }));
        ASSERT_TRUE(client.WaitIdle());
        EXPECT_EQ(pick.ChosenList().GetItemCount(), 4);
        EXPECT_EQ(pick.ChosenList().GetColumnCount(), 4) << "the server's columns";
        EXPECT_EQ(pick.ChosenList().GetItemData(3), 10004u);

        // Staff of one department, then ">>" of the selected staff: the same one twice too.
        mark = Mark();
        // A click without Ctrl leaves just this department selected and lists its staff through
        // kDeptStaff, a different request from the one that fills the chosen list directly.
        ClickRow(pick.DeptList(), 0);
        auto one = Request(kDeptStaff, mark);
        ASSERT_TRUE(one);
        EXPECT_EQ(one->params, QList<QByteArray>{"1"});
        EXPECT_EQ(one->kind, 2u);
        ASSERT_TRUE(WaitUntil([&] { return pick.StaffList().GetItemCount() == 2; }));
        ASSERT_TRUE(client.WaitIdle());
        ClickRow(pick.StaffList(), 1);
        Press(pick, 1008);
        Press(pick, 1008);
        // The four rows from the departments plus the same employee twice. Duplicates are kept,
        // and each addition goes to the end, so row 5 is the second copy.
        ASSERT_EQ(pick.ChosenList().GetItemCount(), 6);
        EXPECT_EQ(pick.ChosenList().GetItemData(5), 10002u);
        EXPECT_EQ(FromGbk(pick.ChosenList().GetItemText(5, 1)), QString::fromUtf8("李华"));
        EXPECT_EQ(pick.ChosenList().GetItemText(5, 2), QByteArray("13800000002"));

        // "<<" removes the selected rows.
        ClickRow(pick.ChosenList(), 0);
        ClickRow(pick.ChosenList(), 5, Qt::ControlModifier);
        Press(pick, 1007);
        EXPECT_EQ(pick.ChosenList().GetItemCount(), 4);
        EXPECT_TRUE(pick.GetWidget()->grab().save(testutil::ArtefactDir() + "/perm-staff-pick.png"));
        pick.EndDialog(IDCANCEL);
    }, &opened);
    EXPECT_TRUE(opened);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(title, QString::fromUtf8("票据管理员"));
}

TEST_F(PermPagesTest, StaffPickAddsOneEmployeeAfterTheOther) {
    auto* page = ShowRoleAssign(0);
    ASSERT_NE(page, nullptr);
    std::vector<ParsedRequest> held;
    client.Server().SetHandler(kAddStaff, [&](const ParsedRequest& r) {
        held.push_back(r);
        // The request is kept and no answer is given, so the test decides when each one arrives
        // and can look at the chooser in between.
        return DevReply::NoReply();
    });
    int afterPick = 0;
    const int result = RunStaffPick(*page, [&](Perm_StaffPick& pick) {
        ASSERT_TRUE(DeptsListed(pick));
        ASSERT_TRUE(StaffListed(pick, 0));
        ClickRow(pick.StaffList(), 0);
        ClickRow(pick.StaffList(), 1, Qt::ControlModifier);
        Press(pick, 1008);
        ClickRow(pick.StaffList(), 0);
        Press(pick, 1008);  // 张明 chosen twice
        ASSERT_EQ(pick.ChosenList().GetItemCount(), 3);
        Press(pick, 1003);
        for (int i = 0; i < 3; ++i) {
            // The size must be exactly i + 1. If the chooser sent its requests all at once, the
            // count would run past this value and the wait would fail.
            ASSERT_TRUE(WaitUntil([&] { return int(held.size()) == i + 1; })) << i;
            // One request in flight: the next add is built only from this one's answer.
            EXPECT_EQ(client.MainWnd().GetStatusBar().LoadingCount(), 1) << i;
            EXPECT_EQ(pick.GetResult(), IDCANCEL) << "still running";
            ASSERT_TRUE(client.Server().SendReply(client.ClientId(), held.back(),
                                                  DevReply::Of(Outcome("1", "提示", "  增加成功!"))));
        }
        ASSERT_TRUE(WaitUntil([&] { return pick.GetResult() == IDOK; }));
        // The mark is taken while the chooser is still open, so the request for the role's
        // employees that follows its closing falls after it.
        afterPick = Mark();
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(held.size(), 3u);
    // The employee chosen twice is also sent twice, in the order of the chosen list; nothing is
    // merged before sending.
    const char* ids[] = {"10001", "10002", "10001"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(held[size_t(i)].params, (QList<QByteArray>{ids[i], "1", "10001", "''", "1"})) << i;
        EXPECT_EQ(held[size_t(i)].kind, 2u);
    }
    // The page refreshes the role's employees whatever the dialog returned.
    ASSERT_TRUE(Request(kRoleStaff, afterPick));
    ASSERT_TRUE(client.WaitIdle());
}

TEST_F(PermPagesTest, StaffPickStopsAtARefusalAndAtAnAnswerWithoutRow) {
    auto* page = ShowRoleAssign(0);
    ASSERT_NE(page, nullptr);
    MessageBoxHook boxes;
    // 10003 passes, 10004 is refused by the sample data, 10001 is never sent.
    int mark = Mark();
    int result = RunStaffPick(*page, [&](Perm_StaffPick& pick) {
        ASSERT_TRUE(DeptsListed(pick));
        ASSERT_TRUE(StaffListed(pick, 1));
        ClickRow(pick.StaffList(), 0);
        ClickRow(pick.StaffList(), 1, Qt::ControlModifier);
        Press(pick, 1008);
        ClickRow(pick.DeptList(), 0);
        // The previous department also has two employees, so the count alone would be true at
        // once. The id in row 0 shows that the new department has replaced the old one.
        ASSERT_TRUE(WaitUntil([&] { return pick.StaffList().GetItemCount() == 2 &&
                                           pick.StaffList().GetItemData(0) == 10001u; }));
        ASSERT_TRUE(client.WaitIdle());
        ClickRow(pick.StaffList(), 0);
        Press(pick, 1008);
        ASSERT_EQ(pick.ChosenList().GetItemCount(), 3);
        Press(pick, 1003);
        // A refusal ends the run but still closes the chooser with IDOK, since earlier employees
        // may have been added. An answer without a data row is treated differently: the second
        // half expects the chooser to stay open.
        ASSERT_TRUE(WaitUntil([&] { return !pick.IsCreated() || pick.GetResult() == IDOK; }));
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(RequestCount(kAddStaff, mark), 2);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  该员工已离职,不能加入角色!"));

    // An answer without a data row: the message, and the dialog stays open.
    client.Server().SetHandler(kAddStaff, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
    });
    bool stillOpen = false;
    result = RunStaffPick(*page, [&](Perm_StaffPick& pick) {
        ASSERT_TRUE(DeptsListed(pick));
        ASSERT_TRUE(StaffListed(pick, 0));
        ClickRow(pick.StaffList(), 0);
        Press(pick, 1008);
        Press(pick, 1003);
        ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 2; }));
        ASSERT_TRUE(client.WaitIdle());
        // This has to be read before EndDialog, which would make the answer meaningless.
        stillOpen = pick.IsCreated();
        pick.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  未知错误类型!"));
}

TEST_F(PermPagesTest, StaffPickWithNothingChosenCancelsAndTheRoleRefreshes) {
    auto* page = ShowRoleAssign(0);
    ASSERT_NE(page, nullptr);
    int mark = 0;
    // With an empty chosen list even the confirming ids 1003 and IDOK end in IDCANCEL, so all five
    // ways out must look the same to the page: no add request, and the role's employees loaded
    // again.
    for (int how : {1003, int(IDOK), 1004, 1005, int(IDCANCEL)}) {
        const int result = RunStaffPick(*page, [&](Perm_StaffPick& pick) {
            ASSERT_TRUE(DeptsListed(pick));
            mark = Mark();
            Press(pick, how);
        });
        EXPECT_EQ(result, IDCANCEL) << how;
        auto staff = Request(kRoleStaff, mark);
        ASSERT_TRUE(staff) << how;
        EXPECT_EQ(staff->params, QList<QByteArray>{"1"});
        EXPECT_EQ(RequestCount(kAddStaff, mark), 0);
        ASSERT_TRUE(client.WaitIdle());
        EXPECT_FALSE(client.MainWnd().GetModalFlag()) << "the flag is cleared after the chooser";
    }
}

TEST_F(PermPagesTest, AReplyForAClosedChooserIsDropped) {
    auto* page = ShowRoleAssign(0);
    ASSERT_NE(page, nullptr);
    std::optional<ParsedRequest> held;
    client.Server().SetHandler(kDepts, [&](const ParsedRequest& r) {
        held = r;
        return DevReply::NoReply();
    });
    HWND pickHandle = 0;
    RunStaffPick(*page, [&](Perm_StaffPick& pick) {
        // The handle is noted while the chooser exists, to check afterwards that this very window
        // is gone. The dialog is closed only after its request has reached the server, otherwise
        // there would be nothing to answer late.
        pickHandle = pick.GetSafeHwnd();
        ASSERT_TRUE(WaitUntil([&] { return held.has_value(); }));
        pick.EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(held);
    ASSERT_NE(pickHandle, HWND(0));
    EXPECT_FALSE(IsWindow(pickHandle));
    // The late answer is addressed to a window that no longer exists. The client must still count
    // it as received, or the loading display would never go idle, and must not pass it to the page
    // behind.
    ASSERT_TRUE(client.Server().SendReply(client.ClientId(), *held, DevReply::Of(ResultSetBuilder(QStringList{"id", "部门"}))));
    ASSERT_TRUE(client.WaitIdle()) << "the reply still pops its loading entry";
    EXPECT_TRUE(page->IsCreated());
    EXPECT_EQ(page->RoleList().GetItemCount(), 3);
}

// ---------------------------------------------------------------------------------------------
// Permission periods.

TEST_F(PermPagesTest, PeriodTreeClickShowsThePathAndListsThePeriods) {
    auto* page = Page<Perm_Period>(4);
    ASSERT_NE(page, nullptr);
    int mark = Mark();
    Show(kPeriodId);
    ASSERT_TRUE(Request(kPermTree, mark));
    ASSERT_TRUE(WaitUntil([&] { return page->PermTree().GetCount() == 8u; }));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(RequestCount(kPeriods, mark), 0) << "the tree alone lists nothing";
    EXPECT_EQ(page->PermTree().GetSelectedItem(), nullptr);

    // No node: "增加" and "删除" do nothing.
    EXPECT_FALSE(OpensADialog([&] {
        Press(*page, 1003);
        Press(*page, 1004);
    }));

    mark = Mark();
    ClickLabel(page->PermTree(), FindNode(page->PermTree(), "购票"));
    // The path is made of the names from the top node down to the clicked one, each followed by a
    // backslash, so a top node has a path of one name with its own backslash.
    EXPECT_EQ(FromGbk(page->GetDlgItemText(1001)), QString::fromUtf8("票据管理\\购票\\"));
    auto periods = Request(kPeriods, mark);
    ASSERT_TRUE(periods);
    EXPECT_EQ(periods->params, QList<QByteArray>{"11544"});
    EXPECT_EQ(periods->kind, 1u);
    ASSERT_TRUE(WaitUntil([&] { return page->PeriodList().GetItemCount() == 2; }));
    ASSERT_TRUE(client.WaitIdle());

    // A node of id 0 lists its periods (none); the earlier rows go.
    mark = Mark();
    // Id 0 counts as a node to ask about, unlike in a permission set, where it is left out. Only a
    // negative id is held back, as the next test shows.
    ClickLabel(page->PermTree(), FindNode(page->PermTree(), "票据管理"));
    auto top = Request(kPeriods, mark);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->params, QList<QByteArray>{"0"});
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(page->PeriodList().GetItemCount(), 0);
    EXPECT_EQ(FromGbk(page->GetDlgItemText(1001)), QString::fromUtf8("票据管理\\"));
}

TEST_F(PermPagesTest, PeriodNodeWithANegativeIdListsNothingAndAddsNothing) {
    client.Server().SetHandler(kPermTree, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"节点", "父节点", "层", "名称", "权限"});
        t.AddRow({"1", "-1", "0", "禁用", "-3"});
        return DevReply::Of(t);
    });
    auto* page = Page<Perm_Period>(4);
    Show(kPeriodId);
    ASSERT_TRUE(WaitUntil([&] { return page->PermTree().GetCount() == 1u; }));
    const int mark = Mark();
    ClickLabel(page->PermTree(), page->PermTree().GetRootItem());
    const bool opened = OpensADialog([&] { Press(*page, 1003); });
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_FALSE(opened);
    EXPECT_EQ(RequestCount(kPeriods, mark), 0);
    // The path is shown even for a node whose id is negative. The refusal concerns the request and
    // the dialog, not the display.
    EXPECT_EQ(FromGbk(page->GetDlgItemText(1001)), QString::fromUtf8("禁用\\"));
}

// Opens "增加" on the period page for the node "购票" and lets `drive` work the dialog.
int RunPeriodAdd(Perm_Period& page, const std::function<void(Perm_PeriodAdd&)>& drive) {
    // The dialog works for whichever node was clicked before, so the caller chooses the permission
    // through ShowPeriodsOf. The result stays -1 if no period dialog opens.
    int result = -1;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        auto* add = dynamic_cast<Perm_PeriodAdd*>(&d);
        if (!add) return;
        drive(*add);
        result = add->GetResult();
    });
    Press(page, 1003);
    return result;
}

TEST_F(PermPagesTest, PeriodAddUnchangedSendsTheFullRangesAndTheTimes) {
    auto* page = ShowPeriodsOf("购票");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return page->PeriodList().GetItemCount() == 2; }));
    MessageBoxHook boxes;
    int mark = Mark();
    int comboItems = -1;
    bool deptHidden = false, deptDisabled = false;
    const int result = RunPeriodAdd(*page, [&](Perm_PeriodAdd& add) {
        EXPECT_EQ(add.GetTemplateId(), 284);
        auto depts = Request(kPeriodDepts, mark);
        ASSERT_TRUE(depts);
        EXPECT_EQ(depts->kind, 2u);
        EXPECT_EQ(depts->form, ParsedRequest::Form::Simple);
        ASSERT_TRUE(WaitUntil([&] { return add.DeptCombo().GetCount() == 3; }));
        ASSERT_TRUE(client.WaitIdle());
        EXPECT_TRUE(client.MainWnd().GetModalFlag()) << "held while the dialog runs";
        // A second department list changes nothing once the combo has items.
        ResultSetBuilder other(QStringList{"id", "部门"});
        other.AddRow({"9", "其他"});
        // The same request is answered a second time, with a different department. The combo has
        // to keep its three items, so the one in the second answer must not be added.
        ASSERT_TRUE(client.Server().SendReply(client.ClientId(), *depts, DevReply::Of(other)));
        ASSERT_TRUE(client.WaitIdle());
        comboItems = add.DeptCombo().GetCount();
        EXPECT_EQ(add.DeptCombo().GetCurSel(), -1) << "no department selected";
        deptHidden = !add.GetDlgItem(1059)->GetWidget()->isVisibleTo(add.GetWidget());
        deptDisabled = !add.GetDlgItem(1012)->IsWindowEnabled();
        EXPECT_EQ(add.GetDlgItemText(1001), QByteArray("2000"));
        EXPECT_EQ(add.GetDlgItemText(1020), QByteArray("7"));
        // 8:05:00 on 2 March 2009 and 23:59:59 on the same day.
        add.GetDlgItemAs<DateTimeCtrl>(1013)->SetTime(QDateTime(QDate(2009, 3, 2), QTime(8, 5, 0)));
        add.GetDlgItemAs<DateTimeCtrl>(1049)->SetTime(QDateTime(QDate(2009, 3, 2), QTime(23, 59, 59)));
        EXPECT_TRUE(add.GetWidget()->grab().save(testutil::ArtefactDir() + "/perm-period-add.png"));
        mark = Mark();
        Press(add, 1005);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(comboItems, 3);
    EXPECT_TRUE(deptHidden);
    EXPECT_TRUE(deptDisabled);
    auto sent = Request(kAddPeriod, mark);
    ASSERT_TRUE(sent);
    // Fifteen parameters: the permission id, then from and to for year, month, day and weekday,
    // the department as -1 for none, the two times in quotes, the operator, an empty text and "1".
    EXPECT_EQ(sent->params, (QList<QByteArray>{"11544", "2000", "2999", "1", "12", "1", "31", "1", "7", "-1",
                                               "'2009-3-2 8:5:0'", "'2009-3-2 23:59:59'", "10001", "''", "1"}));
    ASSERT_TRUE(Request(kPeriods, mark)) << "the answer lists the periods again";
    ASSERT_TRUE(client.WaitIdle());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  增加周期成功!"));
    EXPECT_FALSE(client.MainWnd().GetModalFlag());
}

TEST_F(PermPagesTest, PeriodRangeChecks) {
    auto* page = ShowPeriodsOf("领票");
    ASSERT_NE(page, nullptr);

    struct Field {
        int id;
        const char* text;
    };
    // One attempt with the dialog: texts to type, checks to untick, and whether the ranges are
    // accepted. `what` only labels the messages when a case fails.
    struct Case {
        const char* what;
        std::vector<Field> edits;
        std::vector<int> untick;
        bool passes;
        // Parameters 2..9 when it passes.
        std::vector<QByteArray> ranges;
    };
    // What the untouched dialog sends, in pairs of from and to for year, month, day and weekday.
    // The passing cases below differ from it in just the pair they edit or switch off.
    const std::vector<QByteArray> full{"2000", "2999", "1", "12", "1", "31", "1", "7"};
    // The rule behind the cases: a ticked range must lie within its limits and its start must be
    // below its end, so 2010 to 2010 is refused and 2010 to 2011 passes. An unticked range is not
    // checked and goes out as -1, -1, which is why month 9 to 2 passes once 1113 is off. At least
    // one of the five checks must stay on.
    const Case cases[] = {
        {"unchanged", {}, {}, true, full},
        {"all five unticked", {}, {1064, 1113, 1062, 1118, 1122}, false, {}},
        {"year 2010 to 2010", {{1001, "2010"}, {1002, "2010"}}, {}, false, {}},
        {"year 2010 to 2011", {{1001, "2010"}, {1002, "2011"}}, {}, true,
         {"2010", "2011", "1", "12", "1", "31", "1", "7"}},
        {"year 1999", {{1001, "1999"}}, {}, false, {}},
        {"year to 3000", {{1002, "3000"}}, {}, false, {}},
        {"month 3 to 3", {{1015, "3"}, {1016, "3"}}, {}, false, {}},
        {"month 3 to 4", {{1015, "3"}, {1016, "4"}}, {}, true, {"2000", "2999", "3", "4", "1", "31", "1", "7"}},
        {"month 0", {{1015, "0"}}, {}, false, {}},
        {"month to 13", {{1016, "13"}}, {}, false, {}},
        {"day 0", {{1017, "0"}}, {}, false, {}},
        {"day to 32", {{1018, "32"}}, {}, false, {}},
        {"day 31 to 31", {{1017, "31"}}, {}, false, {}},
        {"weekday from 7", {{1019, "7"}, {1020, "7"}}, {}, false, {}},
        {"weekday from 7 to 9", {{1019, "7"}, {1020, "9"}}, {}, false, {}},
        {"weekday from 0", {{1019, "0"}}, {}, false, {}},
        {"weekday 6 to 7", {{1019, "6"}, {1020, "7"}}, {}, true, {"2000", "2999", "1", "12", "1", "31", "6", "7"}},
        {"bad ranges left off", {{1015, "9"}, {1016, "2"}}, {1113}, true,
         {"2000", "2999", "-1", "-1", "1", "31", "1", "7"}},
        {"only the time", {}, {1064, 1113, 1062, 1118}, true, {"-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1"}},
    };
    MessageBoxHook boxes;
    for (const Case& c : cases) {
        int mark = Mark();
        int refusals = 0;
        QByteArray monthAfter;
        const int result = RunPeriodAdd(*page, [&](Perm_PeriodAdd& add) {
            ASSERT_TRUE(WaitUntil([&] { return add.DeptCombo().GetCount() == 3; }));
            // The count of boxes below starts from an idle client, so a success message of the
            // previous case cannot be mistaken for a refusal in this one.
            ASSERT_TRUE(client.WaitIdle());
            for (const Field& f : c.edits) add.GetDlgItem(f.id)->SetWindowText(f.text);
            for (int id : c.untick) add.GetDlgItemAs<Button>(id)->SetCheck(BST_UNCHECKED);
            const int before = boxes.Count();
            mark = Mark();
            Press(add, 1005);
            // A refusal appears while Press runs, whereas the message for an added period comes
            // later with the server's answer. The difference taken here therefore counts refusals
            // only.
            refusals = boxes.Count() - before;
            monthAfter = add.IsCreated() ? add.GetDlgItemText(1015) : QByteArray();
            // After a refusal the dialog is still open and has to be closed by the test, which
            // gives the IDCANCEL expected below.
            if (add.IsCreated() && add.GetResult() != IDOK && refusals) {
                // The dialog stays open with the user's values.
                for (const Field& f : c.edits) EXPECT_EQ(add.GetDlgItemText(f.id), QByteArray(f.text)) << c.what;
                Press(add, 1006);
            }
        });
        if (!c.passes) {
            EXPECT_EQ(result, IDCANCEL) << c.what;
            ASSERT_EQ(refusals, 1) << c.what;
            EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8("失败"));
            EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("    设置周期的范围不符合要求."));
            ASSERT_TRUE(client.WaitIdle());
            EXPECT_EQ(RequestCount(kAddPeriod, mark), 0) << c.what;
            continue;
        }
        EXPECT_EQ(result, IDOK) << c.what;
        EXPECT_EQ(refusals, 0) << c.what;
        auto sent = Request(kAddPeriod, mark);
        ASSERT_TRUE(sent) << c.what;
        ASSERT_EQ(sent->params.size(), 15) << c.what;
        EXPECT_EQ(sent->params[0], QByteArray("11564"));
        // mid(1, 8) skips the permission id and takes the four pairs, leaving out the department
        // and everything after it.
        EXPECT_EQ(sent->params.mid(1, 8), QList<QByteArray>(c.ranges.begin(), c.ranges.end())) << c.what;
        EXPECT_EQ(sent->params[9], QByteArray("-1")) << "the department is never chosen";
        // The time check stays on in every passing case: both times go as date-time literals.
        EXPECT_TRUE(sent->params[10].size() > 2 && sent->params[10].startsWith("'") && sent->params[10].endsWith("'"))
            << c.what;
        ASSERT_TRUE(client.WaitIdle());
    }
}

TEST_F(PermPagesTest, PeriodTimesOffAreSentEmpty) {
    auto* page = ShowPeriodsOf("购票");
    ASSERT_NE(page, nullptr);
    MessageBoxHook boxes;
    int mark = 0;
    RunPeriodAdd(*page, [&](Perm_PeriodAdd& add) {
        // 1122 switches the times. Off, both are sent as an empty quoted text, not as -1 like an
        // unticked range, while the four ranges go out unchanged.
        add.GetDlgItemAs<Button>(1122)->SetCheck(BST_UNCHECKED);
        mark = Mark();
        Press(add, IDOK);  // Enter confirms as "确定" does
    });
    auto sent = Request(kAddPeriod, mark);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->params.mid(1, 8), (QList<QByteArray>{"2000", "2999", "1", "12", "1", "31", "1", "7"}));
    EXPECT_EQ(sent->params[10], QByteArray("''"));
    EXPECT_EQ(sent->params[11], QByteArray("''"));
    ASSERT_TRUE(client.WaitIdle());

    // Cancelled: nothing is sent.
    for (int how : {1006, 1004, int(IDCANCEL)}) {
        mark = Mark();
        EXPECT_EQ(RunPeriodAdd(*page, [&](Perm_PeriodAdd& add) { Press(add, how); }), IDCANCEL);
        ASSERT_TRUE(client.WaitIdle());
        EXPECT_EQ(RequestCount(kAddPeriod, mark), 0) << how;
    }
}

TEST_F(PermPagesTest, AReplyForAClosedPeriodDialogIsDropped) {
    auto* page = ShowPeriodsOf("购票");
    ASSERT_NE(page, nullptr);
    std::optional<ParsedRequest> held;
    client.Server().SetHandler(kPeriodDepts, [&](const ParsedRequest& r) {
        held = r;
        return DevReply::NoReply();
    });
    HWND dialogHandle = 0;
    const int mark = Mark();
    EXPECT_EQ(RunPeriodAdd(*page, [&](Perm_PeriodAdd& add) {
                  dialogHandle = add.GetSafeHwnd();
                  ASSERT_TRUE(WaitUntil([&] { return held.has_value(); }));
                  // The dialog is cancelled while its department request is still unanswered, so
                  // the answer sent below finds its window gone.
                  Press(add, 1006);
              }),
              IDCANCEL);
    ASSERT_TRUE(held);
    EXPECT_FALSE(IsWindow(dialogHandle));
    EXPECT_EQ(held->handle, uint32_t(dialogHandle));
    ASSERT_TRUE(client.Server().SendReply(client.ClientId(), *held, DevReply::Of(ResultSetBuilder(QStringList{"id", "部门"}))));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(RequestCount(kAddPeriod, mark), 0);
    EXPECT_EQ(page->PeriodList().GetItemCount(), 2) << "the page is untouched";
}

TEST_F(PermPagesTest, EnterConfirmsAndEscCancelsThePopUps) {
    auto* period = ShowPeriodsOf("购票");
    ASSERT_NE(period, nullptr);
    MessageBoxHook boxes;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        const int mark = Mark();
        const int result = RunPeriodAdd(*period, [&](Perm_PeriodAdd& add) {
            ASSERT_TRUE(client.WaitIdle());
            QWidget* edit = add.GetDlgItem(1001)->GetWidget();
            // The key goes to an edit field and not to the dialog, as it does for a user who is
            // typing. The dialog has to pick it up from there.
            edit->setFocus();
            QTest::keyClick(edit, key);
        });
        ASSERT_TRUE(client.WaitIdle());
        EXPECT_EQ(result, key == Qt::Key_Return ? IDOK : IDCANCEL);
        EXPECT_EQ(RequestCount(kAddPeriod, mark), key == Qt::Key_Return ? 1 : 0);
    }

    auto* assign = ShowRoleAssign(0);
    ASSERT_NE(assign, nullptr);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        const int mark = Mark();
        const int result = RunStaffPick(*assign, [&](Perm_StaffPick& pick) {
            ASSERT_TRUE(DeptsListed(pick));
            ASSERT_TRUE(StaffListed(pick, 0));
            ClickRow(pick.StaffList(), 0);
            Press(pick, 1008);
            QWidget* list = pick.ChosenList().GetWidget();
            list->setFocus();
            QTest::keyClick(list, key);
            // Enter closes the period dialog straight away, but the chooser stays until its add
            // request is answered. Without this wait the result would be read while it is still
            // IDCANCEL.
            if (key == Qt::Key_Return) ASSERT_TRUE(WaitUntil([&] { return pick.GetResult() == IDOK; }));
        });
        ASSERT_TRUE(client.WaitIdle());
        EXPECT_EQ(result, key == Qt::Key_Return ? IDOK : IDCANCEL);
        EXPECT_EQ(RequestCount(kAddStaff, mark), key == Qt::Key_Return ? 1 : 0);
    }
    // Four runs, two of which send something. The added period is confirmed with a box, while an
    // employee added without trouble brings none.
    EXPECT_EQ(boxes.Count(), 1) << "only the answer to the added period";
}

TEST_F(PermPagesTest, PeriodDeleteSendsTheSelectedPeriod) {
    auto* page = ShowPeriodsOf("购票");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return page->PeriodList().GetItemCount() == 2; }));
    MessageBoxHook boxes;
    int mark = Mark();
    Press(*page, 1004);
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(RequestCount(kDeletePeriod, mark), 0) << "no period selected";

    ClickRow(page->PeriodList(), 1);
    mark = Mark();
    Press(*page, 1004);
    auto del = Request(kDeletePeriod, mark);
    ASSERT_TRUE(del);
    // The period's own id from the selected row, the operator, an empty text and "1". The
    // permission id is not part of it.
    EXPECT_EQ(del->params, (QList<QByteArray>{"32", "10001", "''", "1"}));
    ASSERT_TRUE(Request(kPeriods, mark));
    ASSERT_TRUE(client.WaitIdle());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  删除周期成功!"));
    EXPECT_EQ(page->PeriodList().GetItemCount(), 2);
}

// ---------------------------------------------------------------------------------------------
// Layout and look.

TEST_F(PermPagesTest, PagesStretchFromTheHeadingAndShowInAScreenshot) {
    auto* page = ShowRoleAssign(0);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return page->StaffList().GetItemCount() == 2; }));
    ClickRow(page->StaffList(), 0);
    ASSERT_TRUE(WaitUntil([&] { return !Ticked(page->ExtraTree()).isEmpty(); }));
    ASSERT_TRUE(client.WaitIdle());

    // The page is resized directly, past the frame, to a size the test knows, so the edges can be
    // compared with plain numbers.
    page->MoveWindow(0, 0, 1000, 1200, FALSE);
    const Rect h = SkinDialog::ChildRect(*page, 1000);
    const Rect extra = SkinDialog::ChildRect(*page, Perm_RoleAssign::kExtraTreeId);
    const Rect roleTree = SkinDialog::ChildRect(*page, Perm_RoleAssign::kRoleTreeId);
    const Rect staff = SkinDialog::ChildRect(*page, Perm_RoleAssign::kStaffListId);
    const Rect roles = SkinDialog::ChildRect(*page, Perm_RoleAssign::kRoleListId);
    // The heading's distance from the left and top is used as the margin on the right and bottom
    // too. With the heading at h.left, the extra tree ends at 1000 - h.left.
    EXPECT_EQ(extra.right, 1000 - h.left);
    EXPECT_EQ(extra.bottom, 1200 - h.top);
    EXPECT_EQ(roleTree.right, 1000 - h.left);
    EXPECT_EQ(staff.bottom, 1200 - h.top);
    EXPECT_LT(roles.right, 500) << "the role list keeps its place";

    auto* period = Page<Perm_Period>(4);
    // This page has not been shown in this test, so its layout has to follow a resize while it is
    // hidden.
    period->MoveWindow(0, 0, 900, 1080, FALSE);
    const Rect ph = SkinDialog::ChildRect(*period, 1000);
    const Rect del = SkinDialog::ChildRect(*period, 1004);
    const Rect add = SkinDialog::ChildRect(*period, 1003);
    EXPECT_EQ(del.right, 900 - ph.left);
    // The buttons are placed from the right: the delete button ends at the margin and the add
    // button 10 pixels to the left of it.
    EXPECT_EQ(add.right, del.left - 10);
    EXPECT_EQ(SkinDialog::ChildRect(*period, Perm_Period::kListId).bottom, 1080 - ph.top);

    // The page as the frame shows it, with a role, its employees and extra permissions.
    const QImage shot = module->GetWidget()->grab().toImage();
    EXPECT_TRUE(shot.save(testutil::ArtefactDir() + "/perm-role-assign.png"));
    const QImage pageShot = page->GetWidget()->grab().toImage();
    EXPECT_TRUE(pageShot.save(testutil::ArtefactDir() + "/perm-role-assign-page.png"));
    // The shared look: the grey frame just outside the role list.
    const QRgb frame = pageShot.pixel(roles.left - 1, roles.top + 20);
    // The mask drops the alpha byte, so that just red, green and blue are compared.
    EXPECT_EQ(frame & 0xFFFFFF, 0xA9A9A9u);
}

}  // namespace
