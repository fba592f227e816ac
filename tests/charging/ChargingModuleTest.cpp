// The charging module's table at work: module 3 through the switcher, its function tree, which
// page each function id shows, the permission pages with the module's codes and sample rows, ids
// that name no page, the creation-error numbers, the minimum page width and the module web page.
#include "ChargingFixture.h"

#include "ChatMessage.h"
#include "Comm_Chat.h"
#include "Comm_L.h"
#include "Comm_Tree.h"
#include "ModuleFrame.h"
#include "ModulePage.h"
#include "ModuleRegistry.h"
#include "PermPageKit.h"
#include "Perm_Period.h"
#include "Perm_RoleAssign.h"
#include "Perm_RoleDef.h"
#include "RichEdit.h"
#include "SFXX_AcctOrder.h"
#include "SFXX_AcctOrderReview.h"
#include "SFXX_BadDebt.h"
#include "SFXX_BankCollect.h"
#include "SFXX_BankDebit.h"
#include "SFXX_BankEntrust.h"
#include "SFXX_BookOrder.h"
#include "SFXX_BookManager.h"
#include "SFXX_ChargeReverse.h"
#include "SFXX_CollectorRoutes.h"
#include "SFXX_InvoiceReissue.h"
#include "SFXX_InvoiceSupplement.h"
#include "SFXX_Prepay.h"
#include "SFXX_ReaderRoutes.h"
#include "SFXX_ReadingEntry.h"
#include "SFXX_ReadingReview.h"
#include "WireProtocol.h"

using namespace charging_test;

TEST_F(ChargingTest, OpensFromTheSwitcherAndLoadsItsTree) {
    const int from = Mark();
    ModuleWnd* m = Open();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsWindowVisible());
    EXPECT_STREQ(m->GetRuntimeClassName(), "CWnd_SFXX");
    EXPECT_EQ(QString::fromUtf8(m->Table().title), QStringLiteral("收费管理"));
    EXPECT_EQ(m->GetTemplateId(), 192);
    EXPECT_EQ(m->Frame().GetTemplateId(), 193);
    EXPECT_TRUE(m->Frame().GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(m->Frame().GetStyle() & WS_VSCROLL);
    EXPECT_EQ(m->PaneWidth(), 180);
    const QList<ParsedRequest> tree = RequestsSince(from, 16024);
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree[0].form, ParsedRequest::Form::CodeOnly);
    EXPECT_EQ(m->Pane().Tree().CurrentFunctionId(), 16034);
    // No page opens before a node is clicked.
    EXPECT_EQ(m->Frame().VisiblePage(), nullptr);
    // The pages that exist are created, hidden, in their slots: the meter-book manager in 0, the
    // blanks in 1, 2 and 4, meter reading entry in 3, the counter page in 5, manual collection in
    // 6, prepayment in 7, meter reading review in 8, charge reversal in 9, bank collection in 10,
    // the accounting work orders in 11 and their review in 12, bad debts in 13, the reader and
    // collector routes in 14 and 15, the meter-book order in 16, bank debit in 17, invoice
    // re-issue in 18, supplementary invoices in 19, the permission pages in 20 to 22; slot 23
    // stays empty.
    EXPECT_NE(dynamic_cast<SFXX_BookManager*>(m->Frame().PageSlot(0)), nullptr);
    for (int slot : {1, 2, 4}) EXPECT_NE(dynamic_cast<SFXX_BlankPage*>(m->Frame().PageSlot(slot)), nullptr) << slot;
    EXPECT_NE(dynamic_cast<SFXX_ReadingEntry*>(m->Frame().PageSlot(3)), nullptr);
    EXPECT_NE(dynamic_cast<SFXX_CounterCharge*>(m->Frame().PageSlot(5)), nullptr);
    EXPECT_NE(dynamic_cast<SFXX_ReadingReview*>(m->Frame().PageSlot(8)), nullptr);
    EXPECT_NE(dynamic_cast<SFXX_BankCollect*>(m->Frame().PageSlot(6)), nullptr);
    EXPECT_NE(dynamic_cast<SFXX_ChargeReverse*>(m->Frame().PageSlot(9)), nullptr);
    EXPECT_NE(dynamic_cast<SFXX_BankEntrust*>(m->Frame().PageSlot(10)), nullptr);
    EXPECT_NE(dynamic_cast<SFXX_AcctOrder*>(m->Frame().PageSlot(11)), nullptr);
    EXPECT_NE(dynamic_cast<SFXX_AcctOrderReview*>(m->Frame().PageSlot(12)), nullptr);
    EXPECT_NE(dynamic_cast<SFXX_Prepay*>(m->Frame().PageSlot(7)), nullptr);
    EXPECT_NE(dynamic_cast<SFXX_BadDebt*>(m->Frame().PageSlot(13)), nullptr);
    EXPECT_NE(dynamic_cast<SFXX_InvoiceReissue*>(m->Frame().PageSlot(18)), nullptr);
    EXPECT_NE(dynamic_cast<SFXX_InvoiceSupplement*>(m->Frame().PageSlot(19)), nullptr);
    EXPECT_NE(dynamic_cast<SFXX_BankDebit*>(m->Frame().PageSlot(17)), nullptr);
    EXPECT_NE(dynamic_cast<SFXX_ReaderRoutes*>(m->Frame().PageSlot(14)), nullptr);
    EXPECT_NE(dynamic_cast<SFXX_CollectorRoutes*>(m->Frame().PageSlot(15)), nullptr);
    EXPECT_NE(dynamic_cast<SFXX_BookOrder*>(m->Frame().PageSlot(16)), nullptr);
    EXPECT_NE(dynamic_cast<Perm_RoleDef*>(m->Frame().PageSlot(20)), nullptr);
    EXPECT_NE(dynamic_cast<Perm_RoleAssign*>(m->Frame().PageSlot(21)), nullptr);
    EXPECT_NE(dynamic_cast<Perm_Period*>(m->Frame().PageSlot(22)), nullptr);
    for (int slot : {23}) {
        EXPECT_EQ(m->Frame().PageSlot(slot), nullptr) << slot;
    }
    for (int slot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}) {
        EXPECT_TRUE(m->Frame().PageSlot(slot)->IsCreated()) << slot;
        EXPECT_FALSE(m->Frame().PageSlot(slot)->IsWindowVisible()) << slot;
    }
    // Opening it again reuses the window.
    ASSERT_TRUE(client.MainWnd().ShowModule(3));
    EXPECT_EQ(client.MainWnd().OpenModuleCount(), 1);
}

TEST_F(ChargingTest, EachListedIdShowsItsPageAndEachPermissionPageAsksWithTheModulesCodes) {
    ASSERT_NE(Open(), nullptr);
    ModuleFrame& frame = module->Frame();
    const struct {
        int id;
        int slot;
        uint32_t refresh;  // what showing the page sends first
    } cases[] = {
        {16034, 5, 8744},   // 窗口收费: the charge categories
        {16094, 0, 19044},  // 表册管理: every book with its state
        {16064, 3, 7051},   // 抄表录入: the employees
        {16074, 8, 7050},   // 抄表复核: the meter books
        {16084, 8, 7050},   // the same page
        {16085, 8, 7050},
        {16054, 6, 7050},   // 人工托收: the meter books
        {16035, 9, 16244},  // 费用冲红: the offices
        {16324, 18, 16244}, // 票据重开: the offices
        {16374, 19, 16244}, // 票据补开: the offices
        {16044, 7, 16244},  // 水费预收: the offices
        {16055, 10, 7050},  // 银行托收: the meter books
        {16056, 17, 7050},  // 银行代扣: the meter books
        {17524, 11, 17534},  // 帐务工单: the order types
        {19024, 14, 19134},  // 抄表线路管理: the readers
        {19224, 15, 19234},  // 催收线路管理: the collectors
        {19524, 16, 19534},  // 表册顺序: the books
        {20724, 20, 20774},  // role definition: the module's permission tree
        {20734, 21, 20774},  // role assignment: the same tree
        {20744, 22, 20774},  // permission periods: the same tree
    };
    // 帐务工单复核 and 呆帐处理 load nothing until they are asked.
    for (const auto& quiet : {std::pair{17724, 12}, std::pair{17824, 13}}) {
        const int shown = Mark();
        Navigate(quiet.first);
        EXPECT_EQ(frame.VisiblePage(), frame.PageSlot(quiet.second)) << quiet.first;
        EXPECT_FALSE(SentSince(shown)) << quiet.first;
    }
    for (const auto& c : cases) {
        const int mark = Mark();
        Navigate(c.id);
        EXPECT_EQ(frame.VisiblePage(), frame.PageSlot(c.slot)) << c.id;
        const QList<ParsedRequest> sent = RequestsSince(mark);
        ASSERT_FALSE(sent.isEmpty()) << c.id;
        EXPECT_EQ(sent[0].code, c.refresh) << c.id;
        // The offices carry the employee number as a parameter; the routes and the book order
        // send the code alone; the others are simple requests.
        const bool codeOnly = c.refresh == 19134 || c.refresh == 19234 || c.refresh == 19534;
        EXPECT_EQ(sent[0].form, c.refresh == 16244 ? ParsedRequest::Form::Params
                                : codeOnly        ? ParsedRequest::Form::CodeOnly
                                                  : ParsedRequest::Form::Simple)
            << c.id;
    }
    // The permission pages carry the module's own codes.
    auto* roleDef = dynamic_cast<Perm_RoleDef*>(frame.PageSlot(20));
    auto* roleAssign = dynamic_cast<Perm_RoleAssign*>(frame.PageSlot(21));
    auto* period = dynamic_cast<Perm_Period*>(frame.PageSlot(22));
    ASSERT_TRUE(roleDef && roleAssign && period);
    EXPECT_EQ(roleDef->Codes(), (PermRequestCodes::RoleDef{20754, 20764, 20774}));
    EXPECT_EQ(roleAssign->Codes(),
              (PermRequestCodes::RoleAssign{20804, 20814, 20754, 20784, 20824, 20774, 31044, 31124, 20794, 31114}));
    EXPECT_EQ(period->Codes(), (PermRequestCodes::Period{20834, 20844, 20854, 20774, 31824}));
    // The role page's reply chain goes on with the module's role list.
    int mark = Mark();
    Navigate(20724);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{20774, 20754}));
}

TEST_F(ChargingTest, ThePermissionPagesShowTheModulesSampleRows) {
    ASSERT_NE(Open(), nullptr);
    ModuleFrame& frame = module->Frame();

    // 角色定义: the module's roles over its permission tree; a role ticks its rights.
    Navigate(20724);
    auto* roleDef = dynamic_cast<Perm_RoleDef*>(frame.VisiblePage());
    ASSERT_NE(roleDef, nullptr);
    EXPECT_EQ(ColumnTexts(roleDef->RoleList(), "角色名称"), (QStringList{"收费员", "抄表员", "帐务员"}));
    EXPECT_EQ(ColumnTexts(roleDef->RoleList(), "标志"), (QStringList{"有效", "有效", "无效"}));
    EXPECT_EQ(roleDef->PermTree().GetCount(), 22u);
    for (const char* node : {"线路管理", "窗口收费", "帐务工单复核", "呆帐处理"})
        EXPECT_NE(FindTreeItem(roleDef->PermTree(), QString::fromUtf8(node)), nullptr) << node;
    ClickRow(roleDef->RoleList(), 0);
    EXPECT_EQ(FromGbk(roleDef->GetDlgItemText(1002)), QStringLiteral("收费员"));
    EXPECT_EQ(PermPageKit::CollectSet(roleDef->PermTree()), QByteArray("B16034EB16044E"));

    // 角色分配: a role lists its staff, an employee ticks the extra rights.
    Navigate(20734);
    auto* roleAssign = dynamic_cast<Perm_RoleAssign*>(frame.VisiblePage());
    ASSERT_NE(roleAssign, nullptr);
    EXPECT_EQ(roleAssign->RoleList().GetItemCount(), 3);
    int mark = Mark();
    ClickRow(roleAssign->RoleList(), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(RequestsSince(mark, 20784).value(0).params, QList<QByteArray>{"1"});
    EXPECT_EQ(ColumnTexts(roleAssign->StaffList(), "姓名"), (QStringList{"张明", "王芳"}));
    mark = Mark();
    ClickRow(roleAssign->StaffList(), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(RequestsSince(mark, 20814).value(0).params, QList<QByteArray>{"10001"});
    const QByteArray extra = PermPageKit::CollectSet(roleAssign->ExtraTree());
    EXPECT_TRUE(extra.contains("B16324E") && extra.contains("B16374E") && extra.size() == 14) << extra.constData();

    // 权限周期: 窗口收费's two periods.
    Navigate(20744);
    auto* period = dynamic_cast<Perm_Period*>(frame.VisiblePage());
    ASSERT_NE(period, nullptr);
    HTREEITEM counter = FindTreeItem(period->PermTree(), QStringLiteral("窗口收费"));
    ASSERT_NE(counter, nullptr);
    mark = Mark();
    ClickTreeItem(period->PermTree(), counter);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(RequestsSince(mark, 20834).value(0).params, QList<QByteArray>{"16034"});
    EXPECT_EQ(period->PeriodList().GetItemCount(), 2);
}

TEST_F(ChargingTest, UnnamedIdsShowNothingAndSendNothing) {
    SFXX_CounterCharge* counter = ShowCounter();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(module->Frame().VisiblePage(), counter);

    // Ids that name no page (between 16035 and 16044, between 16044 and 16054) and 0 keep the
    // visible page and send nothing.
    const int from = Mark();
    for (int id : {16036, 16040, 16043, 16045, 16050, 16053, 0}) {
        Navigate(id);
        EXPECT_EQ(module->Frame().VisiblePage(), counter) << id;
    }
    EXPECT_TRUE(RequestsSince(from).isEmpty());
    // The blank pages can never be shown.
    for (int slot : {1, 2, 4}) EXPECT_FALSE(module->Frame().PageSlot(slot)->IsWindowVisible());

    // Showing the page again runs its refresh again.
    Navigate(16034);
    const QList<ParsedRequest> again = RequestsSince(from, 8744);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].form, ParsedRequest::Form::Simple);
}

TEST_F(ChargingTest, PagesAreNeverNarrowerThanAThousandPixels) {
    ASSERT_NE(ShowCounter(), nullptr);
    ModuleFrame& frame = module->Frame();
    frame.MoveWindow(0, 0, 700, 500, TRUE);
    ModulePage* shown = frame.VisiblePage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetWindowRect().Width(), 1000);
    EXPECT_EQ(shown->GetWindowRect().Height(), 1200);
    EXPECT_TRUE(frame.IsScrollBarShown(SB_HORZ));
    EXPECT_TRUE(frame.IsScrollBarShown(SB_VERT));
    // Every page takes the size, hidden ones too.
    EXPECT_EQ(frame.PageSlot(1)->GetWindowRect().Width(), 1000);
}

TEST_F(ChargingTest, WebPageNodeKeepsThePageAndOpensTheAddressWithItsName) {
    SFXX_CounterCharge* counter = ShowCounter();
    ASSERT_NE(counter, nullptr);
    const int from = Mark();
    Navigate(ModuleTable::kWebPageId);
    const QList<ParsedRequest> request = RequestsSince(from, ModuleTable::kWebPageId);
    ASSERT_EQ(request.size(), 1);
    EXPECT_EQ(request[0].form, ParsedRequest::Form::Simple);
    ASSERT_TRUE(testutil::WaitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0], QStringLiteral("http://127.0.0.1:8080/portal/index.aspx?p1=sf_default"));
    EXPECT_EQ(module->Frame().VisiblePage(), counter);
}

TEST_F(ChargingTest, EachPageThatCannotBeCreatedReportsItsNumber) {
    // Each page the table creates in turn cannot be created: the frame reports the entry's
    // number, the module window reports its frame, and the switcher opens nothing.
    // The numbers as the module has always reported them: the meter-book manager 1, the blanks
    // 2, 3 and 5, meter reading entry 4, the counter page 6, manual collection 7, prepayment 8,
    // meter reading review 9, charge reversal 10, bank collection 11, the accounting work orders
    // 12 and their review 13, bad debts 15, the reader and collector routes 16 and 17, the
    // meter-book order 18, bank debit 19, invoice re-issue 20, supplementary invoices 21, the
    // permission pages 3, 4 and 5.
    QList<QByteArray> expected;
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 3, 4, 5}) expected << "error: SFXX_Frame::F_CreateSubWnd " + QByteArray::number(n);
    EXPECT_EQ(CreationErrors(), expected);
    const ModuleTable& real = CWnd_SFXX::Table();
    // Every page keeps the number the module has always reported; 14 is not used.
    std::vector<int> all;
    for (const auto& page : real.pages) all.push_back(page.errorNumber);
    EXPECT_EQ(all, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 3, 4, 5}));
    EXPECT_TRUE(client.MainWnd().ShowModule(3));
}

TEST_F(ChargingTest, BusyIsAcceptedAndABroadcastReachesTheModulesChatRoom) {
    ModuleWnd* m = Open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(::SendMessage(m->GetSafeHwnd(), WM_BUSY, 0, 1), 0);
    // A chat line for everyone, relayed by the server to every client: the charging module's
    // chat room shows it.
    const QByteArray body = ChatMessage(wire::MSG_CHAT_SAY, Gbk("收费测试"), Gbk("李华"), QByteArray()).Body();
    ASSERT_EQ(client.Server().PushBroadcast(body), 1);
    ASSERT_TRUE(testutil::WaitUntil(
        [&] { return m->Pane().Chat().History()->GetWindowTextW().contains(QStringLiteral("收费测试")); }));
    EXPECT_EQ(m->Pane().Chat().History()->GetWindowTextW(), QStringLiteral("[李华]对[所有人]说: 收费测试\r\n"));
    // Enter and Esc stay in the module window, frame and counter page.
    ASSERT_NE(ShowCounter(), nullptr);
    for (Wnd* w : std::initializer_list<Wnd*>{m, &m->Frame(), page}) {
        for (UINT vk : {VK_RETURN, VK_ESCAPE}) {
            MSG msg{w->GetSafeHwnd(), WM_KEYDOWN, vk, 0};
            EXPECT_TRUE(w->PreTranslateMessage(msg));
        }
    }
}
