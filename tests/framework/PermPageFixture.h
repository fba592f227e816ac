#pragma once
// The three shared permission pages and their two pop-ups, hosted by a test module's frame
// with the invoice-stock module's request codes and answered by the stand-in server from its
// sample data (devserver/data/replies): the fixture and helpers of their suites.
#include "CKORVELDlg.h"
#include "Comm_L.h"
#include "Comm_Tree.h"
#include "DevServer.h"
#include "Gbk.h"
#include "ListView.h"
#include "SkinDialog.h"
#include "ModuleTest.h"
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

namespace perm_test {

using testutil::WaitUntil;

constexpr int kModuleNumber = 7;
constexpr uint32_t kTreeRoot = 99024;
constexpr int kPlainA = 99034;
constexpr int kPlainB = 99044;
constexpr int kRoleDefId = 12024;
constexpr int kRoleAssignId = 12034;
constexpr int kPeriodId = 12044;

// The invoice-stock module's permission codes.
constexpr uint32_t kRoleList = 12054, kRoleSave = 12064, kPermTree = 12074;
constexpr uint32_t kRoleStaff = 12084, kAddStaff = 12094, kRemoveStaff = 12104, kExtra = 12114, kSaveExtra = 12124;
constexpr uint32_t kPeriods = 12134, kAddPeriod = 12144, kDeletePeriod = 12154;
constexpr uint32_t kDepts = 31044, kDeptsStaff = 31124, kDeptStaff = 31114, kPeriodDepts = 31824;

using testutil::FromGbk;
using testutil::Gbk;

inline constexpr DlgItemTemplate kPlainItems[] = {
    {1000, CtlKind::Static, "测试页面", WS_VISIBLE, 10, 10, 120, 12},
};
inline const DialogTemplate kPlainTemplate{911, WS_CHILD, "宋体", 9, 0, 0, 400, 300, "", PackedItems<kPlainItems>};
inline const DialogTemplate kWndTemplate{912, WS_CHILD, "宋体", 9, 0, 0, 700, 500, "", {}};
inline const DialogTemplate kFrameTemplate{913, WS_CHILD | WS_HSCROLL | WS_VSCROLL, "宋体", 9, 0, 0, 500, 400, "", {}};

class PlainPage : public ModulePage {
public:
    PlainPage() : ModulePage(kPlainTemplate) {}
};

inline ModuleTable MakeTable() {
    ModuleTable t;
    t.number = kModuleNumber;
    t.word = "PermTest";
    t.windowClass = "CWnd_PermTest";
    t.frameClass = "PermTest_Frame";
    t.title = "权限测试";
    t.windowTemplate = &kWndTemplate;
    t.frameTemplate = &kFrameTemplate;
    t.treeRoot = kTreeRoot;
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
    t.roleAssignCodes = {kRemoveStaff, kExtra, kRoleList, kRoleStaff, kSaveExtra, kPermTree, kDepts, kDeptsStaff,
                         kAddStaff, kDeptStaff};
    t.periodCodes = {kPeriods, kAddPeriod, kDeletePeriod, kPermTree, kPeriodDepts};
    return t;
}

inline const ModuleTable& TestTable() {
    static const ModuleTable table = MakeTable();
    return table;
}

inline ResultSetBuilder FunctionTree() {
    ResultSetBuilder t(QStringList{"节点", "父节点", "层", "名称", "功能"});
    t.AddRow({"1", "-1", "0", "操作权限", "0"});
    t.AddRow({"2", "1", "1", "角色定义", QString::number(kRoleDefId)});
    t.AddRow({"3", "1", "1", "角色分配", QString::number(kRoleAssignId)});
    t.AddRow({"4", "1", "1", "权限周期", QString::number(kPeriodId)});
    return t;
}

inline ResultSetBuilder Outcome(const char* result, const char* title, const char* text) {
    ResultSetBuilder t(QStringList{"结果", "标题", "内容"});
    t.AddRow({result, QString::fromUtf8(title), QString::fromUtf8(text)});
    return t;
}

// --- driving the controls as a user does -------------------------------------------------


inline void ClickTreeAt(TreeCtrl& tree, Point pt) {
    Point screen = pt;
    tree.ClientToScreen(&screen);
    QCursor::setPos(screen.x, screen.y);
    QTest::mouseClick(tree.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(pt.x, pt.y));
}

inline HTREEITEM FindNode(TreeCtrl& tree, const char* utf8) {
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
inline void ClickCheck(TreeCtrl& tree, HTREEITEM item) {
    ASSERT_NE(item, nullptr);
    tree.EnsureVisible(item);
    Rect r;
    ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
    const int y = (r.top + r.bottom) / 2;
    for (int x = r.left - 1; x >= 0; --x) {
        UINT flags = 0;
        if (tree.HitTest(Point{x, y}, &flags) == item && (flags & TVHT_ONITEMSTATEICON)) {
            ClickTreeAt(tree, Point{x - 4, y});
            return;
        }
    }
    FAIL() << "no check box";
}

inline void ClickLabel(TreeCtrl& tree, HTREEITEM item) {
    ASSERT_NE(item, nullptr);
    tree.EnsureVisible(item);
    Rect r;
    ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
    ClickTreeAt(tree, Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

inline QByteArray Ticked(TreeCtrl& tree) { return PermPageKit::CollectSet(tree); }

inline void Press(Wnd& dialog, int id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(uint16_t(id), BN_CLICKED), 0); }

// Whether `act` opens a dialog; one that opens is cancelled at once.
inline bool OpensADialog(const std::function<void()>& act) {
    bool opened = false;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        opened = true;
        d.EndDialog(IDCANCEL);
    });
    act();
    return opened;
}

// Runs "增加" of the role assignment page with `drive` answering the chooser.
inline int RunStaffPick(Perm_RoleAssign& page, const std::function<void(Perm_StaffPick&)>& drive, bool* opened = nullptr) {
    int result = -1;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        auto* pick = dynamic_cast<Perm_StaffPick*>(&d);
        if (opened) *opened = pick != nullptr;
        if (!pick) return;
        drive(*pick);
        if (pick->IsCreated()) result = pick->GetResult();
    });
    Press(page, 1003);
    return result;
}

// Opens "增加" on the period page for the node "购票" and lets `drive` work the dialog.
inline int RunPeriodAdd(Perm_Period& page, const std::function<void(Perm_PeriodAdd&)>& drive) {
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

class PermPagesTest : public ModuleTest {
protected:
    PermPagesTest() : ModuleTest(TestTable()) {}

    void SetUp() override {
        ModuleTest::SetUp();
        client.Server().SetHandler(kTreeRoot, [](const ParsedRequest&) { return DevReply::Of(FunctionTree()); });
        module = OpenModule();
        ASSERT_NE(module, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return module->Pane().Tree().Nodes().size() == 4; }));
        ASSERT_TRUE(client.WaitIdle());
        QApplication::setActiveWindow(client.MainWnd().GetWidget());
    }

    template <class T>
    T* Page(int slot) {
        return dynamic_cast<T*>(module->Frame().PageSlot(slot));
    }
    // Shows a page through the function tree, as a click on its node does, and waits until
    // its loading requests are answered.
    void Show(int functionId) { Navigate(functionId); }
    // The next request with the code from `from` on, and where the record stood.
    std::optional<ParsedRequest> Request(uint32_t code, int from) {
        auto r = client.Server().WaitForRequest(code, 5000, from);
        if (!r || !r->request) return std::nullopt;
        return r->request;
    }
    int RequestCount(uint32_t code, int from = 0) {
        int n = 0;
        for (const auto& r : client.Server().Records()) {
            if (r.index >= from && r.request && r.request->code == code) ++n;
        }
        return n;
    }

    // The role definition page shown with its `roles` roles listed; nullptr (a failure) if not.
    Perm_RoleDef* ShowRoleDef(int roles = 3) {
        auto* page = Page<Perm_RoleDef>(2);
        if (!page) return Fail<Perm_RoleDef>("no role definition page");
        Show(kRoleDefId);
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
        if (!client.WaitIdle()) return Fail<Perm_RoleAssign>("the role's answers did not come");
        return page;
    }
    // The period page shown with the node named `node` clicked and its periods in; nullptr (a
    // failure) if not.
    Perm_Period* ShowPeriodsOf(const char* node) {
        auto* page = Page<Perm_Period>(4);
        if (!page) return Fail<Perm_Period>("no period page");
        Show(kPeriodId);
        if (!WaitUntil([&] { return page->PermTree().GetCount() == 8u; })) return Fail<Perm_Period>("no tree");
        ClickLabel(page->PermTree(), FindNode(page->PermTree(), node));
        if (!client.WaitIdle()) return Fail<Perm_Period>("the periods did not come");
        return page;
    }
    template <class T>
    static T* Fail(const char* what) {
        ADD_FAILURE() << what;
        return nullptr;
    }

    // In the staff chooser: its three departments listed and nothing in flight.
    bool DeptsListed(Perm_StaffPick& pick) {
        return WaitUntil([&] { return pick.DeptList().GetItemCount() == 3; }) && client.WaitIdle();
    }
    // In the staff chooser: the department in `row` clicked and its two employees listed.
    bool StaffListed(Perm_StaffPick& pick, int row) {
        ClickRow(pick.DeptList(), row);
        return WaitUntil([&] { return pick.StaffList().GetItemCount() == 2; }) && client.WaitIdle();
    }

    ModuleWnd* module = nullptr;
};

}  // namespace perm_test
