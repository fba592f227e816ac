// The repair module's table at work: module 4 from the launcher, its function tree, which ids
// show a page and which do nothing, the permission pages with the module's codes, the creation
// errors, the minimum page width, the module web page and the hidden browser page.
#include "RepairFixture.h"

#include "ChatSettings.h"
#include "Comm_L.h"
#include "Comm_Tree.h"
#include "Dlg_Launcher.h"
#include "Perm_Period.h"
#include "Perm_RoleAssign.h"
#include "Perm_RoleDef.h"
#include "WX_OrderAudit.h"
#include "WX_OrderCreate.h"
#include "WX_OrderDispatch.h"
#include "WX_OrderEntry.h"
#include "WX_OrderProcess.h"
#include "WX_OrderRecheck.h"
#include "WX_WebPage.h"
#include "WebEngineSupport.h"

using namespace repair_test;

namespace {

// The slots of the pages this build creates; the others are reserved.
constexpr int kCreateSlot = 3;
constexpr int kWebSlot = 13;
constexpr int kRoleDefSlot = 18;
constexpr int kRoleAssignSlot = 19;
constexpr int kPeriodSlot = 20;

}  // namespace

TEST_F(RepairTest, TheLaunchersButtonOpensTheModuleWithItsDefaultNodeAndNoPage) {
    const int from = Mark();
    client.MainWnd().GetLauncher().GetButton(1010)->Click();
    ASSERT_TRUE(client.WaitIdle());
    ModuleWnd* m = Module();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsWindowVisible());
    EXPECT_STREQ(m->GetRuntimeClassName(), "CWnd_WX");
    EXPECT_EQ(QString::fromUtf8(m->Table().title), QStringLiteral("日常维护"));
    EXPECT_EQ(m->GetTemplateId(), 177);
    EXPECT_EQ(Frame().GetTemplateId(), 139);
    EXPECT_EQ(m->PaneWidth(), 180);
    // The tree: a code-only request for root 11024 from the tree's window; node 11224 chosen.
    const QList<ParsedRequest> tree = RequestsSince(from, 11024);
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree[0].block, RequestBlock::CodeOnly(1, m->Pane().Tree().GetSafeHwnd(), 11024).Bytes());
    ASSERT_TRUE(testutil::WaitUntil([&] { return !m->Pane().Tree().Nodes().empty(); }));
    EXPECT_EQ(m->Pane().Tree().CurrentFunctionId(), 11224);
    // No page is shown and none loaded anything.
    EXPECT_EQ(Frame().VisiblePage(), nullptr);
    EXPECT_EQ(CodesSince(from), QList<uint32_t>{11024});

    // Every page sits in its slot, hidden.
    EXPECT_NE(dynamic_cast<WX_OrderCreate*>(Frame().PageSlot(kCreateSlot)), nullptr);
    EXPECT_NE(dynamic_cast<WX_WebPage*>(Frame().PageSlot(kWebSlot)), nullptr);
    EXPECT_NE(dynamic_cast<Perm_RoleDef*>(Frame().PageSlot(kRoleDefSlot)), nullptr);
    EXPECT_NE(dynamic_cast<Perm_RoleAssign*>(Frame().PageSlot(kRoleAssignSlot)), nullptr);
    EXPECT_NE(dynamic_cast<Perm_Period*>(Frame().PageSlot(kPeriodSlot)), nullptr);
    EXPECT_NE(dynamic_cast<WX_OrderEntry*>(Frame().PageSlot(4)), nullptr);
    EXPECT_NE(dynamic_cast<WX_OrderAudit*>(Frame().PageSlot(5)), nullptr);
    EXPECT_NE(dynamic_cast<WX_OrderDispatch*>(Frame().PageSlot(6)), nullptr);
    EXPECT_NE(dynamic_cast<WX_OrderProcess*>(Frame().PageSlot(7)), nullptr);
    EXPECT_NE(dynamic_cast<WX_OrderRecheck*>(Frame().PageSlot(8)), nullptr);
    for (int slot = 0; slot < 22; ++slot) {
        const bool built = slot <= kPeriodSlot;
        ModulePage* page = Frame().PageSlot(slot);
        EXPECT_EQ(page != nullptr, built) << slot;
        if (page) EXPECT_FALSE(page->IsWindowVisible()) << slot;
    }
    EXPECT_EQ(Frame().PageSlot(kCreateSlot)->GetTemplateId(), 219);
    EXPECT_EQ(Frame().PageSlot(kWebSlot)->GetTemplateId(), 232);

    // The button again: the same window.
    client.MainWnd().GetLauncher().GetButton(1010)->Click();
    EXPECT_EQ(Module(), m);
    EXPECT_EQ(client.MainWnd().OpenModuleCount(), 1);
}

TEST_F(RepairTest, TheCreationPageIsRefreshedOnEveryShowAlsoWhenVisible) {
    ASSERT_NE(OpenModule(), nullptr);
    ModulePage* page = Frame().PageSlot(kCreateSlot);
    for (int show = 0; show < 3; ++show) {
        const int mark = Mark();
        Navigate(11224);
        EXPECT_EQ(Frame().VisiblePage(), page) << show;
        const QList<ParsedRequest> sent = RequestsSince(mark);
        ASSERT_EQ(sent.size(), 3) << show;
        const uint32_t codes[] = {11234, 10024, 10034};
        for (int i = 0; i < 3; ++i) {
            // {kind 1, the page, 0, 0, code, employee number}.
            EXPECT_EQ(sent[i].block, RequestBlock::Simple(1, page->GetSafeHwnd(), codes[i], kEmployee).Bytes())
                << show << " " << i;
        }
    }
}

TEST_F(RepairTest, EachPermissionPageAsksWithTheModulesCodes) {
    ASSERT_NE(OpenModule(), nullptr);
    const struct {
        int id;
        int slot;
        QList<uint32_t> chain;  // what showing it sends: the permission tree, then its follow-ups
    } cases[] = {
        {13024, kRoleDefSlot, {13074, 13054}},
        {13034, kRoleAssignSlot, {13074}},
        {13044, kPeriodSlot, {13074}},
    };
    for (const auto& c : cases) {
        const int mark = Mark();
        Navigate(c.id);
        EXPECT_EQ(Frame().VisiblePage(), Frame().PageSlot(c.slot)) << c.id;
        const QList<uint32_t> sent = CodesSince(mark);
        ASSERT_GE(sent.size(), c.chain.size()) << c.id;
        EXPECT_EQ(sent.mid(0, c.chain.size()), c.chain) << c.id;
    }
    auto* roleDef = dynamic_cast<Perm_RoleDef*>(Frame().PageSlot(kRoleDefSlot));
    auto* roleAssign = dynamic_cast<Perm_RoleAssign*>(Frame().PageSlot(kRoleAssignSlot));
    auto* period = dynamic_cast<Perm_Period*>(Frame().PageSlot(kPeriodSlot));
    ASSERT_TRUE(roleDef && roleAssign && period);
    EXPECT_EQ(roleDef->Codes(), (PermRequestCodes::RoleDef{13054, 13064, 13074}));
    EXPECT_EQ(roleAssign->Codes(),
              (PermRequestCodes::RoleAssign{13104, 13114, 13054, 13084, 13124, 13074, 31044, 31124, 13094, 31114}));
    EXPECT_EQ(period->Codes(), (PermRequestCodes::Period{13134, 13144, 13154, 13074, 31824}));
    // The sample roles of the module fill the role page.
    EXPECT_EQ(roleDef->RoleList().GetItemCount(), 3);
}

TEST_F(RepairTest, OtherModulesIdsAndTheRootDoNothing) {
    WX_OrderCreate* create = ShowPage<WX_OrderCreate>(11224);
    ASSERT_NE(create, nullptr);
    const int mark = Mark();
    for (int id : {16034, 11024, 11225, 0}) {
        Navigate(id);
        EXPECT_EQ(Frame().VisiblePage(), create) << id;
    }
    EXPECT_TRUE(RequestsSince(mark).isEmpty());
}

TEST_F(RepairTest, WebPageNodeKeepsThePageAndOpensTheAddressWithWxDefault) {
    WX_OrderCreate* create = ShowPage<WX_OrderCreate>(11224);
    ASSERT_NE(create, nullptr);
    const int mark = Mark();
    Navigate(ModuleTable::kWebPageId);
    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].block, RequestBlock::Simple(1, Frame().GetSafeHwnd(), 91025, kEmployee).Bytes());
    ASSERT_TRUE(testutil::WaitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0], QStringLiteral("http://127.0.0.1:8080/portal/index.aspx?p1=wx_default"));
    EXPECT_EQ(Frame().VisiblePage(), create);
}

TEST_F(RepairTest, TheBrowserPageStaysHiddenAndBlankAndTakesThePagesSize) {
    ASSERT_NE(ShowPage<WX_OrderCreate>(11224), nullptr);
    auto* web = dynamic_cast<WX_WebPage*>(Frame().PageSlot(kWebSlot));
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(PageSizeAt(900), QSize(900, 1080));
    EXPECT_FALSE(web->IsWindowVisible());
    EXPECT_EQ(web->GetWindowRect().Width(), 900);
    // The browser covers the page, two pixels past its left and top and right edges, four below.
    Rect r = web->Browser().GetWindowRect();
    web->ScreenToClient(&r);
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.top, -2);
    EXPECT_EQ(r.Width(), 902);
    EXPECT_EQ(r.Height(), 1084);
    // Nothing was loaded, and the engine was never asked for.
    EXPECT_EQ(web->Browser().View(), nullptr);
    EXPECT_TRUE(web->Browser().GetLocationUrl().isEmpty());
    EXPECT_FALSE(WebEngineSupport::IsLoaded());
}

TEST_F(RepairTest, PagesAreEightHundredByNineHundredSixtyInANarrowerFrame) {
    ASSERT_NE(ShowPage<WX_OrderCreate>(11224), nullptr);
    EXPECT_EQ(PageSizeAt(600), QSize(800, 960));
    EXPECT_TRUE(Frame().IsScrollBarShown(SB_HORZ));
    EXPECT_TRUE(Frame().IsScrollBarShown(SB_VERT));
    EXPECT_EQ(PageSizeAt(1100), QSize(1100, 1320));
    EXPECT_EQ(Frame().MinPageWidth(), 800);
}

TEST_F(RepairTest, EachPageThatCannotBeCreatedReportsItsNumber) {
    // Every page with its number (14 is not used; 3, 4 and 5 serve twice); the frame's failure
    // is the module window's 2.
    QList<QByteArray> expected;
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 3, 4, 5}) expected << "error: WX_Frame::F_CreateSubWnd " + QByteArray::number(n);
    EXPECT_EQ(CreationErrors(), expected);
    // Every row's number, the pages to come included: 14 is not used, 3, 4 and 5 serve twice.
    std::vector<int> all;
    for (const auto& page : CWnd_WX::Table().pages) all.push_back(page.errorNumber);
    EXPECT_EQ(all, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 3, 4, 5}));
    EXPECT_NE(OpenModule(), nullptr);
}

TEST_F(RepairTest, APaneThatCannotBeCreatedReportsTheModulesFirstNumber) {
    // A chat font that cannot be made keeps the left pane from starting.
    ChatSettings::SetFontMaker([](Font&, const LOGFONT& lf) { return lf.lfHeight != 12 ? TRUE : FALSE; });
    MessageBoxHook boxes;
    const BOOL shown = client.MainWnd().ShowModule(4);
    ChatSettings::SetFontMaker(nullptr);
    EXPECT_FALSE(shown);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Records()[0].text, QByteArray("error: Comm_L::S_CreateSubWnd 2"));
    EXPECT_EQ(boxes.Records()[1].text, QByteArray("error: WX::S_CreateSubWnd 1"));
    EXPECT_EQ(Module(), nullptr);
    // Once the pane can start, the module opens.
    EXPECT_NE(OpenModule(), nullptr);
}

TEST_F(RepairTest, BusyAndBroadcastsAreAcceptedAndEnterAndEscStay) {
    WX_OrderCreate* create = ShowPage<WX_OrderCreate>(11224);
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(::SendMessage(Module()->GetSafeHwnd(), WM_BUSY, 0, 1), 0);
    for (Wnd* w : std::initializer_list<Wnd*>{Module(), &Frame(), create}) {
        for (UINT vk : {VK_RETURN, VK_ESCAPE}) {
            MSG msg{w->GetSafeHwnd(), WM_KEYDOWN, vk, 0};
            EXPECT_TRUE(w->PreTranslateMessage(msg));
        }
    }
}
