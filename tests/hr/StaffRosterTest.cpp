// The staff roster against the stand-in server: the department tree and list on showing, the
// keyset paging through a department's pages and back, the page request byte for byte, the
// filter text's quotes and its bound, the detail page, the layout and the splitters.
#include "HrFixture.h"

#include "CWebBrowser2.h"
#include "ComboBox.h"
#include "DictRequests.h"
#include "MessageBoxHook.h"
#include "SkinDialog.h"

#include <QCursor>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>

using namespace hr_test;
using testutil::CellBytes;
using testutil::U32;

namespace {

// The page request as the roster must send it.
QByteArray PageBlock(HWND page, const QByteArray& dept, const QByteArray& filter, const QByteArray& key,
                     const QByteArray& direction) {
    return KeysetPageBlock(RSDA_StaffList::MSG_STAFF_PAGE, page, dept, filter, key, direction);
}

}  // namespace

TEST_F(HrTest, ShowingTheRosterLoadsTheTreeThenTheDepartmentsAndListsNobody) {
    ASSERT_NE(OpenModule(), nullptr);
    const int mark = Mark();
    ASSERT_NE(ShowRoster(), nullptr);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{DictRequests::MSG_DEPT_TREE, RSDA_StaffList::MSG_DEPT_LIST}));
    const HWND page = roster->GetSafeHwnd();
    // The tree: the 20-byte code-only block; the departments: a simple request, kind 1.
    const ParsedRequest tree = RequestsSince(mark, DictRequests::MSG_DEPT_TREE)[0];
    EXPECT_EQ(tree.block, U32(1) + U32(uint32_t(page)) + U32(0) + U32(0) + U32(61084));
    const ParsedRequest depts = RequestsSince(mark, RSDA_StaffList::MSG_DEPT_LIST)[0];
    EXPECT_EQ(depts.form, ParsedRequest::Form::Simple);
    EXPECT_EQ(depts.kind, 1u);
    EXPECT_EQ(depts.employee, 10001);

    // The tree holds the three levels, expanded; its top department is selected and named in
    // the path edit; the hidden combo holds the department list; the list is empty.
    TreeCtrl& t = roster->Tree();
    EXPECT_EQ(t.GetCount(), 5u);
    HTREEITEM top = t.GetRootItem();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(t.GetItemTextW(top), QStringLiteral("公司"));
    EXPECT_EQ(t.GetSelectedItem(), top);
    HTREEITEM staffed = FindTreeItem(t, kStaffedDept);
    ASSERT_NE(staffed, nullptr);
    EXPECT_EQ(t.GetItemData(staffed), DWORD_PTR(3));
    EXPECT_TRUE(t.GetItemState(t.GetParentItem(staffed), TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ(Path(), QStringLiteral("公司"));
    EXPECT_EQ(roster->DepartmentCombo().GetCount(), 5);
    EXPECT_FALSE(roster->DepartmentCombo().IsWindowVisible());
    EXPECT_EQ(roster->List().GetItemCount(), 0);
    EXPECT_EQ(Count(), QString());

    // Showing it again asks again, and still nobody is listed.
    const int again = Mark();
    Navigate(RSDA_StaffList::kFunctionId);
    EXPECT_EQ(CodesSince(again), (QList<uint32_t>{DictRequests::MSG_DEPT_TREE, RSDA_StaffList::MSG_DEPT_LIST}));
}

TEST_F(HrTest, ADepartmentClickShowsItsPathAndAsksForItsFirstPage) {
    ASSERT_NE(ShowRoster(), nullptr);
    const int mark = Mark();
    ClickDept(kStaffedDept);
    EXPECT_EQ(Path(), QStringLiteral("公司\\供水管理处\\营业所\\"));
    const QList<ParsedRequest> sent = RequestsSince(mark, RSDA_StaffList::MSG_STAFF_PAGE);
    ASSERT_EQ(sent.size(), 1);
    // No condition in use: a quote, two blanks and a quote.
    EXPECT_EQ(sent[0].block, PageBlock(roster->GetSafeHwnd(), " 3", "'  '", " -1", " 1"));
    EXPECT_EQ(RowIds(), Range(301, 305));
    EXPECT_EQ(Count(), QStringLiteral("数量: 5"));
    EXPECT_EQ(roster->Pager().FirstKey(), 301);
    EXPECT_EQ(roster->Pager().LastKey(), 305);
    // The server's columns, the row id hidden in column 0.
    EXPECT_EQ(roster->List().GetColumnCount(), 6);
    EXPECT_EQ(FromGbk(roster->List().GetItemText(0, 2)), QStringLiteral("张伟"));
    EXPECT_EQ(roster->List().GetItemText(0, 0), QByteArray());

    // ">|" asks for the last page from key -1 as well.
    const int last = Mark();
    Page(RSDA_StaffList::IDC_LAST);
    const QList<ParsedRequest> lastPage = RequestsSince(last, RSDA_StaffList::MSG_STAFF_PAGE);
    ASSERT_EQ(lastPage.size(), 1);
    EXPECT_EQ(lastPage[0].block, PageBlock(roster->GetSafeHwnd(), " 3", "'  '", " -1", " 3"));
    EXPECT_EQ(RowIds(), Range(311, 313));
}

TEST_F(HrTest, TheWalkThroughADepartmentAndBack) {
    ASSERT_NE(ShowRoster(), nullptr);
    ClickDept(kStaffedDept);
    const struct {
        int button;
        const char* key;
        const char* direction;
        QList<int> rows;  // what the list shows afterwards
        const char* count;
    } steps[] = {
        {RSDA_StaffList::IDC_NEXT, " 305", " 1", Range(306, 310), "数量: 5"},
        {RSDA_StaffList::IDC_NEXT, " 310", " 1", Range(311, 313), "数量: 3"},
        // Past the end: no rows come back, the last page stays with its keys.
        {RSDA_StaffList::IDC_NEXT, " 313", " 1", Range(311, 313), "数量: 3"},
        {RSDA_StaffList::IDC_LAST, " -1", " 3", Range(311, 313), "数量: 3"},
        {RSDA_StaffList::IDC_PREV, " 311", " 2", Range(306, 310), "数量: 5"},
        {RSDA_StaffList::IDC_PREV, " 306", " 2", Range(301, 305), "数量: 5"},
        // Before the start: the first page stays.
        {RSDA_StaffList::IDC_PREV, " 301", " 2", Range(301, 305), "数量: 5"},
        {RSDA_StaffList::IDC_FIRST, " -1", " 1", Range(301, 305), "数量: 5"},
    };
    for (const auto& s : steps) {
        const int mark = Mark();
        Page(s.button);
        const QList<QStringList> sent = PageRequests(mark);
        ASSERT_EQ(sent.size(), 1) << s.key << s.direction;
        EXPECT_EQ(sent[0], (QStringList{" 3", "'  '", s.key, s.direction}));
        EXPECT_EQ(RowIds(), s.rows) << s.key << s.direction;
        EXPECT_EQ(Count(), QString::fromUtf8(s.count)) << s.key << s.direction;
        EXPECT_EQ(roster->Pager().FirstKey(), s.rows.first());
        EXPECT_EQ(roster->Pager().LastKey(), s.rows.last());
    }
}

TEST_F(HrTest, KeysAreTheSmallestAndLargestIdWhateverTheRowOrder) {
    ASSERT_NE(ShowRoster(), nullptr);
    client.Server().SetHandler(RSDA_StaffList::MSG_STAFF_PAGE,
                               [](const ParsedRequest&) { return DevReply::Of(StaffRows({7, 3, 12})); });
    ClickDept(kStaffedDept);
    ASSERT_EQ(RowIds(), (QList<int>{7, 3, 12}));
    const HWND page = roster->GetSafeHwnd();
    auto pageAndBack = [&](const char* when) {
        int mark = Mark();
        Page(RSDA_StaffList::IDC_NEXT);
        QList<ParsedRequest> sent = RequestsSince(mark, RSDA_StaffList::MSG_STAFF_PAGE);
        ASSERT_EQ(sent.size(), 1) << when;
        EXPECT_EQ(sent[0].block, PageBlock(page, " 3", "'  '", " 12", " 1")) << when;
        mark = Mark();
        Page(RSDA_StaffList::IDC_PREV);
        sent = RequestsSince(mark, RSDA_StaffList::MSG_STAFF_PAGE);
        ASSERT_EQ(sent.size(), 1) << when;
        EXPECT_EQ(sent[0].block, PageBlock(page, " 3", "'  '", " 3", " 2")) << when;
    };
    pageAndBack("as listed");
    // A header click sorts the rows on the page by 工号, one way and then the other, and sends
    // nothing; the keys stay, and so do the requests.
    for (const QList<int>& sorted : {QList<int>{12, 7, 3}, QList<int>{3, 7, 12}}) {
        const int mark = Mark();
        ClickHeader(roster->List(), 1);
        EXPECT_TRUE(RequestsSince(mark).isEmpty());
        EXPECT_EQ(RowIds(), sorted);
        EXPECT_EQ(roster->Pager().FirstKey(), 3);
        EXPECT_EQ(roster->Pager().LastKey(), 12);
        pageAndBack("after a sort");
    }
}

TEST_F(HrTest, ADepartmentWithoutStaffEmptiesTheListButKeepsTheCountText) {
    ASSERT_NE(ShowRoster(), nullptr);
    ClickDept(kStaffedDept);
    Page(RSDA_StaffList::IDC_NEXT);
    ASSERT_EQ(RowIds(), Range(306, 310));
    const int mark = Mark();
    ClickDept(kEmptyDept);
    EXPECT_EQ(PageRequests(mark), (QList<QStringList>{{" 4", "'  '", " -1", " 1"}}));
    EXPECT_EQ(Path(), QStringLiteral("公司\\供水管理处\\水质科\\"));
    EXPECT_EQ(roster->List().GetItemCount(), 0);
    EXPECT_EQ(Count(), QStringLiteral("数量: 5"));
    EXPECT_EQ(roster->Pager().FirstKey(), -1);
    EXPECT_EQ(roster->Pager().LastKey(), -1);
    // ">|" there: the same.
    Page(RSDA_StaffList::IDC_LAST);
    EXPECT_EQ(roster->List().GetItemCount(), 0);
    EXPECT_EQ(Count(), QStringLiteral("数量: 5"));
}

TEST_F(HrTest, WithoutASelectedDepartmentThePagingButtonsSendNothing) {
    // A tree reply without departments leaves nothing selected.
    client.Server().SetHandler(DictRequests::MSG_DEPT_TREE, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"节点", "父节点", "层", "名称", "部门"}));
    });
    ASSERT_NE(ShowRoster(), nullptr);
    EXPECT_EQ(roster->Tree().GetCount(), 0u);
    EXPECT_EQ(Path(), QString());
    const int mark = Mark();
    for (int button : {RSDA_StaffList::IDC_FIRST, RSDA_StaffList::IDC_PREV, RSDA_StaffList::IDC_NEXT,
                       RSDA_StaffList::IDC_LAST}) {
        Page(button);
    }
    EXPECT_TRUE(RequestsSince(mark).isEmpty());
}

TEST_F(HrTest, TheFilterTextTravelsWithItsQuotesDoubled) {
    ASSERT_NE(ShowRoster(), nullptr);
    roster->Pager().SetFilterSource([] { return Gbk("aaa.id in (select id from t_yg where 姓名='张伟')"); });
    const int mark = Mark();
    ClickDept(kStaffedDept);
    const QList<ParsedRequest> sent = RequestsSince(mark, RSDA_StaffList::MSG_STAFF_PAGE);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].block, PageBlock(roster->GetSafeHwnd(), " 3",
                                       Gbk("' aaa.id in (select id from t_yg where 姓名=''张伟'') '"), " -1", " 1"));
}

TEST_F(HrTest, ARequestPastTheBoundIsRefusedBeforeThePageChanges) {
    ASSERT_NE(ShowRoster(), nullptr);
    ClickDept(kStaffedDept);
    Page(RSDA_StaffList::IDC_NEXT);
    ASSERT_EQ(RowIds(), Range(306, 310));
    // The body of a first- or last-page request for department 3 is 31 bytes plus the doubled
    // filter.
    const struct {
        QByteArray filter;
        bool sent;
    } cases[] = {
        {QByteArray(5469, 'x'), true},
        {QByteArray(5470, 'x'), false},
        {QByteArray(2734, '\'') + "x", true},
        {QByteArray(2735, '\''), false},  // 2735 bytes typed, 5470 once doubled
    };
    for (const auto& c : cases) {
        for (int button : {RSDA_StaffList::IDC_FIRST, RSDA_StaffList::IDC_LAST, RSDA_StaffList::IDC_NEXT}) {
            // ">" carries the key 310, one byte longer than -1: past the bound in every case.
            if (c.sent && button == RSDA_StaffList::IDC_NEXT) continue;
            // Each case starts from the second page.
            roster->Pager().SetFilterSource([] { return QByteArray(); });
            ClickDept(kStaffedDept);
            Page(RSDA_StaffList::IDC_NEXT);
            ASSERT_EQ(RowIds(), Range(306, 310));
            const QByteArray filter = c.filter;
            roster->Pager().SetFilterSource([filter] { return filter; });
            MessageBoxHook boxes;
            const int mark = Mark();
            Click(*roster, button);
            ASSERT_TRUE(WaitIdle());
            const QList<ParsedRequest> sent = RequestsSince(mark, RSDA_StaffList::MSG_STAFF_PAGE);
            if (c.sent) {
                ASSERT_EQ(sent.size(), 1) << c.filter.size() << " " << button;
                EXPECT_LE(sent[0].block.size() - 16, RSDA_StaffList::kMaxPageBody);
                EXPECT_EQ(boxes.Count(), 0);
                continue;
            }
            EXPECT_TRUE(sent.isEmpty()) << c.filter.size() << " " << button;
            ASSERT_EQ(boxes.Count(), 1) << c.filter.size() << " " << button;
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  筛选条件太长,请减少筛选条件."));
            // Rows, count text and keys as they were.
            EXPECT_EQ(RowIds(), Range(306, 310));
            EXPECT_EQ(Count(), QStringLiteral("数量: 5"));
            EXPECT_EQ(roster->Pager().FirstKey(), 306);
            EXPECT_EQ(roster->Pager().LastKey(), 310);
        }
    }
}

TEST_F(HrTest, ARowClickShowsTheEmployeesDetailPageUnderTheList) {
    ASSERT_NE(ShowRoster(), nullptr);
    ClickDept(kStaffedDept);
    CWebBrowser2& browser = roster->Browser();
    int mark = Mark();
    ClickRow(roster->List(), 3);
    ASSERT_TRUE(WaitIdle());
    QList<ParsedRequest> sent = RequestsSince(mark, RSDA_StaffList::MSG_STAFF_DETAIL);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].form, ParsedRequest::Form::Simple);
    EXPECT_EQ(sent[0].kind, 1u);
    EXPECT_EQ(browser.GetLocationUrl().toString(), QStringLiteral("http://127.0.0.1:8080/rsda/yg_detail.aspx?p1=304"));

    // Several rows can be selected: the first selected one is shown.
    ClickRow(roster->List(), 1, Qt::ControlModifier);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(roster->List().GetSelectedCount(), 2u);
    EXPECT_EQ(browser.GetLocationUrl().toString(), QStringLiteral("http://127.0.0.1:8080/rsda/yg_detail.aspx?p1=302"));

    // A click beside the rows asks as well; with nothing selected the answer opens nothing.
    mark = Mark();
    ClickBelowRows(roster->List());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(RequestsSince(mark, RSDA_StaffList::MSG_STAFF_DETAIL).size(), 1);
    EXPECT_EQ(roster->List().GetSelectedCount(), 0u);
    EXPECT_EQ(browser.GetLocationUrl().toString(), QStringLiteral("http://127.0.0.1:8080/rsda/yg_detail.aspx?p1=302"));

    // An answer without a row opens nothing either.
    client.Server().SetHandler(RSDA_StaffList::MSG_STAFF_DETAIL, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"地址"}));
    });
    ClickRow(roster->List(), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(browser.GetLocationUrl().toString(), QStringLiteral("http://127.0.0.1:8080/rsda/yg_detail.aspx?p1=302"));
}

TEST_F(HrTest, PagingButtonsCarryTheirTips) {
    ASSERT_NE(ShowRoster(), nullptr);
    ExpectPagingTips(*roster);
}

TEST_F(HrTest, TheLayoutFollowsThePagesSizeAndTheSplittersMoveTheirControls) {
    ASSERT_NE(ShowRoster(), nullptr);
    ASSERT_EQ(PageSizeAt(1100), QSize(1100, 1320));
    auto rect = [&](int id) { return SkinDialog::ChildRect(*roster, id); };
    const Rect heading = rect(ModulePage::kHeadingId);
    const int cx = 1100;
    const int cy = 1320;
    EXPECT_EQ(rect(RSDA_StaffList::IDC_LIST).right, cx - heading.left);
    EXPECT_EQ(rect(RSDA_StaffList::IDC_PATH).right, cx - heading.left);
    EXPECT_EQ(rect(RSDA_StaffList::IDC_COUNT).right, cx - heading.left);
    EXPECT_EQ(rect(RSDA_StaffList::IDC_BROWSER).right, cx - heading.left);
    EXPECT_EQ(rect(RSDA_StaffList::IDC_BROWSER).bottom, cy - heading.top);
    EXPECT_EQ(rect(RSDA_StaffList::IDC_TREE).bottom, cy - heading.top);
    Rect du{0, 0, 112, 12};
    roster->MapDialogRect(&du);
    EXPECT_EQ(rect(RSDA_StaffList::IDC_COUNT).Width(), du.Width());

    // The press point's cursor and a drag of dx / dy answered by the hook.
    int dx = 0;
    int dy = 0;
    ModulePage::SetDragHook([&](Point start) { return Point{start.x + dx, start.y + dy}; });
    auto press = [&](Point at) {
        Point screen = at;
        roster->ClientToScreen(&screen);
        QCursor::setPos(screen.x, screen.y);
        QTest::mousePress(roster->GetWidget(), Qt::LeftButton, {}, QPoint(at.x, at.y));
        QTest::mouseRelease(roster->GetWidget(), Qt::LeftButton, {}, QPoint(at.x, at.y));
    };
    const Rect tree0 = rect(RSDA_StaffList::IDC_TREE);
    const Rect list0 = rect(RSDA_StaffList::IDC_LIST);
    const Rect first0 = rect(RSDA_StaffList::IDC_FIRST);
    const Rect last0 = rect(RSDA_StaffList::IDC_LAST);
    dx = 40;
    press(Point{tree0.right + 2, (tree0.top + tree0.bottom) / 2});
    EXPECT_EQ(rect(RSDA_StaffList::IDC_TREE).right, tree0.right + 40);
    EXPECT_EQ(rect(RSDA_StaffList::IDC_LIST).left, list0.left + 40);
    EXPECT_EQ(rect(RSDA_StaffList::IDC_LIST).right, list0.right);
    EXPECT_EQ(rect(RSDA_StaffList::IDC_BROWSER).left, list0.left + 40);
    EXPECT_EQ(rect(RSDA_StaffList::IDC_BROWSER).right, list0.right);
    EXPECT_EQ(rect(RSDA_StaffList::IDC_FIRST).left, list0.left + 40);
    EXPECT_EQ(rect(RSDA_StaffList::IDC_LAST).left - rect(RSDA_StaffList::IDC_FIRST).left, last0.left - first0.left);
    // Clamped: the tree's right edge stays right of its left and 6 pixels left of the list's right.
    dx = 5000;
    Rect tree = rect(RSDA_StaffList::IDC_TREE);
    press(Point{tree.right + 2, (tree.top + tree.bottom) / 2});
    EXPECT_EQ(rect(RSDA_StaffList::IDC_TREE).right, list0.right - 6);
    dx = -5000;
    tree = rect(RSDA_StaffList::IDC_TREE);
    press(Point{tree.right + 2, (tree.top + tree.bottom) / 2});
    EXPECT_EQ(rect(RSDA_StaffList::IDC_TREE).right, tree0.left);
    EXPECT_EQ(rect(RSDA_StaffList::IDC_LIST).left, tree0.left + (list0.left - tree0.right));

    // The strip above the browser moves the browser's top and the list's bottom together.
    dx = 0;
    dy = 30;
    Rect browser = rect(RSDA_StaffList::IDC_BROWSER);
    Rect list = rect(RSDA_StaffList::IDC_LIST);
    press(Point{(browser.left + browser.right) / 2, browser.top - 3});
    EXPECT_EQ(rect(RSDA_StaffList::IDC_BROWSER).top, browser.top + 30);
    EXPECT_EQ(rect(RSDA_StaffList::IDC_LIST).bottom, list.bottom + 30);
    EXPECT_EQ(rect(RSDA_StaffList::IDC_BROWSER).bottom, browser.bottom);
    // Clamped: the browser's top stops 6 pixels below the list's top.
    dy = -5000;
    browser = rect(RSDA_StaffList::IDC_BROWSER);
    press(Point{(browser.left + browser.right) / 2, browser.top - 3});
    EXPECT_EQ(rect(RSDA_StaffList::IDC_BROWSER).top, list0.top + 6);
    // A press elsewhere moves nothing.
    dy = 50;
    browser = rect(RSDA_StaffList::IDC_BROWSER);
    press(Point{heading.left + 2, heading.bottom + 3});
    EXPECT_EQ(rect(RSDA_StaffList::IDC_BROWSER).top, browser.top);
}

TEST_F(HrTest, ScreenshotOfADepartmentsFirstPage) {
    ASSERT_NE(OpenModule(), nullptr);
    Module()->MoveWindow(0, 0, 1280, 760, TRUE);
    ASSERT_NE(ShowRoster(), nullptr);
    ClickDept(kStaffedDept);
    ClickRow(roster->List(), 0);
    ASSERT_TRUE(WaitIdle());
    // What the user sees: the department's path, its first five staff and their count.
    EXPECT_EQ(Path(), QStringLiteral("公司\\供水管理处\\营业所\\"));
    EXPECT_EQ(RowIds(), Range(301, 305));
    QStringList names;
    for (int row = 0; row < roster->List().GetItemCount(); ++row) names << FromGbk(roster->List().GetItemText(row, 2));
    EXPECT_EQ(names, (QStringList{"张伟", "王静", "李强", "刘洋", "陈丽"}));
    EXPECT_EQ(Count(), QStringLiteral("数量: 5"));
    EXPECT_TRUE(roster->IsWindowVisible());

    const QImage shot = Module()->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("hr_staff_roster.png")));
    // The list's first row sits where the list shows it, inside the shot.
    Rect listRect = roster->List().GetWindowRect();
    Module()->ScreenToClient(&listRect);
    EXPECT_GT(listRect.Width(), 0);
    EXPECT_LT(listRect.top, shot.height());
}
