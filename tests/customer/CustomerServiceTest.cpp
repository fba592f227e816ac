// The customer-service module against the stand-in server with its sample data: the module the
// main window opens after login, its frame, and the customer information page driven through
// its real controls.
#include "Button.h"
#include "CKORVELDlg.h"
#include "CWnd_DA.h"
#include "Comm_L.h"
#include "Comm_Tree.h"
#include "CustomerServiceFixture.h"
#include "DA_CustomerInfo.h"
#include "DevServer.h"
#include "Gbk.h"
#include "ListView.h"
#include "ModuleTest.h"
#include "MessageBoxHook.h"
#include "ModuleRegistry.h"
#include "PermPageKit.h"
#include "Perm_Period.h"
#include "Perm_RoleAssign.h"
#include "Perm_RoleDef.h"
#include "RequestBlock.h"
#include "ResultSetBuilder.h"
#include "TestUtil.h"
#include "TestWireBytes.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using testutil::FromGbk;
using testutil::Gbk;

// Returns the headings without rows, and the caller appends its rows in this column order. The
// count is odd on purpose of the layout: two columns fill one detail row, so seven columns leave
// the second half of the last row empty.
ResultSetBuilder SevenColumns() {
    ResultSetBuilder t(QStringList{"id", "户号", "用户名称", "营业区域", "锁定标志", "欠停标志", "停水保户标志"});
    return t;
}

}  // namespace

// --- the module window and frame ------------------------------------------------------------

TEST_F(CustomerServiceTest, LoginLandsInTheModuleWithItsTreeAndNoPage) {
    // The pointer is used unchecked because SetUp has already asserted that the module exists, and
    // a fatal failure there keeps the test body from running.
    ModuleWnd* module = Module();
    EXPECT_TRUE(module->IsWindowVisible());
    EXPECT_STREQ(module->GetRuntimeClassName(), "CWnd_DA");
    EXPECT_EQ(module->GetTemplateId(), 254);
    EXPECT_EQ(Frame().GetTemplateId(), 255);
    // Page() finds the page by its function id, so this works although no page is visible yet. It
    // dereferences the result of a dynamic_cast, so a page that is absent or of another type would
    // crash here instead of failing an expectation.
    EXPECT_EQ(Page().GetTemplateId(), 256);
    EXPECT_EQ(module->PaneWidth(), 180);

    // The tree: a code-only request for root 51024 from the tree's window; node 51124 selected,
    // no page shown.
    auto request = client.Server().WaitForRequest(51024);
    // This has to be fatal, since the optional is dereferenced next. The expected block carries
    // the window handle of the tree, not that of the frame or the page.
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->request->block,
              RequestBlock::CodeOnly(1, module->Pane().Tree().GetSafeHwnd(), 51024).Bytes());
    // The server having recorded the request does not mean the client has handled the reply, so
    // the selected node may be read only once the tree has nodes.
    ASSERT_TRUE(testutil::WaitUntil([&] { return !module->Pane().Tree().Nodes().empty(); }));
    EXPECT_EQ(module->Pane().Tree().CurrentFunctionId(), 51124);
    EXPECT_EQ(Frame().VisiblePage(), nullptr);
    EXPECT_EQ(Frame().PageSlot(0), &Page());
    EXPECT_EQ(Frame().MinPageWidth(), 1000);

    // No page loaded anything yet: the first showing starts the dictionaries.
    for (const auto& r : RequestsSince(0)) EXPECT_NE(r.code, 16104u);
}

// A web page node makes the frame itself send the request, under its own window handle and with
// the employee number. The address that results is collected in opened, while the page shown
// before stays in place.
TEST_F(CustomerServiceTest, WebPageNodeOpensTheModulePageAndKeepsTheVisiblePage) {
    OpenPage();
    ModulePage* before = Frame().VisiblePage();
    ASSERT_EQ(before, &Page());

    // Taken after OpenPage, so the requests of the dictionary chain lie before this index and the
    // wait below looks only at what the node selection sends.
    const int from = client.Server().RecordCount();
    Module()->Pane().Tree().SendSelection(Point{1, 1}, 91025);
    auto request = client.Server().WaitForRequest(91025, 5000, from);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->request->block, RequestBlock::Simple(1, Frame().GetSafeHwnd(), 91025, kEmployee).Bytes());
    ASSERT_TRUE(testutil::WaitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0], "http://127.0.0.1:8080/portal/index.aspx?p1=da_default");
    EXPECT_EQ(Frame().VisiblePage(), before);

    // A request code names no page: it changes nothing and sends nothing.
    const int count = Mark();
    // The mark above is taken after the 91025 request, so the empty list below speaks for this
    // navigation alone.
    Navigate(51534);
    EXPECT_EQ(Frame().VisiblePage(), before);
    EXPECT_TRUE(RequestsSince(count).isEmpty());
}

// The width is raised to 1000 first and the height follows from the raised width, at 1.2 times:
// 700 gives 1000 x 1200, not a height of 840, and 1500 gives 1500 x 1800.
TEST_F(CustomerServiceTest, PagesAreNeverNarrowerThanAThousandPixels) {
    OpenPage();
    EXPECT_EQ(PageSizeAt(700), QSize(1000, 1200));
    EXPECT_EQ(PageSizeAt(1500), QSize(1500, 1800));
}

TEST_F(CustomerServiceTest, ThePermissionPagesShowTheModulesSampleRows) {
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Module()->Pane().Tree().Nodes().empty(); }));
    ASSERT_TRUE(WaitIdle());

    // 角色定义: the module's roles over its permission tree; a role ticks its rights.
    Navigate(51724);
    // Navigate changes the visible page, so the cast checks both that a page is shown and that it
    // is of the expected class. The assertion must be fatal because the pointer is used from here
    // on.
    auto* roleDef = dynamic_cast<Perm_RoleDef*>(Frame().VisiblePage());
    ASSERT_NE(roleDef, nullptr);
    EXPECT_EQ(ColumnTexts(roleDef->RoleList(), "角色名称"), (QStringList{"档案员", "档案审核员", "权限管理员"}));
    EXPECT_EQ(ColumnTexts(roleDef->RoleList(), "标志"), (QStringList{"有效", "有效", "无效"}));
    EXPECT_EQ(roleDef->PermTree().GetCount(), 8u);
    for (const char* node : {"客户信息", "基本信息", "工单审核", "权限周期"})
        EXPECT_NE(FindTreeItem(roleDef->PermTree(), QString::fromUtf8(node)), nullptr) << node;
    // Clicking row 1 loads the role into the name field and ticks its rights in the tree. The
    // ticked set is read back as ids, each between B and E: 51124 and 51524 give "B51124EB51524E".
    ClickRow(roleDef->RoleList(), 1);
    EXPECT_EQ(FromGbk(roleDef->GetDlgItemText(1002)), QStringLiteral("档案审核员"));
    EXPECT_EQ(PermPageKit::CollectSet(roleDef->PermTree()), QByteArray("B51124EB51524E"));

    // 角色分配: a role lists its staff, an employee ticks the extra rights.
    Navigate(51734);
    auto* roleAssign = dynamic_cast<Perm_RoleAssign*>(Frame().VisiblePage());
    ASSERT_NE(roleAssign, nullptr);
    EXPECT_EQ(roleAssign->RoleList().GetItemCount(), 3);
    int mark = Mark();
    // Row 1 is clicked before row 0 so that the staff list goes from two names to one. Rows left
    // over from the previous role would show up in the second comparison.
    ClickRow(roleAssign->RoleList(), 1);
    ASSERT_TRUE(WaitIdle());
    // value(0) yields a default-constructed request when none was recorded, so a missing 51754
    // fails the comparison instead of reading past the end of the list. The parameter is the
    // role's id, 2, and not the row index 1.
    EXPECT_EQ(RequestsSince(mark, 51754).value(0).params, QList<QByteArray>{"2"});
    EXPECT_EQ(ColumnTexts(roleAssign->StaffList(), "姓名"), (QStringList{"王芳", "李华"}));
    ClickRow(roleAssign->RoleList(), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ColumnTexts(roleAssign->StaffList(), "姓名"), (QStringList{"张明"}));
    // The mark is moved forward so that the staff click is judged on its own request. That request
    // passes the employee number of the clicked row, 10001.
    mark = Mark();
    ClickRow(roleAssign->StaffList(), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(RequestsSince(mark, 51794).value(0).params, QList<QByteArray>{"10001"});
    EXPECT_EQ(PermPageKit::CollectSet(roleAssign->ExtraTree()), QByteArray("B51524E"));

    // 权限周期: 工单审核 has one period, 基本信息 none.
    Navigate(51744);
    auto* period = dynamic_cast<Perm_Period*>(Frame().VisiblePage());
    ASSERT_NE(period, nullptr);
    // The order of the two nodes matters: the one with a period comes first, so the second pass
    // also shows that its row, 8:30:00, is gone when a node without periods is chosen.
    const struct {
        const char* node;
        QByteArray id;
        QStringList starts;
    } nodes[] = {{"工单审核", "51524", {"8:30:00"}}, {"基本信息", "51124", {}}};
    for (const auto& n : nodes) {
        HTREEITEM item = FindTreeItem(period->PermTree(), QString::fromUtf8(n.node));
        // Fatal, because the item is clicked next; the node's name in the message tells which pass
        // of the loop failed.
        ASSERT_NE(item, nullptr) << n.node;
        mark = Mark();
        ClickTreeItem(period->PermTree(), item);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(RequestsSince(mark, 51824).value(0).params, QList<QByteArray>{n.id}) << n.node;
        EXPECT_EQ(ColumnTexts(period->PeriodList(), "开始时间"), n.starts) << n.node;
    }
}

// --- the dictionary chain ---------------------------------------------------------------------

TEST_F(CustomerServiceTest, ChainRunsInOrderWithSimpleRequestsOnEveryShowing) {
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Module()->Pane().Tree().Nodes().empty(); }));
    ASSERT_TRUE(client.WaitIdle());
    const HWND page = Page().GetSafeHwnd();
    // The second pass selects the node again while the page is already visible. The full chain is
    // expected again, so the dictionaries are not kept from the first showing.
    for (int showing = 0; showing < 2; ++showing) {
        const int from = client.Server().RecordCount();
        Module()->Pane().Tree().SendSelection(Point{1, 1}, DA_CustomerInfo::kFunctionId);
        // Checked without waiting: the page is visible as soon as the selection returns, before
        // its dictionaries have arrived.
        EXPECT_EQ(Frame().VisiblePage(), &Page());
        // 19044 is the last code of the chain. Once it is recorded and the client is idle, the
        // list of sent requests is complete and can be compared by position with kChainCodes.
        ASSERT_TRUE(client.Server().WaitForRequest(19044, 5000, from).has_value());
        ASSERT_TRUE(client.WaitIdle());
        const QList<ParsedRequest> sent = RequestsSince(from);
        ASSERT_EQ(sent.size(), kChainCodes.size()) << "showing " << showing;
        for (int i = 0; i < sent.size(); ++i) {
            // {kind 1, the page, 0, 0, code, employee number}: 24 bytes each.
            EXPECT_EQ(sent[i].block, RequestBlock::Simple(1, page, kChainCodes[i], kEmployee).Bytes()) << i;
        }
    }

    // The combo boxes hold the sample dictionaries, sorted, each name with its id.
    ComboBox* areas = Page().Dictionary(1109);
    ASSERT_NE(areas, nullptr);
    ASSERT_EQ(areas->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // Name and id are read from the same row and matched through the map, so the check holds
        // whatever the row order is; an id that is not in the map gives an empty string and fails.
        // The order is checked separately, on the raw bytes.
        const QByteArray name = areas->GetLBText(i);
        const uint32_t id = uint32_t(areas->GetItemData(i));
        EXPECT_EQ(FromGbk(name), (QMap<uint32_t, QString>{{11, "城东营业所"}, {12, "城西营业所"}, {17, "开发区营业所"}}).value(id));
        if (i > 0) EXPECT_LT(areas->GetLBText(i - 1), name);  // GBK byte order
    }
    EXPECT_EQ(Page().Dictionary(1090)->GetCount(), 5);
    EXPECT_EQ(Page().Dictionary(1111)->GetCount(), 4);
    EXPECT_EQ(Page().Dictionary(1234), nullptr);
}

TEST_F(CustomerServiceTest, EachStepWaitsForThePreviousReply) {
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Module()->Pane().Tree().Nodes().empty(); }));
    ASSERT_TRUE(client.WaitIdle());
    // Holding back the reply to the second code stops the chain at a known point. The request is
    // kept in held so that the test can answer it by hand later.
    client.Server().SetHandler(7045, [](const ParsedRequest&) { return DevReply::NoReply(); });
    const int from = client.Server().RecordCount();
    Module()->Pane().Tree().SendSelection(Point{1, 1}, DA_CustomerInfo::kFunctionId);
    auto held = client.Server().WaitForRequest(7045, 5000, from);
    ASSERT_TRUE(held.has_value());

    // A probe that the server answers: by the time it arrives nothing followed 7045.
    client.MainWnd().SendSimpleRequest(99994, 0, 1);
    ASSERT_TRUE(client.Server().WaitForRequest(99994, 5000, from).has_value());
    // 8944 is the code right after 7045 in the chain. Had the page sent it without waiting for the
    // reply, it would have been recorded ahead of the probe.
    for (const auto& r : RequestsSince(from)) EXPECT_NE(r.code, 8944u);

    // The held reply arrives, without rows: its combo stays empty and the chain goes on.
    ASSERT_TRUE(client.Server().SendReply(held->client, *held->request, DevReply::Of(ResultSetBuilder(QStringList{"id", "名称"}))));
    // Waiting for the next code and then for the last one shows that a reply with headings but no
    // rows counts as an answer and does not end the chain.
    ASSERT_TRUE(client.Server().WaitForRequest(8944, 5000, from).has_value());
    ASSERT_TRUE(client.Server().WaitForRequest(19044, 5000, from).has_value());
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(Page().Dictionary(1021)->GetCount(), 0);
    EXPECT_EQ(Page().Dictionary(1024)->GetCount(), 3);
}

TEST_F(CustomerServiceTest, DictionaryRowsShorterThanReadGiveEmptyNames) {
    // A one-column dictionary: each row has its id and no name cell. The name reads as empty
    // text; a trailing run of fewer cells than columns is no row.
    QByteArray raw = testutil::U32(1);
    // The raw result is the column count followed by the cells, headings first. With one column,
    // "id" is the heading and "17" and "12" are two complete rows.
    for (const QByteArray& c : {QByteArray("id"), QByteArray("17"), QByteArray("12")}) testutil::PutCell(raw, c);
    client.Server().SetHandler(7034, [raw](const ParsedRequest&) { return DevReply::RawResult(raw); });
    // A two-column table whose last row lacks its name cell: that run is not a row.
    QByteArray shortRun = testutil::U32(2);
    // With two columns the cells pair up as the headings, then the row (1, 欠费锁定). The single "2"
    // left at the end cannot fill a row, which is why the combo box below holds one entry.
    for (const QByteArray& c : {QByteArray("id"), Gbk("名称"), QByteArray("1"), Gbk("欠费锁定"), QByteArray("2")})
        testutil::PutCell(shortRun, c);
    client.Server().SetHandler(51294, [shortRun](const ParsedRequest&) { return DevReply::RawResult(shortRun); });
    // The handlers have to be in place before this call, because showing the page is what requests
    // the dictionaries.
    OpenPage();

    ComboBox* areas = Page().Dictionary(1109);
    ASSERT_EQ(areas->GetCount(), 2);
    EXPECT_EQ(areas->GetLBText(0), QByteArray());
    EXPECT_EQ(areas->GetLBText(1), QByteArray());
    ComboBox* locks = Page().Dictionary(1110);
    ASSERT_EQ(locks->GetCount(), 1);
    EXPECT_EQ(FromGbk(locks->GetLBText(0)), "欠费锁定");
    EXPECT_EQ(locks->GetItemData(0), DWORD_PTR(1));
    // A code found in a dictionary whose name is empty shows as the empty name.
    EXPECT_EQ(Page().TranslateCustomerCell(Gbk("营业区域"), "17"), QByteArray());
    // Id 2 stood in the incomplete run, so the dictionary has no entry for it and the code comes
    // back unchanged. Compare 17 above: it has an entry, and its empty name is used.
    EXPECT_EQ(Page().TranslateCustomerCell(Gbk("锁定类型"), "2"), QByteArray("2"));
}

// --- searching ------------------------------------------------------------------------------

TEST_F(CustomerServiceTest, EveryConditionSendsItsCodeExactAndFuzzy) {
    OpenPage();
    const HWND page = Page().GetSafeHwnd();
    ASSERT_EQ(Page().ConditionCombo().GetCount(), DA_CustomerInfo::kConditionCount);
    EXPECT_EQ(Page().ConditionCombo().GetCurSel(), 0);
    const char* const texts[] = {"户号", "用户名称", "装表位置", "水表编号", "电话", "手机", "表册号"};
    const uint32_t codes[] = {51224, 51234, 51244, 51254, 51264, 51274, 51284};
    for (int i = 0; i < DA_CustomerInfo::kConditionCount; ++i) {
        EXPECT_EQ(FromGbk(Page().ConditionCombo().GetLBText(i)), QString::fromUtf8(texts[i]));
        EXPECT_EQ(uint32_t(Page().ConditionCombo().GetItemData(i)), codes[i]);
        for (bool fuzzy : {false, true}) {
            const int from = client.Server().RecordCount();
            // The blanks around the number show that trimming happens before the request is built:
            // the parameters carry 12 without them.
            Search(i, "  12 ", fuzzy);
            auto request = client.Server().WaitForRequest(codes[i], 5000, from);
            ASSERT_TRUE(request.has_value()) << texts[i] << " fuzzy " << fuzzy;
            const ParsedRequest& r = *request->request;
            RequestBlock expected(1, page, codes[i]);
            // The search text goes out twice, first in single quotes and last as it is, with the
            // fuzzy flag between them. This holds for numeric and text conditions alike, so 12
            // gives '12', then 0 or 1, then 12.
            expected.AddParam("'12'").AddParam(fuzzy ? "1" : "0").AddParam("12");
            EXPECT_EQ(r.block, expected.Bytes()) << texts[i] << " fuzzy " << fuzzy;
            // The replies to this search must be finished before the next pass takes its record
            // count, or their follow-up requests would be counted with the next search.
            ASSERT_TRUE(client.WaitIdle());
            // The trimmed text is what the edit shows.
            EXPECT_EQ(Page().GetDlgItemText(DA_CustomerInfo::IDC_SEARCH_TEXT), QByteArray("12"));
        }
    }
}

TEST_F(CustomerServiceTest, RefusedSearchesSendNothingAndSayNothing) {
    OpenPage();
    MessageBoxHook boxes;
    // Blank text and text with a single quote are refused, a doubled quote included. Conditions 0
    // and 6 also need text that starts with a number above zero: "7abc" reads as 7 and goes out,
    // while "abc", "0" and "-5" do not. Condition 4 has no such rule, so its "0" is sent.
    const struct {
        int condition;
        const char* text;
        bool sent;
    } cases[] = {
        {1, "", false},        {1, "   ", false},    {1, "O'Brien", false}, {2, "解放路'", false},
        {0, "0", false},       {0, "abc", false},    {0, "-5", false},      {6, "0", false},
        {6, "x1", false},      {4, "0", true},       {0, "7abc", true},     {6, " 3 ", true},
        {1, "O''Brien", false},
    };
    for (const auto& c : cases) {
        const int from = client.Server().RecordCount();
        Search(c.condition, QString::fromUtf8(c.text), false);
        // A search that goes out, or a probe right after one that does not: whichever the
        // server sees first tells whether the page sent anything.
        client.MainWnd().SendSimpleRequest(99994, 0, 1);
        ASSERT_TRUE(client.Server().WaitForRequest(99994, 5000, from).has_value());
        const QList<ParsedRequest> sent = RequestsSince(from);
        // The probe is in the list by now, so first() has an element to return. If the search went
        // out, its code stands before 99994; if it was refused, the probe itself is first.
        EXPECT_EQ(sent.first().code != 99994u, c.sent) << c.text;
        ASSERT_TRUE(client.WaitIdle());
    }
    EXPECT_EQ(boxes.Count(), 0);

    // No condition selected: nothing either.
    Page().ConditionCombo().SetCurSel(-1);
    Page().SetDlgItemText(DA_CustomerInfo::IDC_SEARCH_TEXT, "12");
    const int from = client.Server().RecordCount();
    // The handler is called directly because the Search helper would select a condition again.
    // With the selection at -1 there is no entry to take a request code from, and the handler has
    // to return without sending.
    Page().OnSearch();
    client.MainWnd().SendSimpleRequest(99994, 0, 1);
    ASSERT_TRUE(client.Server().WaitForRequest(99994, 5000, from).has_value());
    EXPECT_EQ(RequestsSince(from).first().code, 99994u);
}

TEST_F(CustomerServiceTest, OnlySpacesAreTrimmedAPastedTabStays) {
    OpenPage();
    // The two texts put the blank on different sides. "\t张 " loses its last character and " \t张"
    // its first, and both end as a tab followed by 张.
    for (const char* text : {"\t张 ", " \t张"}) {
        const int from = Mark();
        Search(1, QString::fromUtf8(text), false);
        ASSERT_TRUE(client.Server().WaitForRequest(51234, 5000, from).has_value());
        ASSERT_TRUE(client.WaitIdle());
        // Filtering by code keeps requests that may follow a search out of the count, so exactly
        // one search is expected for each text.
        const QList<ParsedRequest> sent = RequestsSince(from, 51234);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].params.value(0), "'\t" + Gbk("张") + "'") << text;
        EXPECT_EQ(Page().GetDlgItemText(DA_CustomerInfo::IDC_SEARCH_TEXT), "\t" + Gbk("张")) << "the edit shows it trimmed";
    }
}

TEST_F(CustomerServiceTest, LongTextsAreCutOnACharacterBoundary) {
    OpenPage();
    // 30 hanzi are 60 GBK bytes; 48 bytes hold 24 of them. With one ASCII letter first the cut
    // falls inside a character, which stays out whole.
    const QString hanzi = QString(30, QChar(0x5F20));  // 张
    // The limit applies to GBK bytes, not characters. For the second text, the letter and 23 hanzi
    // take 1 + 46 = 47 bytes; the 48th byte would be the first half of the next hanzi, so 47 are
    // kept.
    const struct {
        QString text;
        int keptBytes;
    } cases[] = {{hanzi, 48}, {"a" + hanzi, 47}};
    for (const auto& c : cases) {
        const int from = client.Server().RecordCount();
        Search(1, c.text, true);
        auto request = client.Server().WaitForRequest(51234, 5000, from);
        ASSERT_TRUE(request.has_value());
        const QByteArray kept = Gbk(c.text).left(c.keptBytes);
        // The quotes are added after the cut and do not count towards the limit: 48 kept bytes
        // make a first parameter of 50.
        EXPECT_EQ(request->request->params.value(0), "'" + kept + "'");
        EXPECT_EQ(request->request->params.value(2), kept);
        ASSERT_TRUE(client.WaitIdle());
    }
}

TEST_F(CustomerServiceTest, EnterSearchesAndEscapeDoesNot) {
    OpenPage();
    Page().ConditionCombo().SetCurSel(0);
    Page().SetDlgItemText(DA_CustomerInfo::IDC_SEARCH_TEXT, "100231");
    QWidget* edit = Page().GetDlgItem(DA_CustomerInfo::IDC_SEARCH_TEXT)->GetWidget();
    // Qt gives keyboard focus to a widget only within the active window, so the main window is
    // activated before setFocus.
    QApplication::setActiveWindow(client.MainWnd().GetWidget());
    edit->setFocus();

    int from = client.Server().RecordCount();
    QTest::keyClick(edit, Qt::Key_Escape);
    client.MainWnd().SendSimpleRequest(99994, 0, 1);
    ASSERT_TRUE(client.Server().WaitForRequest(99994, 5000, from).has_value());
    EXPECT_EQ(RequestsSince(from).first().code, 99994u);
    // The probe's reply has to be handled before the next record count is taken, so that the
    // Return key is judged on its own request.
    ASSERT_TRUE(client.WaitIdle());

    from = client.Server().RecordCount();
    QTest::keyClick(edit, Qt::Key_Return);
    auto request = client.Server().WaitForRequest(51224, 5000, from);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->request->params.value(0), QByteArray("'100231'"));
    // And through the page's key filter as the platform hands it over.
    ASSERT_TRUE(client.WaitIdle());
    MSG enter{Page().GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
    EXPECT_TRUE(Page().PreTranslateMessage(enter));
    // A true result means the key has been dealt with and goes no further. Escape is consumed as
    // well, although it starts no search.
    MSG esc{Page().GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0};
    EXPECT_TRUE(Page().PreTranslateMessage(esc));
}

// --- what a search shows --------------------------------------------------------------------

TEST_F(CustomerServiceTest, FoundCustomerIsDetailedWithNamesFlagsAndLists) {
    OpenPage();
    // Taken before the search, so the requests counted further down are the search itself and the
    // two that follow from it.
    const int from = client.Server().RecordCount();
    SearchAndWait(0, "100233", false);

    SkinListCtrl& result = Page().ResultList();
    ASSERT_EQ(result.GetItemCount(), 1);
    // The row's item data is the customer's internal id, 1003, and not the number 100233 that was
    // searched for. The water-use and bank requests below pass this id.
    EXPECT_EQ(result.GetItemData(0), DWORD_PTR(1003));
    EXPECT_EQ(result.GetItemTextW(0, 2), "李建国");
    EXPECT_EQ(result.GetNextItem(-1, LVNI_SELECTED), 0);

    // 28 result columns (the untitled id column first): 14 detail rows, the first pair empty.
    ASSERT_EQ(result.GetColumnCount(), 28);
    // Detail row r shows result columns 2r and 2r + 1, each as caption and value, so 28 columns
    // give 14 rows. Row 11, for example, shows columns 22 and 23.
    ASSERT_EQ(Page().DetailList().GetItemCount(), 14);
    EXPECT_EQ(DetailRow(0), (QStringList{"", "", "户号", "100233"}));
    EXPECT_EQ(DetailRow(11), (QStringList{"立户日期", "2020-06-15", "用水人口", "2"}));
    EXPECT_EQ(DetailRow(13), (QStringList{"GPSY", "30.263456", "减免水量", "5"}));
    const struct {
        const char* caption;
        const char* value;
    } shown[] = {
        {"用户名称", "李建国"},    {"表册号", "0102 城东二册"},  {"营业区域", "城东营业所"},
        {"用户性质", "工商业"},    {"收费方式", "银行托收"},     {"发票类型", "增值税专用发票"},
        {"抄表员", "李华"},        {"催收员", "陈静"},           {"抄表周期", "双月"},
        {"水表类型", "远传水表"},  {"水表型号", "DN50"},         {"阶梯类型", "非居民阶梯"},
        {"锁定类型", "欠费锁定"},  {"锁定标志", "是"},           {"欠停标志", "是"},
        {"停水保户标志", "否"},    {"电话", "0571-8802233"},
    };
    for (const auto& s : shown) EXPECT_EQ(DetailValue(QString::fromUtf8(s.caption)), QString::fromUtf8(s.value)) << s.caption;

    // Then the customer's water-use types and bank records, one request after the other.
    const QList<ParsedRequest> sent = RequestsSince(from);
    // Index 0 is the search, 1 the water-use request and 2 the bank request. The water-use request
    // takes the customer id twice, the bank request once.
    ASSERT_EQ(sent.size(), 3);
    RequestBlock water(1, Page().GetSafeHwnd(), 7154);
    water.AddParam("1003").AddParam("1003");
    EXPECT_EQ(sent[1].block, water.Bytes());
    RequestBlock bank(1, Page().GetSafeHwnd(), 7144);
    bank.AddParam("1003");
    EXPECT_EQ(sent[2].block, bank.Bytes());
    ASSERT_EQ(Page().WaterList().GetItemCount(), 2);
    EXPECT_EQ(Page().WaterList().GetItemTextW(0, 1), "经营服务用水");
    EXPECT_EQ(Page().WaterList().GetItemTextW(1, 2), "30");
    ASSERT_EQ(Page().BankList().GetItemCount(), 1);
    EXPECT_EQ(Page().BankList().GetItemTextW(0, 1), "中国建设银行");
    EXPECT_EQ(Page().BankList().GetItemTextW(0, 3), "6227000000000003233");
}

TEST_F(CustomerServiceTest, UnknownCodesStayAsTheyCame) {
    OpenPage();
    SearchAndWait(0, "100234", false);
    ASSERT_EQ(Page().ResultList().GetItemCount(), 1);
    EXPECT_EQ(DetailValue("锁定类型"), "99");  // no lock type 99
    EXPECT_EQ(DetailValue("营业区域"), "城东营业所");
    // No bank records for this customer: the list stays without rows.
    EXPECT_EQ(Page().BankList().GetItemCount(), 0);
    EXPECT_EQ(Page().WaterList().GetItemCount(), 1);

    // Dictionary columns go by the leading number: "17号" finds 17, while 18 has no entry and
    // stays. In flag columns a number other than zero is 是, so 2 and -1 both are, and "x" reads as
    // zero and gives 否. The caption must match exactly: with a trailing blank, "锁定标志 " is not a
    // flag column and 2 stays 2.
    const struct {
        const char* caption;
        const char* text;
        const char* shown;
    } cases[] = {
        {"营业区域", "17", "开发区营业所"}, {"营业区域", "18", "18"},     {"营业区域", "17号", "开发区营业所"},
        {"营业区域", "", ""},              {"锁定标志", "0", "否"},     {"锁定标志", "2", "是"},
        {"欠停标志", "-1", "是"},          {"停水保户标志", "x", "否"}, {"锁定标志 ", "2", "2"},
        {"户号", "17", "17"},              {"抄表员", "10003", "王芳"}, {"催收员", "10005", "陈静"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromGbk(Page().TranslateCustomerCell(Gbk(QString::fromUtf8(c.caption)), Gbk(QString::fromUtf8(c.text)))),
                  QString::fromUtf8(c.shown))
            << c.caption << "=" << c.text;
    }
}

TEST_F(CustomerServiceTest, SevenColumnsGiveFourDetailRows) {
    OpenPage();
    client.Server().SetHandler(51234, [](const ParsedRequest&) {
        ResultSetBuilder t = SevenColumns();
        t.AddRow({"501", "900001", "测试用户", "17", "0", "2", "1"});
        return DevReply::Of(t);
    });
    SearchAndWait(1, "测试", true);
    // Seven columns at two to a row need four rows, the last one half filled. The cells are
    // translated as for any other result: area 17 becomes its name, and the flag value 2 becomes
    // 是.
    ASSERT_EQ(Page().DetailList().GetItemCount(), 4);
    EXPECT_EQ(DetailRow(0), (QStringList{"", "", "户号", "900001"}));
    EXPECT_EQ(DetailRow(1), (QStringList{"用户名称", "测试用户", "营业区域", "开发区营业所"}));
    EXPECT_EQ(DetailRow(2), (QStringList{"锁定标志", "否", "欠停标志", "是"}));
    EXPECT_EQ(DetailRow(3), (QStringList{"停水保户标志", "是", "", ""}));
}

TEST_F(CustomerServiceTest, FirstHitIsSelectedEvenAfterAnotherRowWasClicked) {
    OpenPage();
    SearchAndWait(1, "张", true);
    SkinListCtrl& result = Page().ResultList();
    ASSERT_EQ(result.GetItemCount(), 2);
    EXPECT_EQ(DetailValue("用户名称"), "张三");

    // A click on the second customer details that one.
    int from = client.Server().RecordCount();
    // The click makes row 1 the current customer, and its id, 1002, goes into a new water-use
    // request. The bank list read further down is empty because that customer has no records, so
    // the first customer's row must have been removed.
    ClickRow(result, 1);
    auto water = client.Server().WaitForRequest(7154, 5000, from);
    ASSERT_TRUE(water.has_value());
    EXPECT_EQ(water->request->params.value(0), QByteArray("1002"));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(result.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(DetailValue("用户名称"), "张丽");
    EXPECT_EQ(DetailValue("欠停标志"), "是");
    EXPECT_EQ(Page().BankList().GetItemCount(), 0);

    // The same search again: the first row is the current customer once more.
    from = client.Server().RecordCount();
    SearchAndWait(1, "张", true);
    EXPECT_EQ(result.GetNextItem(-1, LVNI_SELECTED), 0);
    // Checked besides the selected index, because the old selection on row 1 could otherwise
    // remain alongside the new one on row 0.
    EXPECT_EQ(result.GetSelectedCount(), 1u);
    EXPECT_EQ(DetailValue("用户名称"), "张三");
    auto again = client.Server().WaitForRequest(7154, 5000, from);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->request->params.value(0), QByteArray("1001"));
    EXPECT_EQ(Page().BankList().GetItemCount(), 1);
}

TEST_F(CustomerServiceTest, SearchWithoutHitsEmptiesEveryList) {
    OpenPage();
    // A customer with rows in all four lists comes first; without it, the empty lists after the
    // second search would prove nothing.
    SearchAndWait(0, "100231", false);
    ASSERT_EQ(Page().ResultList().GetItemCount(), 1);
    ASSERT_GT(Page().DetailList().GetItemCount(), 0);
    ASSERT_GT(Page().WaterList().GetItemCount(), 0);
    ASSERT_GT(Page().BankList().GetItemCount(), 0);

    const int from = client.Server().RecordCount();
    SearchAndWait(0, "999999", false);
    EXPECT_EQ(Page().ResultList().GetItemCount(), 0);
    EXPECT_EQ(Page().DetailList().GetItemCount(), 0);
    EXPECT_EQ(Page().WaterList().GetItemCount(), 0);
    EXPECT_EQ(Page().BankList().GetItemCount(), 0);
    // Nothing was asked about a customer.
    EXPECT_EQ(RequestsSince(from).size(), 1);

    // Exact means the whole number; fuzzy finds parts of it.
    SearchAndWait(0, "10023", false);
    EXPECT_EQ(Page().ResultList().GetItemCount(), 0);
    SearchAndWait(0, "10023", true);
    EXPECT_EQ(Page().ResultList().GetItemCount(), 4);
    // The search takes the register's number, 4, while the detail list shows the translated text
    // "0301 开发区一册". With the exact flag, two customers match.
    SearchAndWait(6, "4", false);
    EXPECT_EQ(Page().ResultList().GetItemCount(), 2);
    EXPECT_EQ(DetailValue("表册号"), "0301 开发区一册");
}

TEST_F(CustomerServiceTest, ColumnWidthsSurviveNewSearches) {
    OpenPage();
    SearchAndWait(1, "张", true);
    SkinListCtrl& result = Page().ResultList();
    result.SetColumnWidth(2, 173);
    Page().DetailList().SetColumnWidth(1, 240);
    Page().WaterList().SetColumnWidth(1, 150);
    // Another condition with more hits, so the result list is filled afresh. Column 3 was never
    // resized and must still have its width of 100, and the detail list must still have four
    // columns, not four more for each search.
    SearchAndWait(2, "路", true);
    EXPECT_GT(result.GetItemCount(), 2);
    EXPECT_EQ(result.GetColumnWidth(2), 173);
    EXPECT_EQ(result.GetColumnWidth(3), 100);
    EXPECT_EQ(Page().DetailList().GetColumnWidth(1), 240);
    EXPECT_EQ(Page().DetailList().GetColumnCount(), 4);
    EXPECT_EQ(Page().WaterList().GetColumnWidth(1), 150);
}

TEST_F(CustomerServiceTest, ListsFollowThePageWidth) {
    OpenPage();
    // 1400 lies above the minimum page width of 1000, so the page takes on the frame's width and
    // the lists have to follow.
    Frame().MoveWindow(0, 0, 1400, 700, TRUE);
    const Rect page = Page().GetClientRect();
    Rect title = Page().GetDlgItem(DA_CustomerInfo::IDC_TITLE)->GetWindowRect();
    Page().ScreenToClient(&title);
    for (SkinListCtrl* list : {&Page().ResultList(), &Page().DetailList(), &Page().WaterList(), &Page().BankList()}) {
        Rect r = list->GetWindowRect();
        Page().ScreenToClient(&r);
        // GetWindowRect gives screen coordinates, hence the conversion just before. The margin on
        // the right has to equal the title's distance from the left edge.
        EXPECT_EQ(r.right, page.Width() - title.left);
    }
    Rect bank = Page().BankList().GetWindowRect();
    Page().ScreenToClient(&bank);
    // The same symmetry vertically: the bank list ends as far above the bottom edge as the title
    // starts below the top.
    EXPECT_EQ(bank.bottom, page.Height() - title.top);
}

TEST_F(CustomerServiceTest, ScreenshotOfACustomerFoundByNumber) {
    ModuleWnd* module = Module();
    // The size is set before the page is opened, so the page is laid out at the size that the
    // picture shows.
    client.MainWnd().MoveWindow(0, 0, 1280, 860, TRUE);
    OpenPage();
    SearchAndWait(0, "100233", false);
    ASSERT_EQ(Page().ResultList().GetItemCount(), 1);
    ASSERT_EQ(Page().BankList().GetItemCount(), 1);
    // Lets the events still queued by the replies run, so that the picture shows the filled lists.
    QApplication::processEvents();
    const QImage shot = client.MainWnd().GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(module->IsWindowVisible());
    const QString path = QDir(testutil::ArtefactDir()).filePath("customer_service_found.png");
    EXPECT_TRUE(shot.save(path));
    // The page is what shows at the frame's top left.
    const QImage page = Page().GetWidget()->grab().toImage();
    EXPECT_TRUE(page.save(QDir(testutil::ArtefactDir()).filePath("customer_info_page.png")));
    EXPECT_GT(page.width(), 999);
}

TEST_F(CustomerServiceTest, ClickBesideTheRowsLeavesNoCurrentCustomer) {
    OpenPage();
    SearchAndWait(1, "张", true);
    SkinListCtrl& result = Page().ResultList();
    ASSERT_EQ(result.GetItemCount(), 2);
    ASSERT_GT(Page().DetailList().GetItemCount(), 0);

    // Below the last row: the selection goes, the lists empty and nothing is asked.
    const int from = client.Server().RecordCount();
    // A click that hits no row clears the selection, and without a current customer the three
    // dependent lists are emptied. Nothing may be requested either, since there is no id to ask
    // about; the probe below confirms it.
    ClickBelowRows(result);
    EXPECT_EQ(result.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(Page().DetailList().GetItemCount(), 0);
    EXPECT_EQ(Page().WaterList().GetItemCount(), 0);
    EXPECT_EQ(Page().BankList().GetItemCount(), 0);
    client.MainWnd().SendSimpleRequest(99994, 0, 1);
    ASSERT_TRUE(client.Server().WaitForRequest(99994, 5000, from).has_value());
    EXPECT_EQ(RequestsSince(from).first().code, 99994u);
}

TEST_F(CustomerServiceTest, PaperBoxAndSearchFieldFrame) {
    OpenPage();
    Frame().MoveWindow(0, 0, 1100, 800, TRUE);
    // The pixel checks below use client coordinates as image coordinates, which agree only while
    // one logical pixel is one image pixel.
    const QImage shot = Page().GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The paper box: a black frame from (49, 29).
    EXPECT_EQ(QColor(shot.pixel(49, 200)), QColor(Qt::black));
    // The two points lie on the left and the top edge, away from the corner, so each of the two
    // lines is checked by itself.
    EXPECT_EQ(QColor(shot.pixel(300, 29)), QColor(Qt::black));
    // The search text's 1-pixel grey frame, one pixel out to the left and top.
    Rect edit = Page().GetDlgItem(DA_CustomerInfo::IDC_SEARCH_TEXT)->GetWindowRect();
    Page().ScreenToClient(&edit);
    EXPECT_EQ(QColor(shot.pixel(edit.left - 1, edit.top + edit.Height() / 2)), QColor(0xAA, 0xAA, 0xAA));
    // Both points are taken at the middle of a side and one pixel outside the edit control, where
    // the page has to draw the frame itself.
    EXPECT_EQ(QColor(shot.pixel(edit.left + edit.Width() / 2, edit.top - 1)), QColor(0xAA, 0xAA, 0xAA));
}
