#pragma once
// The document centre against the stand-in server: the real main window logged in, module 6
// opened through the switcher (its launcher button is hidden), and the replies the module needs
// given by the test's own tables, since the sample data set has none for it.
#include "Button.h"
#include "CKORVELDlg.h"
#include "CWnd_Doc.h"
#include "DevServer.h"
#include "Doc_Audit.h"
#include "Doc_Browse.h"
#include "Doc_Struct.h"
#include "Gbk.h"
#include "MessageBoxHook.h"
#include "ModuleTest.h"
#include "PopupMenu.h"
#include "RequestBlock.h"
#include "ResultSetBuilder.h"
#include "TestUtil.h"

#include <QCursor>
#include <QTest>

#include <vector>

#include <gtest/gtest.h>

namespace doc_test {

using testutil::FromGbk;
using testutil::Gbk;

using testutil::kEmployee;

// The module's function tree.
inline ResultSetBuilder FunctionTree() {
    return ResultSetBuilder({"节点", "父节点", "层", "名称", "功能"})
        .AddRow({"1", "-1", "0", "文档管理", "0"})
        .AddRow({"2", "1", "1", "文档浏览", "21524"})
        .AddRow({"3", "1", "1", "文档审核", "22024"})
        .AddRow({"4", "-1", "0", "文档设置", "0"})
        .AddRow({"5", "4", "1", "文档结构", "21044"});
}

// The folders: folder id, parent id, depth, name, the folder id the pages send.
inline ResultSetBuilder Folders() {
    return ResultSetBuilder({"编号", "上级", "层", "名称", "文件夹"})
        .AddRow({"1", "-1", "0", "公司制度", "101"})
        .AddRow({"2", "1", "1", "人事制度", "102"})
        .AddRow({"3", "1", "1", "财务制度", "103"})
        .AddRow({"4", "-1", "0", "技术资料", "104"})
        .AddRow({"5", "4", "1", "管网图纸", "105"})
        .AddRow({"6", "5", "2", "城东片区", "106"});
}

// The documents of a folder: id, name, size, type, date.
inline ResultSetBuilder Documents() {
    return ResultSetBuilder({"id", "名称", "大小", "类型", "修改日期"})
        .AddRow({"7001", "制度汇编.doc", "24KB", "Word文档", "2024-5-1"})
        .AddRow({"7002", "水价表.xls", "12KB", "Excel表格", "2024-5-2"})
        .AddRow({"7003", "说明.txt", "1KB", "文本文件", "2024-5-3"});
}

class DocTest : public ModuleTest {
protected:
    DocTest() : ModuleTest(CWnd_Doc::Table()) {}

    void SetUp() override {
        ModuleTest::SetUp();
        Answer(21024, FunctionTree());
        Answer(21034, Folders());
        Answer(22154, Documents());
    }

    void Answer(uint32_t code, const ResultSetBuilder& table) {
        client.Server().SetHandler(code, [table](const ParsedRequest&) { return DevReply::Of(table); });
    }

    ModuleFrame& Frame() { return Module()->Frame(); }

    Doc_Browse* ShowBrowse() { return ShowPage<Doc_Browse>(Doc_Browse::kFunctionId); }
    Doc_Struct* ShowStruct() { return ShowPage<Doc_Struct>(Doc_Struct::kFunctionId); }

    // A click with `button` at a point of the tree's client area (beside the items).
    static void ClickAt(Wnd& wnd, Point at, Qt::MouseButton button) {
        Point screen = at;
        wnd.ClientToScreen(&screen);
        QCursor::setPos(screen.x, screen.y);
        QTest::mouseClick(wnd.GetWidget(), button, {}, QPoint(at.x, at.y));
    }
    // The command ids of a menu shown, 0 for separators.
    static std::vector<UINT> Commands(const PopupMenuHook::Tracked& shown) {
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
};

}  // namespace doc_test
