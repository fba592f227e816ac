#pragma once
// The HR module against the stand-in server with its sample data: the real main window logged
// in, module 9 opened through the switcher, and the staff roster driven through its controls.
#include "CWnd_RSDA.h"
#include "DevServer.h"
#include "Gbk.h"
#include "ModuleTest.h"
#include "RSDA_StaffList.h"
#include "ResultSetBuilder.h"
#include "TestUtil.h"
#include "TestWireBytes.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

namespace hr_test {

using testutil::FromGbk;
using testutil::Gbk;

// The sample department with three pages of staff, and the one without staff.
inline const QString kStaffedDept = QStringLiteral("营业所");
inline const QString kEmptyDept = QStringLiteral("水质科");

class HrTest : public ModuleTest {
protected:
    HrTest() : ModuleTest(CWnd_RSDA::Table()) {}

    ModuleFrame& Frame() { return Module()->Frame(); }

    // Opens the module and clicks the roster's node; waits for the tree and department list.
    RSDA_StaffList* ShowRoster() {
        roster = ShowPage<RSDA_StaffList>(RSDA_StaffList::kFunctionId);
        return roster;
    }

    // A click on a department of the roster's tree; waits for the page it asks for.
    void ClickDept(const QString& name) {
        HTREEITEM item = FindTreeItem(roster->Tree(), name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        ClickTreeItem(roster->Tree(), item);
        ASSERT_TRUE(WaitIdle());
    }

    // Presses a paging button and waits for its page.
    void Page(int button) {
        Click(*roster, button);
        ASSERT_TRUE(WaitIdle());
    }

    // The item data of the list's rows, top to bottom.
    QList<int> RowIds() const { return ListIds(roster->List()); }
    QString Path() const { return roster->GetDlgItem(RSDA_StaffList::IDC_PATH)->GetWindowTextW(); }
    QString Count() const { return roster->GetDlgItem(RSDA_StaffList::IDC_COUNT)->GetWindowTextW(); }

    // The parameters of the page requests since `mark`, as the user reads them.
    QList<QStringList> PageRequests(int mark) const { return ParamsSince(mark, RSDA_StaffList::MSG_STAFF_PAGE); }

    // The item data of a list's rows, top to bottom.
    static QList<int> ListIds(const ListCtrl& list) {
        QList<int> ids;
        for (int row = 0; row < list.GetItemCount(); ++row) ids << int(list.GetItemData(row));
        return ids;
    }

    // The paging buttons of a tree-and-list page carry their tips, shown after 150 ms.
    static void ExpectPagingTips(KeysetTreePage& page) {
        const struct {
            int id;
            const char* tip;
        } tips[] = {{KeysetTreePage::IDC_FIRST, "首页"},
                    {KeysetTreePage::IDC_PREV, "上一页"},
                    {KeysetTreePage::IDC_NEXT, "下一页"},
                    {KeysetTreePage::IDC_LAST, "尾页"}};
        ToolTipCtrl& t = page.ToolTips();
        EXPECT_TRUE(t.IsActive());
        EXPECT_EQ(t.GetToolCount(), 4);
        for (const auto& tip : tips) EXPECT_EQ(t.GetToolText(page.GetDlgItem(tip.id)), QString::fromUtf8(tip.tip));
        EXPECT_EQ(t.GetDelayTime(TTDT_INITIAL), 150);
    }

    // The parameters of the requests with `code` since `mark`, as the user reads them.
    QList<QStringList> ParamsSince(int mark, uint32_t code) const {
        QList<QStringList> out;
        for (const ParsedRequest& r : RequestsSince(mark, code)) {
            QStringList params;
            for (int i = 1; i <= r.params.size(); ++i) params << r.Param(i);
            out << params;
        }
        return out;
    }

    RSDA_StaffList* roster = nullptr;
};

// The ids from `first` to `last`, as a page lists them.
inline QList<int> Range(int first, int last) {
    QList<int> ids;
    for (int id = first; id <= last; ++id) ids << id;
    return ids;
}

// A keyset page request as a page must send it: the request `code` for `page` with the node,
// the filter text, the key and the direction.
inline QByteArray KeysetPageBlock(uint32_t code, HWND page, const QByteArray& node, const QByteArray& filter,
                                  const QByteArray& key, const QByteArray& direction) {
    using testutil::CellBytes;
    using testutil::U32;
    return U32(1) + U32(uint32_t(page)) + U32(0) + U32(0) + U32(code) + CellBytes(node) + CellBytes(filter) +
           CellBytes(key) + CellBytes(direction);
}

// A staff page with these row ids (names from them), as the server would list it.
inline ResultSetBuilder StaffRows(const QList<int>& ids) {
    ResultSetBuilder t(QStringList{"id", "工号", "姓名"});
    for (int id : ids) t.AddRow({QString::number(id), QString::number(9000 + id), QStringLiteral("员工%1").arg(id)});
    return t;
}

}  // namespace hr_test
