// The charging module window and frame: module 3 through the switcher, its function tree, the
// page table with its creation-error numbers, navigation, the minimum page width and the module
// web page.
#include "ChargingFixture.h"

#include "ModuleFrame.h"
#include "ModulePage.h"

#include <QtEndian>

#include <list>
#include <set>

using namespace charging_test;

namespace {

// A page whose window cannot be made.
class BrokenPage : public ModulePage {
public:
    BrokenPage() : ModulePage(SFXX_BlankPage::kTemplate199) {}
    BOOL Create(Wnd*) override { return FALSE; }
};

}  // namespace

TEST(ChargingTable, ModuleValues) {
    const ModuleTable& t = SFXX_Frame::Table();
    EXPECT_EQ(t.number, 3);
    EXPECT_STREQ(t.word, "SFXX");
    EXPECT_STREQ(t.windowClass, "CWnd_SFXX");
    EXPECT_STREQ(t.frameClass, "SFXX_Frame");
    EXPECT_EQ(QString::fromUtf8(t.title), QStringLiteral("收费管理"));
    EXPECT_EQ(t.windowTemplate->id, 192);
    EXPECT_EQ(t.frameTemplate->id, 193);
    EXPECT_TRUE(t.frameTemplate->style & WS_HSCROLL);
    EXPECT_TRUE(t.frameTemplate->style & WS_VSCROLL);
    EXPECT_EQ(t.treeRoot, 16024u);
    EXPECT_EQ(t.defaultNode, 16034);
    EXPECT_STREQ(t.webPageName, "sf_default");
    EXPECT_EQ(t.minPageWidth, 1000);
    EXPECT_EQ(t.roleDefCodes, (PermRequestCodes::RoleDef{20754, 20764, 20774}));
    EXPECT_EQ(t.roleAssignCodes,
              (PermRequestCodes::RoleAssign{20804, 20814, 20754, 20784, 20824, 20774, 31044, 31124, 20794, 31114}));
    EXPECT_EQ(t.periodCodes, (PermRequestCodes::Period{20834, 20844, 20854, 20774, 31824}));
}

TEST(ChargingTable, PageRowsKeepTheirSlotsErrorNumbersAndIds) {
    const auto& rows = SFXX_Frame::PageRows();
    ASSERT_EQ(rows.size(), 23u);
    const int errors[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 3, 4, 5};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].slot, int(i));
        EXPECT_EQ(rows[i].errorNumber, errors[i]) << rows[i].pageClass;
    }
    EXPECT_EQ(rows[8].functionIds, (std::vector<int>{16074, 16084, 16085}));
    EXPECT_EQ(rows[5].functionIds, (std::vector<int>{16034}));
    // The three empty pages have no id; no id names two pages.
    std::set<int> seen;
    for (const auto& row : rows) {
        const bool blank = QByteArray(row.pageClass).startsWith("SFXX_Blank");
        EXPECT_EQ(blank, row.functionIds.empty()) << row.pageClass;
        for (int id : row.functionIds) EXPECT_TRUE(seen.insert(id).second) << id;
    }

    // The frame's table holds, in this order, the pages that exist: the blanks, the counter
    // page and the three permission pages.
    const ModuleTable& t = SFXX_Frame::Table();
    ASSERT_EQ(t.pages.size(), 7u);
    const int tableErrors[] = {2, 3, 5, 6, 3, 4, 5};
    for (size_t i = 0; i < t.pages.size(); ++i) EXPECT_EQ(t.pages[i].errorNumber, tableErrors[i]) << i;
    EXPECT_EQ(t.pages[3].functionIds, (std::vector<int>{16034}));
    EXPECT_EQ(t.pages[4].kind, ModuleTable::Page::Kind::RoleDef);
    EXPECT_EQ(t.pages[5].kind, ModuleTable::Page::Kind::RoleAssign);
    EXPECT_EQ(t.pages[6].kind, ModuleTable::Page::Kind::Period);
    EXPECT_EQ(t.pages[4].functionIds, (std::vector<int>{20724}));
    EXPECT_EQ(t.pages[5].functionIds, (std::vector<int>{20734}));
    EXPECT_EQ(t.pages[6].functionIds, (std::vector<int>{20744}));
}

TEST_F(ChargingTest, OpensFromTheSwitcherAndLoadsItsTree) {
    const int from = client.Server().RecordCount();
    CWnd_SFXX* m = Open();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsWindowVisible());
    EXPECT_STREQ(m->GetRuntimeClassName(), "CWnd_SFXX");
    EXPECT_EQ(m->GetTemplateId(), 192);
    EXPECT_EQ(m->Frame().GetTemplateId(), 193);
    EXPECT_EQ(m->PaneWidth(), 180);
    auto tree = client.Server().WaitForRequest(16024, 5000, from);
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(tree->request->form, ParsedRequest::Form::CodeOnly);
    ASSERT_TRUE(testutil::WaitUntil([&] { return !m->Pane().Tree().Nodes().empty(); }));
    EXPECT_EQ(m->Pane().Tree().CurrentFunctionId(), 16034);
    // No page opens before a node is clicked.
    EXPECT_EQ(m->Frame().VisiblePage(), nullptr);
    // Every page is created, hidden; the blanks hold slots 0-2 and the counter page the next.
    EXPECT_NE(dynamic_cast<SFXX_BlankPage*>(m->Frame().PageSlot(0)), nullptr);
    EXPECT_NE(dynamic_cast<SFXX_CounterCharge*>(m->Frame().PageSlot(3)), nullptr);
    for (int slot = 0; slot < 7; ++slot) {
        ASSERT_NE(m->Frame().PageSlot(slot), nullptr) << slot;
        EXPECT_TRUE(m->Frame().PageSlot(slot)->IsCreated());
    }
    EXPECT_EQ(m->Frame().PageSlot(7), nullptr);
    // Opening it again reuses the window.
    ASSERT_TRUE(client.MainWnd().ShowModule(3));
    EXPECT_EQ(client.MainWnd().OpenModuleCount(), 1);
}

TEST_F(ChargingTest, NavigationShowsTheCounterPageAndIgnoresUnnamedIds) {
    SFXX_CounterCharge* counter = ShowCounter();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(module->Frame().VisiblePage(), counter);

    // Ids that name no page (between 16035 and 16044, between 16044 and 16054), and the ids of
    // pages still to come, keep the visible page and send nothing.
    const int from = client.Server().RecordCount();
    for (int id : {16036, 16040, 16043, 16045, 16050, 16053, 0, 16094}) {
        Navigate(id);
        EXPECT_EQ(module->Frame().VisiblePage(), counter) << id;
    }
    EXPECT_TRUE(RequestsSince(from).isEmpty());
    // The blank pages can never be shown.
    for (int slot = 0; slot < 3; ++slot) EXPECT_FALSE(module->Frame().PageSlot(slot)->IsWindowVisible());

    // Showing the page again runs its refresh again.
    Navigate(16034);
    auto again = client.Server().WaitForRequest(8744, 5000, from);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->request->form, ParsedRequest::Form::Simple);
    client.WaitIdle();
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
    EXPECT_EQ(frame.PageSlot(0)->GetWindowRect().Width(), 1000);
}

TEST_F(ChargingTest, WebPageNodeKeepsThePageAndOpensTheAddressWithItsName) {
    SFXX_CounterCharge* counter = ShowCounter();
    ASSERT_NE(counter, nullptr);
    const int from = client.Server().RecordCount();
    Navigate(ModuleTable::kWebPageId);
    auto request = client.Server().WaitForRequest(ModuleTable::kWebPageId, 5000, from);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->request->form, ParsedRequest::Form::Simple);
    ASSERT_TRUE(testutil::WaitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0], QStringLiteral("http://127.0.0.1:8080/portal/index.aspx?p1=sf_default"));
    EXPECT_EQ(module->Frame().VisiblePage(), counter);
}

TEST_F(ChargingTest, EachPageThatCannotBeCreatedReportsItsNumber) {
    // Each built entry in turn cannot be created: the frame reports the entry's number, the
    // module window reports its frame, and the switcher opens nothing.
    static std::list<ModuleTable> tables;  // they outlive the windows that refer to them
    for (size_t broken = 0; broken < TestTable().pages.size(); ++broken) {
        ModuleTable& table = tables.emplace_back(TestTable());
        table.pages[broken].make = [] { return std::unique_ptr<ModulePage>(new BrokenPage()); };
        RegisterModule(table);
        MessageBoxHook boxes;
        EXPECT_FALSE(client.MainWnd().ShowModule(3)) << broken;
        ASSERT_EQ(boxes.Count(), 2) << broken;
        EXPECT_EQ(boxes.Records()[0].text,
                  "error: SFXX_Frame::F_CreateSubWnd " + QByteArray::number(table.pages[broken].errorNumber));
        EXPECT_EQ(boxes.Records()[1].text, QByteArray("error: SFXX::S_CreateSubWnd 2"));
    }
    RegisterModule(TestTable());
    EXPECT_TRUE(client.MainWnd().ShowModule(3));
}

TEST_F(ChargingTest, BusyAndBroadcastMessagesAreAccepted) {
    CWnd_SFXX* m = Open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(::SendMessage(m->GetSafeHwnd(), WM_BUSY, 0, 1), 0);
    // Enter and Esc stay in the module window, frame and counter page.
    ASSERT_NE(ShowCounter(), nullptr);
    for (Wnd* w : std::initializer_list<Wnd*>{m, &m->Frame(), page}) {
        for (UINT vk : {VK_RETURN, VK_ESCAPE}) {
            MSG msg{w->GetSafeHwnd(), WM_KEYDOWN, vk, 0};
            EXPECT_TRUE(w->PreTranslateMessage(msg));
        }
    }
}
