#pragma once
// The code-table pages in a frame of their own: module 9's number with the personal code
// tables page (基本设置1), the department structure and the cabinet pages (against the
// stand-in server's sample data) and a page of three tables written here, whose codes the tests
// answer themselves.
#include "Button.h"
#include "CodeTablePage.h"
#include "DevServer.h"
#include "Edit.h"
#include "Gbk.h"
#include "ModuleTest.h"
#include "PopupMenu.h"
#include "RSDA_BaseCodes1.h"
#include "RSDA_BaseCodes2.h"
#include "RSDA_CabinetSet.h"
#include "RSDA_DeptSet.h"
#include "RSDA_DeptTree.h"
#include "RSDA_EduSet.h"
#include "RSDA_PositionSet.h"
#include "RSDA_SalarySet.h"
#include "RSDA_TitleSet.h"
#include "ResultSetBuilder.h"
#include "TestUtil.h"
#include "TestWireBytes.h"

#include <QList>
#include <QCursor>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace codes_test {

using testutil::FromGbk;
using testutil::Gbk;

// The three tables: 甲 (texts and a flag), 乙 (an amount with a ticking word of its own and a
// deduction box), 丙 (a date and a long name, loaded with the code alone, two required fields).
constexpr uint32_t kLoadA = 90014, kSaveA = 90024;
constexpr uint32_t kLoadB = 90034, kSaveB = 90044;
constexpr uint32_t kLoadC = 90056, kSaveC = 90058;
constexpr int kSheetNode = 90004;

constexpr DlgItemTemplate kSheetItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "测试->三个代码表", WS_VISIBLE | SS_LEFT, 60, 40, 100, 8},
    // 甲
    {1001, CtlKind::Edit, "", WS_VISIBLE | ES_AUTOHSCROLL, 100, 60, 60, 12},
    {1002, CtlKind::Edit, "", WS_VISIBLE | ES_AUTOHSCROLL, 100, 76, 80, 12},
    {1015, CtlKind::Edit, "", WS_VISIBLE | ES_AUTOHSCROLL, 100, 92, 80, 12},
    {1022, CtlKind::Button, "有效：", WS_VISIBLE | BS_AUTOCHECKBOX | BS_LEFTTEXT, 60, 108, 40, 10},
    {1003, CtlKind::Button, "保存甲", WS_VISIBLE | BS_PUSHBUTTON, 120, 106, 50, 14},
    {1010, CtlKind::ListCtrl, "", WS_VISIBLE | LVS_REPORT, 200, 60, 200, 70},
    // 乙
    {1016, CtlKind::Edit, "", WS_VISIBLE | ES_AUTOHSCROLL, 100, 140, 60, 12},
    {1017, CtlKind::Edit, "", WS_VISIBLE | ES_AUTOHSCROLL, 100, 156, 80, 12},
    {1018, CtlKind::Edit, "", WS_VISIBLE | ES_AUTOHSCROLL, 100, 172, 80, 12},
    {1059, CtlKind::Button, "扣除", WS_VISIBLE | BS_AUTOCHECKBOX, 60, 188, 40, 10},
    {1004, CtlKind::Button, "保存乙", WS_VISIBLE | BS_PUSHBUTTON, 120, 186, 50, 14},
    {1014, CtlKind::ListCtrl, "", WS_VISIBLE | LVS_REPORT, 200, 140, 200, 70},
    // 丙
    {1019, CtlKind::Edit, "", WS_VISIBLE | ES_AUTOHSCROLL, 100, 220, 60, 12},
    {1020, CtlKind::Edit, "", WS_VISIBLE | ES_AUTOHSCROLL, 100, 236, 80, 12},
    {1013, CtlKind::DateTime, "", WS_VISIBLE, 100, 252, 80, 12},
    {1005, CtlKind::Button, "保存丙", WS_VISIBLE | BS_PUSHBUTTON, 120, 268, 50, 14},
    {1011, CtlKind::ListCtrl, "", WS_VISIBLE | LVS_REPORT, 200, 220, 200, 70},
};
inline const DialogTemplate kSheetTemplate{9903, WS_CHILD, "宋体", 9, 0, 0, 450, 320, "", PackedItems<kSheetItems>};

inline const CodeTableSheet& ThreeTables() {
    static const CodeTableSheet sheet{
        .tables =
            {
                {
                    .word = "甲",
                    .loadCode = kLoadA,
                    .saveCode = kSaveA,
                    .list = 1010,
                    .fields = {CodeField::Text(1001, "甲ID"), CodeField::Text(1002, "甲名称"),
                               CodeField::Flag(1022, "标志"), CodeField::Text(1015, "备注")},
                    .save = {SaveParam::Int(1001), SaveParam::Quote(1002), SaveParam::Flag(1022),
                             SaveParam::Quote(1015), SaveParam::Operator(), SaveParam::Mode()},
                    .required = {1001},
                    .saveButton = 1003,
                    .next = 1,
                },
                {
                    .word = "乙",
                    .loadCode = kLoadB,
                    .saveCode = kSaveB,
                    .list = 1014,
                    .fields = {CodeField::Text(1016, "乙ID"), CodeField::Text(1017, "乙名称"),
                               CodeField::Number(1018, "金额", "0.00"), CodeField::Flag(1059, "扣除", "是")},
                    .save = {SaveParam::Int(1016), SaveParam::Quote(1017), SaveParam::Amount(1018, 1059),
                             SaveParam::Flag(1059), SaveParam::Operator(), SaveParam::Mode()},
                    .required = {1016},
                    .saveButton = 1004,
                    .next = 2,
                    .noRow = {"提示", "  未知错误类型!"},
                },
                {
                    .word = "丙",
                    .loadCode = kLoadC,
                    .loadForm = CodeTable::LoadForm::CodeOnly,
                    .saveCode = kSaveC,
                    .list = 1011,
                    .fields = {CodeField::Text(1019, "丙ID"), CodeField::Text(1020, "丙名称"),
                               CodeField::Date(1013, "日期")},
                    .save = {SaveParam::Int(1019), SaveParam::QuoteLong(1020), SaveParam::Date(1013),
                             SaveParam::Operator(), SaveParam::Mode()},
                    .required = {1019, 1020},
                    .saveButton = 1005,
                },
            },
        .outlined = {1001, 1002, 1015, 1016, 1017, 1018, 1019, 1020},
    };
    return sheet;
}

inline const DialogTemplate kWindowTemplate{9901, WS_CHILD, "宋体", 9, 0, 0, 187, 100, "", {}};
inline const DialogTemplate kFrameTemplate{9902, WS_CHILD | WS_HSCROLL | WS_VSCROLL, "宋体", 9, 0, 0, 187, 100, "", {}};

inline const ModuleTable& CodesTable() {
    static const ModuleTable table = [] {
        ModuleTable t;
        t.number = 9;
        t.word = "CWnd_Codes";
        t.windowClass = "CWnd_Codes";
        t.frameClass = "Codes_Frame";
        t.title = "代码表";
        t.windowTemplate = &kWindowTemplate;
        t.frameTemplate = &kFrameTemplate;
        t.treeRoot = 61024;
        t.defaultNode = RSDA_BaseCodes1::kFunctionId;
        t.minPageWidth = 900;
        t.pages = {
            ModuleTable::Page::Of<RSDA_BaseCodes1>(14, {RSDA_BaseCodes1::kFunctionId}),
            ModuleTable::Page::Of<CodeTablePage>(1, {kSheetNode}, std::cref(kSheetTemplate), std::cref(ThreeTables())),
            ModuleTable::Page::Of<RSDA_DeptTree>(3, {RSDA_DeptTree::kFunctionId}),
            ModuleTable::Page::Of<RSDA_CabinetSet>(18, {RSDA_CabinetSet::kFunctionId}),
            ModuleTable::Page::Of<RSDA_DeptSet>(2, {RSDA_DeptSet::kFunctionId}),
            ModuleTable::Page::Of<RSDA_PositionSet>(11, {RSDA_PositionSet::kFunctionId}),
            ModuleTable::Page::Of<RSDA_TitleSet>(12, {RSDA_TitleSet::kFunctionId}),
            ModuleTable::Page::Of<RSDA_EduSet>(13, {RSDA_EduSet::kFunctionId}),
            ModuleTable::Page::Of<RSDA_BaseCodes2>(15, {RSDA_BaseCodes2::kFunctionId}),
            ModuleTable::Page::Of<RSDA_SalarySet>(16, {RSDA_SalarySet::kFunctionId}),
        };
        return t;
    }();
    return table;
}

// A code table as the server lists it: the titles, then rows of cells.
inline ResultSetBuilder Rows(const QStringList& titles, const QList<QStringList>& rows) {
    ResultSetBuilder t(titles);
    for (const QStringList& r : rows) t.AddRow(r);
    return t;
}

inline ResultSetBuilder Answer(const QString& title, const QString& text) {
    return Rows({"结果", "标题", "内容"}, {{"1", title, text}});
}

class CodeTableTest : public ModuleTest {
protected:
    CodeTableTest() : ModuleTest(CodesTable()) {}

    // The tables' sample rows; a test changes them before it shows the page.
    ResultSetBuilder rowsA = Rows({"id", "甲ID", "甲名称", "标志", "备注"},
                                  {{"1", "1", "一", "有效", "甲一"}, {"2", "2", "二", "无效", ""}});
    ResultSetBuilder rowsB = Rows({"id", "乙ID", "乙名称", "金额", "扣除"}, {{"5", "5", "五", "-3.5", "是"}});
    ResultSetBuilder rowsC = Rows({"id", "丙ID", "丙名称", "日期"}, {{"7", "7", "七", "2024-3-5 8:30:00"}, {"8", "8", "八", "不是日期"}});

    void SetUp() override {
        ModuleTest::SetUp();
        DevServer& server = client.Server();
        server.SetHandler(kLoadA, [this](const ParsedRequest&) { return DevReply::Of(rowsA); });
        server.SetHandler(kLoadB, [this](const ParsedRequest&) { return DevReply::Of(rowsB); });
        server.SetHandler(kLoadC, [this](const ParsedRequest&) { return DevReply::Of(rowsC); });
        for (uint32_t save : {kSaveA, kSaveB, kSaveC}) {
            server.SetHandler(save, [](const ParsedRequest&) { return DevReply::Of(Answer("提示", "  保存成功!")); });
        }
    }

    // A code-table page of the HR module by its node.
    CodeTablePage* ShowCodes(int node) { return ShowPage<CodeTablePage>(node); }
    CodeTablePage* ShowSheet() { return sheetPage = ShowPage<CodeTablePage>(kSheetNode); }
    RSDA_BaseCodes1* ShowBaseCodes() { return baseCodes = ShowPage<RSDA_BaseCodes1>(RSDA_BaseCodes1::kFunctionId); }

    static QString Text(Wnd& page, int id) { return page.GetDlgItem(id)->GetWindowTextW(); }
    static bool Ticked(Wnd& page, int id) { return page.GetDlgItemAs<Button>(id)->GetCheck() == BST_CHECKED; }
    static void Tick(Wnd& page, int id, bool on) {
        if (Ticked(page, id) != on) Click(page, id);
    }
    // Presses a save button and waits for the answer and the reloads.
    void Save(Wnd& page, int button) {
        Click(page, button);
        ASSERT_TRUE(WaitIdle());
    }
    // The parameters of the requests of `code` since `mark`, as the user reads them.
    QList<QStringList> Params(int mark, uint32_t code) const {
        QList<QStringList> out;
        for (const ParsedRequest& r : RequestsSince(mark, code)) {
            QStringList params;
            for (int i = 1; i <= r.params.size(); ++i) params << r.Param(i);
            out << params;
        }
        return out;
    }

    // --- the structure trees -------------------------------------------------------------
    RSDA_DeptTree* ShowDeptTree() { return ShowPage<RSDA_DeptTree>(RSDA_DeptTree::kFunctionId); }
    RSDA_CabinetSet* ShowCabinets() { return ShowPage<RSDA_CabinetSet>(RSDA_CabinetSet::kFunctionId); }

    // Answers `code` with an outcome row of its cells.
    void AnswerRow(uint32_t code, const QStringList& cells) {
        const ResultSetBuilder table = Rows({"结果", "标题", "内容"}, {cells});
        client.Server().SetHandler(code, [table](const ParsedRequest&) { return DevReply::Of(table); });
    }
    // A click with `button` at a point of the window's client area, the cursor put there first.
    static void ClickAt(Wnd& wnd, Point at, Qt::MouseButton button) {
        Point screen = at;
        wnd.ClientToScreen(&screen);
        QCursor::setPos(screen.x, screen.y);
        QTest::mouseClick(wnd.GetWidget(), button, {}, QPoint(at.x, at.y));
    }
    // A right click on the node named `text`, the menu answered with `command` (0: dismissed).
    static void NodeMenu(TreeCtrl& tree, const QString& text, UINT command, PopupMenuHook& menus) {
        HTREEITEM item = FindTreeItem(tree, text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        menus.PushAnswer(command);
        ClickTreeItem(tree, item, Qt::RightButton);
    }
    // The command ids of a menu shown, 0 for separators.
    static std::vector<UINT> MenuCommands(const PopupMenuHook::Tracked& shown) {
        std::vector<UINT> ids;
        for (const Menu::Entry& e : shown.entries) ids.push_back(e.id);
        return ids;
    }
    // The texts of the tree, depth first, indented by two blanks a level.
    static QStringList Outline(TreeCtrl& tree, HTREEITEM from = nullptr, int depth = 0) {
        QStringList out;
        for (HTREEITEM i = from ? from : tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i)) {
            out << QString(2 * depth, ' ') + tree.GetItemTextW(i);
            if (HTREEITEM c = tree.GetChildItem(i)) out << Outline(tree, c, depth + 1);
        }
        return out;
    }

    CodeTablePage* sheetPage = nullptr;
    RSDA_BaseCodes1* baseCodes = nullptr;
};

}  // namespace codes_test
