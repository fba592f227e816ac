// The archive depot against the stand-in server: the cabinet tree on showing, the keyset paging
// through a cabinet node's archives and back, the page request byte for byte, the item tree of
// a clicked archive, the filter editor and the filter text's quotes, the request's bound, the
// layout, the splitters and what a user sees.
#include "HrDepotFixture.h"

#include "DictRequests.h"
#include "FilterBuilder.h"
#include "HrFilterUtil.h"
#include "MessageBoxHook.h"
#include "RSDA_FilterDlg.h"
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


// The page request as the depot must send it.
QByteArray DepotPageBlock(HWND page, const QByteArray& node, const QByteArray& filter, const QByteArray& key,
                          const QByteArray& direction) {
    return KeysetPageBlock(AD::MSG_ARCHIVE_PAGE, page, node, filter, key, direction);
}

const QStringList kArchive401Items{"基本材料", "  履历表", "  学历证明", "合同材料", "  劳动合同(2015)"};

}  // namespace

TEST_F(DepotTest, ShowingTheDepotLoadsOnlyTheCabinetTreeAndSelectsItsRoot) {
    ASSERT_NE(OpenModule(), nullptr);
    const int mark = Mark();
    ASSERT_NE(ShowDepot(), nullptr);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{DictRequests::MSG_CABINET_TREE}));
    const ParsedRequest tree = RequestsSince(mark, DictRequests::MSG_CABINET_TREE)[0];
    EXPECT_EQ(tree.form, ParsedRequest::Form::Simple);
    EXPECT_EQ(tree.kind, 1u);
    EXPECT_EQ(tree.handle, uint32_t(depot->GetSafeHwnd()));
    EXPECT_EQ(tree.employee, 10001);

    // The root is selected and named alone in the path edit; nothing is listed.
    TreeCtrl& t = depot->Cabinets();
    EXPECT_EQ(t.GetCount(), 6u);
    HTREEITEM root = t.GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(t.GetItemTextW(root), QStringLiteral("档案室"));
    EXPECT_EQ(t.GetSelectedItem(), root);
    EXPECT_EQ(DepotPath(), QStringLiteral("档案室"));
    EXPECT_EQ(depot->List().GetItemCount(), 0);
    EXPECT_EQ(DepotCount(), QString());
    EXPECT_EQ(depot->Items().GetCount(), 0u);
    // Both trees draw with the application's images.
    EXPECT_NE(t.GetImageList(TVSIL_NORMAL), nullptr);
    EXPECT_NE(depot->Items().GetImageList(TVSIL_NORMAL), nullptr);

    // Showing it again asks for the tree alone and keeps the list and the item tree.
    ClickCabinet(kArchiveCabinet);
    ClickArchive(0);
    ASSERT_EQ(ItemTexts(), kArchive401Items);
    const int again = Mark();
    Navigate(AD::kFunctionId);
    EXPECT_EQ(CodesSince(again), (QList<uint32_t>{DictRequests::MSG_CABINET_TREE}));
    EXPECT_EQ(ArchiveIds(), Range(401, 405));
    EXPECT_EQ(ItemTexts(), kArchive401Items);
    EXPECT_EQ(DepotPath(), QStringLiteral("档案室"));
}

TEST_F(DepotTest, ACabinetClickShowsItsPathAndAsksForItsFirstPage) {
    ASSERT_NE(ShowDepot(), nullptr);
    const int mark = Mark();
    ClickCabinet(kArchiveCabinet);
    EXPECT_EQ(DepotPath(), QStringLiteral("档案室\\一号库房\\人事档案柜\\"));
    const QList<ParsedRequest> sent = RequestsSince(mark, AD::MSG_ARCHIVE_PAGE);
    ASSERT_EQ(sent.size(), 1);
    // No condition in use: a quote, two blanks and a quote.
    EXPECT_EQ(sent[0].block, DepotPageBlock(depot->GetSafeHwnd(), " 4", "'  '", " -1", " 1"));
    EXPECT_EQ(ArchiveIds(), Range(401, 405));
    // The count with its trailing blank.
    EXPECT_EQ(DepotCount(), QStringLiteral("数量: 5 "));
    EXPECT_EQ(depot->Pager().FirstKey(), 401);
    EXPECT_EQ(depot->Pager().LastKey(), 405);
    // The server's columns, the archive id kept in the untitled column 0.
    EXPECT_EQ(depot->List().GetColumnCount(), 8);
    EXPECT_EQ(FromGbk(depot->List().GetItemText(0, 1)), QStringLiteral("张伟人事档案"));
    EXPECT_EQ(depot->List().GetItemText(0, 0), QByteArray());
}

TEST_F(DepotTest, TheWalkThroughACabinetNodeAndBack) {
    ASSERT_NE(ShowDepot(), nullptr);
    ClickCabinet(kArchiveCabinet);
    const struct {
        int button;
        const char* key;
        const char* direction;
        QList<int> rows;  // what the list shows afterwards
        const char* count;
    } steps[] = {
        {AD::IDC_NEXT, " 405", " 1", Range(406, 410), "数量: 5 "},
        {AD::IDC_NEXT, " 410", " 1", Range(411, 412), "数量: 2 "},
        // Past the end: no rows come back, the last page stays with its keys.
        {AD::IDC_NEXT, " 412", " 1", Range(411, 412), "数量: 2 "},
        {AD::IDC_LAST, " -1", " 3", Range(411, 412), "数量: 2 "},
        {AD::IDC_PREV, " 411", " 2", Range(406, 410), "数量: 5 "},
        {AD::IDC_PREV, " 406", " 2", Range(401, 405), "数量: 5 "},
        // Before the start: the first page stays.
        {AD::IDC_PREV, " 401", " 2", Range(401, 405), "数量: 5 "},
        {AD::IDC_FIRST, " -1", " 1", Range(401, 405), "数量: 5 "},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.key) + s.direction);
        // Every page answer, with rows or without, empties the item tree.
        ClickArchive(0);
        ASSERT_GT(depot->Items().GetCount() + ArchiveIds().size(), 0u);
        const int mark = Mark();
        PressPaging(s.button);
        const QList<QStringList> sent = ArchivePageRequests(mark);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0], (QStringList{" 4", "'  '", s.key, s.direction}));
        EXPECT_EQ(ArchiveIds(), s.rows);
        EXPECT_EQ(DepotCount(), QString::fromUtf8(s.count));
        EXPECT_EQ(depot->Pager().FirstKey(), s.rows.first());
        EXPECT_EQ(depot->Pager().LastKey(), s.rows.last());
        EXPECT_EQ(depot->Items().GetCount(), 0u);
    }
}

TEST_F(DepotTest, EmptyAnswersToFirstAndLastPageEmptyTheListAndTheItemsButKeepTheCount) {
    ASSERT_NE(ShowDepot(), nullptr);
    ClickCabinet(kArchiveCabinet);
    ClickArchive(0);
    ASSERT_EQ(ItemTexts(), kArchive401Items);
    // The sample cabinet node without archives answers with no rows.
    const int mark = Mark();
    ClickCabinet(kEmptyCabinet);
    EXPECT_EQ(ArchivePageRequests(mark), (QList<QStringList>{{" 3", "'  '", " -1", " 1"}}));
    EXPECT_EQ(DepotPath(), QStringLiteral("档案室\\一号库房\\文书档案柜\\"));
    EXPECT_EQ(depot->List().GetItemCount(), 0);
    EXPECT_EQ(DepotCount(), QStringLiteral("数量: 5 "));
    EXPECT_EQ(depot->Pager().FirstKey(), -1);
    EXPECT_EQ(depot->Pager().LastKey(), -1);
    EXPECT_EQ(depot->Items().GetCount(), 0u);
    // ">|" there: the same.
    PressPaging(AD::IDC_LAST);
    EXPECT_EQ(depot->List().GetItemCount(), 0);
    EXPECT_EQ(DepotCount(), QStringLiteral("数量: 5 "));
}

TEST_F(DepotTest, AnArchiveClickShowsItsItemsAndEmptySpaceEmptiesThem) {
    ASSERT_NE(ShowDepot(), nullptr);
    ClickCabinet(kArchiveCabinet);
    int mark = Mark();
    ClickArchive(0);
    const QList<ParsedRequest> sent = RequestsSince(mark, AD::MSG_ITEM_TREE);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].block,
              U32(1) + U32(uint32_t(depot->GetSafeHwnd())) + U32(0) + U32(0) + U32(AD::MSG_ITEM_TREE) + CellBytes(" 401"));
    EXPECT_EQ(ItemTexts(), kArchive401Items);
    TreeCtrl& items = depot->Items();
    EXPECT_EQ(items.GetSelectedItem(), items.GetRootItem());
    EXPECT_EQ(items.GetItemData(items.GetRootItem()), DWORD_PTR(4011));

    // Another archive: its one item; one without items: an empty tree.
    ClickArchive(1);
    EXPECT_EQ(ItemTexts(), QStringList{"履历表"});
    ClickArchive(2);
    EXPECT_EQ(ItemTexts(), QStringList());

    // A click beside the rows: the selection goes, the tree is emptied and nothing is sent.
    ClickArchive(0);
    ASSERT_EQ(ItemTexts(), kArchive401Items);
    mark = Mark();
    ClickBelowRows(depot->List());
    EXPECT_FALSE(SentSince(mark));
    EXPECT_EQ(depot->List().GetSelectedCount(), 0u);
    EXPECT_EQ(depot->Items().GetCount(), 0u);
}

TEST_F(DepotTest, AnAnswerUnderTheOtherListCodeFillsTheListAlike) {
    ASSERT_NE(ShowDepot(), nullptr);
    ClickCabinet(kArchiveCabinet);
    ClickArchive(0);
    ASSERT_GT(depot->Items().GetCount(), 0u);
    // The next page request is held and answered under 66054.
    client.Server().SetHandler(AD::MSG_ARCHIVE_PAGE, [](const ParsedRequest&) { return DevReply::NoReply(); });
    const int from = Mark();
    Click(*depot, AD::IDC_NEXT);
    std::optional<DevServer::Received> held = client.Server().WaitForRequest(AD::MSG_ARCHIVE_PAGE, 5000, from);
    ASSERT_TRUE(held.has_value());
    ParsedRequest other = *held->request;
    other.code = AD::MSG_ARCHIVE_LIST;
    ResultSetBuilder rows(QStringList{"id", "档案标题"});
    rows.AddRow({"420", "甲"}).AddRow({"418", "乙"}).AddRow({"425", "丙"});
    ASSERT_TRUE(client.Server().SendReply(held->client, other, DevReply::Of(rows)));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ArchiveIds(), (QList<int>{420, 418, 425}));
    EXPECT_EQ(DepotCount(), QStringLiteral("数量: 3 "));
    EXPECT_EQ(depot->Pager().FirstKey(), 418);
    EXPECT_EQ(depot->Pager().LastKey(), 425);
    EXPECT_EQ(depot->Items().GetCount(), 0u);
}

TEST_F(DepotTest, WithoutASelectedCabinetNodeThePagingButtonsSendNothing) {
    // A tree reply without nodes leaves nothing selected.
    client.Server().SetHandler(DictRequests::MSG_CABINET_TREE, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"节点", "父节点", "层", "名称", "库柜"}));
    });
    ASSERT_NE(ShowDepot(), nullptr);
    EXPECT_EQ(depot->Cabinets().GetCount(), 0u);
    EXPECT_EQ(DepotPath(), QString());
    const int mark = Mark();
    for (int button : {AD::IDC_FIRST, AD::IDC_PREV, AD::IDC_NEXT, AD::IDC_LAST}) PressPaging(button);
    EXPECT_FALSE(SentSince(mark));
}

TEST_F(DepotTest, TheFilterEditorOffersTheDepotsCaptionsAndTheNextPageCarriesItsText) {
    ASSERT_NE(ShowDepot(), nullptr);
    QStringList captions;
    QByteArray title = "unset";
    int opened = 0;
    {
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto& dlg = dynamic_cast<RSDA_FilterDlg&>(d);
            ++opened;
            EXPECT_TRUE(client.MainWnd().GetModalFlag());
            for (const QByteArray& c : dlg.m_captions) captions << FromGbk(c);
            title = dlg.m_title;
            dlg.m_table = MakeFilterTable({{"档案标题", FilterOps::kLike, "合同", ""}});
            d.EndDialog(IDOK);
        });
        const int mark = Mark();
        Click(*depot, AD::IDC_FILTER);
        // Closing the editor sends nothing.
        EXPECT_FALSE(SentSince(mark));
    }
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(client.MainWnd().GetModalFlag());
    EXPECT_EQ(title, QByteArray());
    EXPECT_EQ(captions,
              (QStringList{"档案归属对象", "档案类型",     "档案标题",      "类号",          "卷号",
                           "顺序号",       "保密等级",     "创建日期",      "创建人",        "创建备注",
                           "保管期限",     "借出",         "借出日期",      "借出人",        "借出备注",
                           "件内_名称",    "件内_档案类型", "件内_类号",    "件内_卷号",     "件内_顺序号",
                           "件内_保密等级", "件内_分类",   "件内_份数",     "件内_页数",     "件内_保管期限",
                           "件内_创建日期", "件内_创建人", "件内_创建备注", "件内_借出",     "件内_借出日期",
                           "件内_借出人",  "件内_借出备注"}));
    // The next cabinet click carries it; the sample server narrows the node to two archives.
    const int mark = Mark();
    ClickCabinet(kArchiveCabinet);
    EXPECT_EQ(ArchivePageRequests(mark),
              (QList<QStringList>{{" 4",
                                   "'  where (aaa.u_id in (select u_id from t_depot_mx where u_status=1 and u_title "
                                   "like ''%合同%'')) '",
                                   " -1", " 1"}}));
    EXPECT_EQ(ArchiveIds(), (QList<int>{404, 412}));
    EXPECT_EQ(DepotCount(), QStringLiteral("数量: 2 "));
}

TEST_F(DepotTest, TheFiltersQuotesAreDoubledBeforeTheTextIsWrapped) {
    ASSERT_NE(ShowDepot(), nullptr);
    // A quote typed in a value is doubled by the builder, and every quote again for transport.
    depot->Filters() = MakeFilterTable({{"创建人", FilterOps::kEqual, "O'Neil", ""}});
    const int mark = Mark();
    ClickCabinet(kArchiveCabinet);
    const QList<ParsedRequest> sent = RequestsSince(mark, AD::MSG_ARCHIVE_PAGE);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].block,
              DepotPageBlock(depot->GetSafeHwnd(), " 4",
                             "'  where (aaa.u_id in (select u_id from t_depot_mx where u_status=1 and u_cjr = ''O''''Neil'')) '",
                             " -1", " 1"));
}

TEST_F(DepotTest, ARequestPastTheWholeBlockIsRefusedBeforeThePageChanges) {
    ASSERT_NE(ShowDepot(), nullptr);
    // The body of a first- or last-page request for node 4 is 31 bytes plus the doubled filter;
    // the whole block (16 bytes of header) may take 6964 bytes.
    const struct {
        QByteArray filter;
        bool sent;
    } cases[] = {
        {QByteArray(6917, 'x'), true},
        {QByteArray(6918, 'x'), false},
        {QByteArray(3458, '\'') + "x", true},
        {QByteArray(3459, '\''), false},  // 3459 bytes, 6918 once doubled
    };
    for (const auto& c : cases) {
        for (int button : {AD::IDC_FIRST, AD::IDC_LAST, AD::IDC_NEXT}) {
            SCOPED_TRACE(std::to_string(c.filter.size()) + " " + std::to_string(button));
            // ">" carries the key 410, two bytes longer than -1: past the bound in every case.
            if (c.sent && button == AD::IDC_NEXT) continue;
            depot->Pager().SetFilterSource([] { return QByteArray(); });
            ClickCabinet(kArchiveCabinet);
            PressPaging(AD::IDC_NEXT);
            ASSERT_EQ(ArchiveIds(), Range(406, 410));
            const QByteArray filter = c.filter;
            depot->Pager().SetFilterSource([filter] { return filter; });
            MessageBoxHook boxes;
            const int mark = Mark();
            PressPaging(button);
            const QList<ParsedRequest> sent = RequestsSince(mark, AD::MSG_ARCHIVE_PAGE);
            if (c.sent) {
                ASSERT_EQ(sent.size(), 1);
                EXPECT_EQ(sent[0].block.size(), RequestBlock::kMaxSize);
                EXPECT_EQ(boxes.Count(), 0);
                continue;
            }
            EXPECT_TRUE(sent.isEmpty());
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  筛选条件太长,请减少筛选条件."));
            EXPECT_EQ(ArchiveIds(), Range(406, 410));
            EXPECT_EQ(DepotCount(), QStringLiteral("数量: 5 "));
            EXPECT_EQ(depot->Pager().FirstKey(), 406);
            EXPECT_EQ(depot->Pager().LastKey(), 410);
        }
    }
}

TEST_F(DepotTest, PagingButtonsCarryTheirTips) {
    ASSERT_NE(ShowDepot(), nullptr);
    ExpectPagingTips(*depot);
}

TEST_F(DepotTest, TheLayoutFollowsThePagesSizeAndTheSplittersKeepTheirBounds) {
    ASSERT_NE(ShowDepot(), nullptr);
    ASSERT_EQ(PageSizeAt(1100), QSize(1100, 1320));
    auto rect = [&](int id) { return SkinDialog::ChildRect(*depot, id); };
    const Rect heading = rect(ModulePage::kHeadingId);
    const int cx = 1100;
    const int cy = 1320;
    const Rect list0 = rect(AD::IDC_LIST);
    EXPECT_EQ(list0.right, cx - heading.left);
    EXPECT_EQ(rect(AD::IDC_PATH).right, list0.right);
    EXPECT_EQ(rect(AD::IDC_COUNT).right, list0.right);
    EXPECT_EQ(rect(AD::IDC_ITEMS).right, cx - heading.left);
    EXPECT_EQ(rect(AD::IDC_ITEMS).bottom, cy - heading.top);
    EXPECT_EQ(rect(AD::IDC_CABINETS).bottom, cy - heading.top);
    // The list keeps its height, the count its width; the buttons stay.
    Rect du{0, 0, 71, 12};
    depot->MapDialogRect(&du);
    EXPECT_EQ(rect(AD::IDC_COUNT).Width(), du.Width());
    Rect listDu{217, 88, 217 + 245, 88 + 150};
    depot->MapDialogRect(&listDu);
    EXPECT_EQ(list0.Height(), listDu.Height());
    Rect firstDu{217, 74, 217 + 18, 74 + 12};
    depot->MapDialogRect(&firstDu);
    EXPECT_EQ(rect(AD::IDC_FIRST).left, firstDu.left);

    int dx = 0;
    int dy = 0;
    ModulePage::SetDragHook([&](Point start) { return Point{start.x + dx, start.y + dy}; });
    auto press = [&](Point at) {
        Point screen = at;
        depot->ClientToScreen(&screen);
        QCursor::setPos(screen.x, screen.y);
        QTest::mousePress(depot->GetWidget(), Qt::LeftButton, {}, QPoint(at.x, at.y));
        QTest::mouseRelease(depot->GetWidget(), Qt::LeftButton, {}, QPoint(at.x, at.y));
    };
    const Rect tree0 = rect(AD::IDC_CABINETS);
    const Rect items0 = rect(AD::IDC_ITEMS);
    const Rect first0 = rect(AD::IDC_FIRST);
    const Rect last0 = rect(AD::IDC_LAST);
    auto pressTreeStrip = [&] {
        const Rect tree = rect(AD::IDC_CABINETS);
        press(Point{tree.right + 2, (tree.top + tree.bottom) / 2});
    };
    dx = 40;
    pressTreeStrip();
    EXPECT_EQ(rect(AD::IDC_CABINETS).right, tree0.right + 40);
    EXPECT_EQ(rect(AD::IDC_LIST).left, list0.left + 40);
    EXPECT_EQ(rect(AD::IDC_LIST).right, list0.right);
    EXPECT_EQ(rect(AD::IDC_ITEMS).left, items0.left + 40);
    EXPECT_EQ(rect(AD::IDC_ITEMS).right, list0.right);
    EXPECT_EQ(rect(AD::IDC_FIRST).left, list0.left + 40);
    EXPECT_EQ(rect(AD::IDC_LAST).left - rect(AD::IDC_FIRST).left, last0.left - first0.left);
    // Far right: the tree ends 6 pixels before the list's right edge.
    dx = 5000;
    pressTreeStrip();
    EXPECT_EQ(rect(AD::IDC_CABINETS).right, list0.right - 6);
    EXPECT_EQ(rect(AD::IDC_FIRST).left, rect(AD::IDC_LIST).left);
    // Far left: the tree is zero wide.
    dx = -5000;
    pressTreeStrip();
    EXPECT_EQ(rect(AD::IDC_CABINETS).right, tree0.left);
    EXPECT_EQ(rect(AD::IDC_CABINETS).Width(), 0);
    EXPECT_EQ(rect(AD::IDC_LIST).left, tree0.left + (list0.left - tree0.right));
    EXPECT_EQ(rect(AD::IDC_ITEMS).left, rect(AD::IDC_LIST).left);
    EXPECT_EQ(rect(AD::IDC_ITEMS).right, rect(AD::IDC_LIST).right);

    // The strip above the item tree moves its top and the list's bottom together.
    dx = 0;
    dy = 30;
    auto pressItemsStrip = [&] {
        const Rect items = rect(AD::IDC_ITEMS);
        press(Point{(items.left + items.right) / 2, items.top - 3});
    };
    Rect items = rect(AD::IDC_ITEMS);
    Rect list = rect(AD::IDC_LIST);
    pressItemsStrip();
    EXPECT_EQ(rect(AD::IDC_ITEMS).top, items.top + 30);
    EXPECT_EQ(rect(AD::IDC_LIST).bottom, list.bottom + 30);
    EXPECT_EQ(rect(AD::IDC_ITEMS).bottom, items.bottom);
    // Far down: the item tree is zero high.
    dy = 5000;
    pressItemsStrip();
    EXPECT_EQ(rect(AD::IDC_ITEMS).top, items0.bottom);
    EXPECT_EQ(rect(AD::IDC_ITEMS).Height(), 0);
    // Far up: its top stops 6 pixels below the list's top.
    dy = -5000;
    pressItemsStrip();
    EXPECT_EQ(rect(AD::IDC_ITEMS).top, list0.top + 6);
    EXPECT_LE(rect(AD::IDC_LIST).bottom, rect(AD::IDC_ITEMS).top);
    // A press elsewhere moves nothing and gives the heading the focus.
    dy = 50;
    items = rect(AD::IDC_ITEMS);
    press(Point{heading.left + 2, heading.bottom + 3});
    EXPECT_EQ(rect(AD::IDC_ITEMS).top, items.top);
    ModulePage::SetDragHook(nullptr);
}

TEST_F(DepotTest, ScreenshotOfACabinetNodesArchivesAndAnArchivesItems) {
    ASSERT_NE(OpenModule(), nullptr);
    Module()->MoveWindow(0, 0, 1280, 760, TRUE);
    ASSERT_NE(ShowDepot(), nullptr);
    ClickCabinet(kArchiveCabinet);
    ClickArchive(0);
    // What the user sees: the cabinet's path, its first five archives with their count, and the
    // clicked archive's items.
    EXPECT_TRUE(depot->IsWindowVisible());
    EXPECT_EQ(DepotPath(), QStringLiteral("档案室\\一号库房\\人事档案柜\\"));
    QStringList titles;
    for (int row = 0; row < depot->List().GetItemCount(); ++row) titles << FromGbk(depot->List().GetItemText(row, 1));
    EXPECT_EQ(titles, (QStringList{"张伟人事档案", "王静人事档案", "李强人事档案", "刘洋劳动合同", "陈丽人事档案"}));
    EXPECT_EQ(DepotCount(), QStringLiteral("数量: 5 "));
    EXPECT_EQ(ItemTexts(), kArchive401Items);
    EXPECT_EQ(depot->List().GetNextItem(-1, LVNI_SELECTED), 0);

    // The whole page, as the user scrolls through it.
    const QImage shot = depot->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("hr_archive_depot.png")));
    // The three framed areas lie inside the shot, side by side and one above the other, each
    // with its 0xA9A9A9 frame one pixel outside.
    auto inShot = [&](Wnd& w) {
        Rect r = w.GetWindowRect();
        depot->ScreenToClient(&r);
        return r;
    };
    const Rect tree = inShot(depot->Cabinets());
    const Rect list = inShot(depot->List());
    const Rect items = inShot(depot->Items());
    for (const Rect& r : {tree, list, items}) {
        ASSERT_GT(r.Width(), 0);
        ASSERT_LT(r.bottom, shot.height());
        ASSERT_LT(r.right, shot.width());
        EXPECT_EQ(shot.pixel(r.left - 1, (r.top + r.bottom) / 2) & 0xFFFFFF, 0xA9A9A9u);
    }
    EXPECT_LT(tree.right, list.left);
    EXPECT_LT(list.bottom, items.top);
    EXPECT_EQ(items.left, list.left);
}
