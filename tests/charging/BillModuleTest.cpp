// The invoice-stock module's table at work: module 5 through the launcher's 票据管理 button, its
// function tree without a page, what each node sends (byte for byte) and shows, the combos a
// second showing keeps, the permission pages with the module's codes, the creation-error
// numbers, the module web page, the minimum page width, and what the eight pages share: list
// set-up, sorting, layout by group and the background click.
#include "BillFixture.h"

#include "CKORVELDlg.h"
#include "Comm_L.h"
#include "Comm_Tree.h"
#include "HeaderCtrl.h"
#include "ModuleFrame.h"
#include "ModuleRegistry.h"
#include "Perm_Period.h"
#include "Perm_RoleAssign.h"
#include "Perm_RoleDef.h"
#include "SkinDialog.h"
#include "TestWireBytes.h"
#include "Wnd.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <typeinfo>

using namespace bill_test;
using testutil::U32;

namespace {

// The simple request block {1, page, 0, 0, code, 10001} and the code-only one.
QByteArray SimpleBlock(const Wnd& page, uint32_t code) {
    // Six words in all. The last one, 10001, is the only difference from the code-only block
    // below, so comparing whole blocks also tells the two forms apart.
    return U32(1) + U32(uint32_t(page.GetSafeHwnd())) + U32(0) + U32(0) + U32(code) + U32(10001);
}
// Ends right after the request code, which makes it one word shorter than the simple block.
QByteArray CodeOnlyBlock(const Wnd& page, uint32_t code) {
    return U32(1) + U32(uint32_t(page.GetSafeHwnd())) + U32(0) + U32(0) + U32(code);
}

}  // namespace

// Opening the module sends one request, for the tree. The tree marks the node of the first page as
// current, yet the frame shows no page, so a node counts as visited only once it is clicked.
TEST_F(BillTest, TheLauncherButtonOpensTheModuleWithItsTreeAndNoPage) {
    // Taken before the click, because the tree request goes out while the module opens.
    const int from = Mark();
    Click(client.MainWnd().GetLauncher(), 1009);  // 票据管理
    ASSERT_TRUE(WaitIdle());
    ModuleWnd* m = Module();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsWindowVisible());
    EXPECT_STREQ(m->GetRuntimeClassName(), "CWnd_Bill");
    EXPECT_EQ(QString::fromUtf8(m->Table().title), QStringLiteral("票据管理"));
    EXPECT_EQ(m->GetTemplateId(), 185);
    EXPECT_EQ(m->Frame().GetTemplateId(), 186);
    EXPECT_TRUE(m->Frame().GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(m->Frame().GetStyle() & WS_VSCROLL);
    // The tree, asked code-only, with the default node chosen and no page shown.
    const ParsedRequest tree = OnlyRequest(from, 11524);
    EXPECT_EQ(tree.form, ParsedRequest::Form::CodeOnly);
    EXPECT_EQ(m->Pane().Tree().CurrentFunctionId(), kTypeSet);
    EXPECT_EQ(m->Frame().VisiblePage(), nullptr);
    EXPECT_EQ(CodesSince(from), QList<uint32_t>{11524}) << "no page loads before a click";

    // The eleven pages, created hidden in slot order; the twelfth slot is empty.
    const std::type_info* kinds[] = {&typeid(Bill_TypeSet),      &typeid(Bill_Buy),         &typeid(Bill_Receive),
                                     &typeid(Bill_HandIn),       &typeid(Bill_BuyVoid),     &typeid(Bill_CodeSet),
                                     &typeid(Bill_OrderCreate),  &typeid(Bill_OrderApprove), &typeid(Perm_RoleDef),
                                     &typeid(Perm_RoleAssign),   &typeid(Perm_Period)};
    // typeid on the dereferenced page gives its real class, so a class derived from the expected
    // one would fail too. The order here is the slot order that other tests rely on when they ask
    // for a page by number.
    for (int slot = 0; slot < 11; ++slot) {
        ModulePage* page = m->Frame().PageSlot(slot);
        ASSERT_NE(page, nullptr) << slot;
        EXPECT_EQ(typeid(*page), *kinds[slot]) << slot;
        EXPECT_TRUE(page->IsCreated()) << slot;
        EXPECT_FALSE(page->IsWindowVisible()) << slot;
    }
    EXPECT_EQ(m->Frame().PageSlot(11), nullptr);
    // The button again reuses the window.
    Click(client.MainWnd().GetLauncher(), 1009);
    // The count stays at 1 after the second click; a second window would make it 2.
    EXPECT_EQ(client.MainWnd().OpenModuleCount(), 1);
}

// The order within a chain matters: the buy page asks for codes before employees, while the
// receipt and hand-in pages ask the other way round. The void page has an empty chain, which
// asserts that showing it sends nothing.
TEST_F(BillTest, EachNodeShowsItsPageAndSendsItsChainByteForByte) {
    // The module is opened first, so its tree request lies before the first mark and is not
    // counted in a page's chain.
    ASSERT_NE(OpenModule(), nullptr);
    ModuleFrame& frame = Module()->Frame();
    enum Form { Simple, CodeOnly };
    const struct {
        int id;
        int slot;
        std::vector<std::pair<uint32_t, Form>> chain;  // every request, in order, from the page
    } cases[] = {
        {kTypeSet, 0, {{11574, CodeOnly}}},
        {kBuy, 1, {{11754, Simple}, {7051, Simple}}},
        {kReceive, 2, {{7051, Simple}, {11754, Simple}}},
        {kHandIn, 3, {{7051, Simple}, {11754, Simple}}},
        {kBuyVoid, 4, {}},
        {kCodeSet, 5, {{7045, Simple}, {11734, Simple}}},
        {kOrderCreate, 6, {{11784, Simple}, {11754, Simple}}},
        {kOrderApprove, 7, {{11784, Simple}}},
    };
    for (const auto& c : cases) {
        const int mark = Mark();
        Navigate(c.id);
        ModulePage* page = frame.PageSlot(c.slot);
        ASSERT_NE(page, nullptr) << c.id;
        EXPECT_EQ(frame.VisiblePage(), page) << c.id;
        const QList<ParsedRequest> sent = RequestsSince(mark);
        // This has to stop the test on a mismatch, because the loop below uses the same index for
        // both lists.
        ASSERT_EQ(sent.size(), int(c.chain.size())) << c.id;
        for (int i = 0; i < sent.size(); ++i) {
            const auto [code, form] = c.chain[size_t(i)];
            // The whole block is compared, including the page's window handle, so a request sent
            // in the name of another page fails.
            EXPECT_EQ(sent[i].block, form == Simple ? SimpleBlock(*page, code) : CodeOnlyBlock(*page, code))
                << c.id << " request " << i;
        }
    }
    // The work-order types come back to whichever page asked: each fills its own combo.
    auto* create = dynamic_cast<Bill_OrderCreate*>(frame.PageSlot(6));
    auto* approve = dynamic_cast<Bill_OrderApprove*>(frame.PageSlot(7));
    ASSERT_TRUE(create && approve);
    // Both pages asked with the same code, 11784. Three items in each combo show that neither
    // reply went to the wrong page or was added twice.
    EXPECT_EQ(create->TypeCombo().GetCount(), 3);
    EXPECT_EQ(approve->TypeCombo().GetCount(), 3);
    EXPECT_EQ(create->CodeCombo().GetCount(), 2);
}

// Every choice made here is an index above 0, so a combo that was filled again and fell back to
// its first item would be noticed. The buy page mixes both kinds: its code combo is filled once,
// its handler combo on each showing.
TEST_F(BillTest, ASecondShowingKeepsTheOnceCombosButTheBuyHandlerStartsAgain) {
    auto* buy = Show<Bill_Buy>(kBuy);
    ASSERT_NE(buy, nullptr);
    ASSERT_EQ(buy->CodeCombo().GetCount(), 2);
    ASSERT_EQ(buy->HandlerCombo().GetCount(), 5);
    Choose(buy->CodeCombo(), 1);
    Choose(buy->HandlerCombo(), 3);
    auto* receive = Show<Bill_Receive>(kReceive);
    ASSERT_NE(receive, nullptr);
    Choose(receive->PersonCombo(), 2);
    Choose(receive->CodeCombo(), 1);
    auto* create = Show<Bill_OrderCreate>(kOrderCreate);
    ASSERT_NE(create, nullptr);
    Choose(create->TypeCombo(), 2);
    // These two texts are typed but not saved, which is the condition for them to outlive the next
    // showing.
    Type(*create, 1001, "A100");
    Type(*create, 1016, "5");
    auto* codes = Show<Bill_CodeSet>(kCodeSet);
    ASSERT_NE(codes, nullptr);
    Choose(codes->TypeCombo(), 2);

    // Each page shown again: the same requests go, the combos filled once keep their choice.
    Show<Bill_Buy>(kBuy);
    EXPECT_EQ(buy->CodeCombo().GetCount(), 2);
    EXPECT_EQ(buy->CodeCombo().GetCurSel(), 1);
    // The count separates clearing from adding: a refill without clearing would give 10 items
    // instead of 5.
    EXPECT_EQ(buy->HandlerCombo().GetCount(), 5) << "refilled, not added to";
    EXPECT_EQ(buy->HandlerCombo().GetCurSel(), 0) << "the handler starts again at the first item";
    Show<Bill_Receive>(kReceive);
    EXPECT_EQ(receive->PersonCombo().GetCurSel(), 2);
    EXPECT_EQ(receive->CodeCombo().GetCurSel(), 1);
    EXPECT_EQ(receive->PersonCombo().GetCount(), 5);
    Show<Bill_OrderCreate>(kOrderCreate);
    EXPECT_EQ(create->TypeCombo().GetCurSel(), 2);
    EXPECT_EQ(create->TypeCombo().GetCount(), 3);
    // The texts are emptied on every showing, but for what the clerk typed and did not save.
    EXPECT_EQ(Text(*create, 1001), QStringLiteral("A100"));
    EXPECT_EQ(Text(*create, 1016), QStringLiteral("5"));
    Show<Bill_CodeSet>(kCodeSet);
    EXPECT_EQ(codes->TypeCombo().GetCurSel(), 2);
    EXPECT_EQ(codes->TypeCombo().GetCount(), 3);
}

// The permission pages are shared classes that get their request codes from the module. Some codes
// serve several pages: 12074, the permission tree, is in all three sets, and 12054 is in both role
// sets. A change to one of those touches more than one page.
TEST_F(BillTest, PermissionPagesAskWithTheModulesCodes) {
    ASSERT_NE(OpenModule(), nullptr);
    ModuleFrame& frame = Module()->Frame();
    // The cast yields null when the id leads to a page of another class, so the assertion below
    // checks the mapping from function id to class as well.
    auto* roleDef = dynamic_cast<Perm_RoleDef*>(frame.PageForFunction(12024));
    auto* roleAssign = dynamic_cast<Perm_RoleAssign*>(frame.PageForFunction(12034));
    auto* period = dynamic_cast<Perm_Period*>(frame.PageForFunction(12044));
    ASSERT_TRUE(roleDef && roleAssign && period);
    EXPECT_EQ(roleDef->Codes(), (PermRequestCodes::RoleDef{12054, 12064, 12074}));
    EXPECT_EQ(roleAssign->Codes(),
              (PermRequestCodes::RoleAssign{12104, 12114, 12054, 12084, 12124, 12074, 31044, 31124, 12094, 31114}));
    EXPECT_EQ(period->Codes(), (PermRequestCodes::Period{12134, 12144, 12154, 12074, 31824}));
    for (int id : {12024, 12034, 12044}) {
        const int mark = Mark();
        Navigate(id);
        EXPECT_EQ(frame.VisiblePage(), frame.PageForFunction(id)) << id;
        const QList<uint32_t> codes = CodesSince(mark);
        ASSERT_FALSE(codes.isEmpty()) << id;
        EXPECT_EQ(codes[0], 12074u) << id << ": the module's permission tree";
    }
    // The loop ended on page 12044, so this is a real change of page. It is the second showing of
    // 12024, and the full chain still goes out, tree first.
    const int mark = Mark();
    Navigate(12024);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{12074, 12054}));
}

TEST_F(BillTest, EachPageThatCannotBeCreatedReportsItsNumber) {
    // Each page in turn cannot be created: the frame reports the entry's number, the module
    // window its frame, and the switcher opens nothing.
    // 3 stands for the receipt, hand-in and role pages; 4 and 5 serve twice.
    QList<QByteArray> expected;
    // One entry per page in slot order, eleven in all. A number alone therefore does not name a
    // page: 3 comes from slots 2, 3 and 8, 4 from slots 4 and 9, and 5 from slots 5 and 10.
    for (int n : {1, 2, 3, 3, 4, 5, 6, 7, 3, 4, 5}) expected << "error: Bill_Frame::F_CreateSubWnd " + QByteArray::number(n);
    EXPECT_EQ(CreationErrors(), expected);
    // Once creation works again the module opens, so the failed attempts leave nothing behind that
    // blocks it.
    EXPECT_TRUE(client.MainWnd().ShowModule(CWnd_Bill::kModuleNumber));
}

// The node only asks the server for an address and is not a page itself, so the page shown before
// has to stay visible in both halves of the test.
TEST_F(BillTest, TheWebPageNodeOpensTheAddressOnlyWithARowAndKeepsThePage) {
    auto* types = Show<Bill_TypeSet>(kTypeSet);
    ASSERT_NE(types, nullptr);
    int mark = Mark();
    Navigate(ModuleTable::kWebPageId);
    EXPECT_EQ(OnlyRequest(mark, ModuleTable::kWebPageId).form, ParsedRequest::Form::Simple);
    // Waited for rather than checked at once, as the address can only be opened after the reply
    // has come in.
    ASSERT_TRUE(testutil::WaitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0], QStringLiteral("http://127.0.0.1:8080/portal/index.aspx?p1=bill_default"));
    EXPECT_EQ(Module()->Frame().VisiblePage(), types);

    // A reply without a row opens nothing.
    Answer(ModuleTable::kWebPageId, ResultSetBuilder(QStringList{"地址"}));
    mark = Mark();
    Navigate(ModuleTable::kWebPageId);
    EXPECT_EQ(RequestsSince(mark, ModuleTable::kWebPageId).size(), 1);
    // The count is still the 1 from the first half: the request was sent, but its empty reply
    // opened nothing more.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(Module()->Frame().VisiblePage(), types);
}

TEST_F(BillTest, TheRootAndIdsOfNoPageKeepThePageAndSendNothing) {
    auto* buy = Show<Bill_Buy>(kBuy);
    ASSERT_NE(buy, nullptr);
    const int mark = Mark();
    // Besides 0 and the root, the list has a direct neighbour of a page id (11535 next to 11534)
    // and numbers used as request codes, such as 11574, 11754, 11784 and 12054. A request code
    // must not be taken for a page id.
    for (int id : {11524, 0, 11535, 11574, 11584, 11604, 11754, 11784, 12054, 16034}) {
        Navigate(id);
        EXPECT_EQ(Module()->Frame().VisiblePage(), buy) << id;
    }
    // One mark covers the whole loop, so a request caused by any of the ten ids would fail here.
    EXPECT_TRUE(RequestsSince(mark).isEmpty());
}

TEST_F(BillTest, PagesAreNeverNarrowerThanEightHundredPixels) {
    ASSERT_NE(Show<Bill_TypeSet>(kTypeSet), nullptr);
    // The height follows the width after the minimum is applied: 600 is raised to 800, and 800 ×
    // 1.2 gives 960, not the 720 that 600 would give. At 1000 the minimum plays no part and the
    // height is 1200.
    EXPECT_EQ(PageSizeAt(600), QSize(800, 960));
    EXPECT_EQ(PageSizeAt(1000), QSize(1000, 1200));
}

TEST_F(BillTest, EveryListIsSetUpAlikeWithThePagesBackground) {
    ASSERT_NE(OpenModule(), nullptr);
    ModuleFrame& frame = Module()->Frame();
    const struct {
        int slot;
        // A COLORREF stores blue, green, red from the high byte down, so 0xFFFFE1 is a very light
        // cyan (red E1, green and blue FF) and 0x00E100 is a pure green. Pages 0 and 5 keep the
        // control's default, read from a fresh ListCtrl so that no value is fixed here.
        COLORREF background;
    } cases[] = {
        {0, ListCtrl().GetTextBkColor()}, {1, 0xFFFFE1}, {2, 0xFFFFE1}, {3, 0xFFFFE1},
        {4, 0x00E100},                    {5, ListCtrl().GetTextBkColor()}, {6, 0xFFFFE1}, {7, 0xFFFFE1},
    };
    for (const auto& c : cases) {
        auto* page = dynamic_cast<Bill_Page*>(frame.PageSlot(c.slot));
        ASSERT_NE(page, nullptr) << c.slot;
        SkinListCtrl& list = page->List();
        EXPECT_EQ(list.GetDlgCtrlID(), 1010);
        EXPECT_EQ(list.GetTextBkColor(), c.background) << c.slot;
        EXPECT_TRUE(list.GetStyle() & LVS_SINGLESEL) << c.slot;
        EXPECT_TRUE(list.GetStyle() & LVS_SHOWSELALWAYS) << c.slot;
        // The mask leaves other extended styles out of the comparison, while both of these must be
        // set. Testing the masked value for non-zero would accept just one of them.
        EXPECT_EQ(list.GetExtendedStyle() & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
                  DWORD(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT))
            << c.slot;
        EXPECT_TRUE(list.Header().IsReady()) << c.slot;
        EXPECT_EQ(list.Header().GetTextColor(), COLORREF(0)) << c.slot;
    }
    // Before any reply: the one column " ", 20 pixels wide (the void page is never loaded on
    // showing).
    SkinListCtrl& voids = dynamic_cast<Bill_Page*>(frame.PageSlot(4))->List();
    ASSERT_EQ(voids.GetColumnCount(), 1);
    EXPECT_EQ(voids.GetColumnWidth(0), 20);
    LVCOLUMN column;
    // The mask tells GetColumn which members to fill in; only the text is wanted here.
    column.mask = LVCF_TEXT;
    ASSERT_TRUE(voids.GetColumn(0, &column));
    EXPECT_EQ(column.text, QByteArray(" "));
}

namespace {

// A click on the header of `column`, as the user makes it.
void ClickHeader(ListCtrl& list, int column) {
    HeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    Rect item;
    ASSERT_TRUE(header->GetItemRect(column, &item));
    // In a Qt item view the viewport receives the mouse events, so the click has to be sent there
    // and not to the header widget itself.
    QWidget* area = header->QtHeader()->viewport();
    // The middle of the section keeps clear of its borders, where a press would start resizing the
    // column instead of clicking it.
    const QPoint at((item.left + item.right) / 2, item.Height() / 2);
    QTest::mousePress(area, Qt::LeftButton, {}, at);
    QTest::mouseRelease(area, Qt::LeftButton, {}, at);
}

// Reads the texts from top to bottom, so the result shows the current order of the rows.
QStringList Column(ListCtrl& list, int column) {
    QStringList out;
    for (int row = 0; row < list.GetItemCount(); ++row) out << FromGbk(list.GetItemText(row, column));
    return out;
}

}  // namespace

// The rows arrive in ascending order, so the first click visibly reverses them and the second
// brings them back. The numbers 1001, 1501 and 20001 have the same order as text and as numbers,
// so this test does not settle which comparison is used.
TEST_F(BillTest, AHeaderClickSortsFirstDescendingThenFlipsButNotOnTheVoidPage) {
    auto* buy = Show<Bill_Buy>(kBuy);
    ASSERT_NE(buy, nullptr);
    Press(*buy, 1006);  // 查询
    ASSERT_EQ(buy->List().GetItemCount(), 3);
    const int start = 3;  // 起始号码
    ASSERT_EQ(Column(buy->List(), start), (QStringList{"1001", "1501", "20001"}));
    ClickHeader(buy->List(), start);
    EXPECT_EQ(Column(buy->List(), start), (QStringList{"20001", "1501", "1001"}));
    ClickHeader(buy->List(), start);
    EXPECT_EQ(Column(buy->List(), start), (QStringList{"1001", "1501", "20001"}));
    // The rows keep their ids.
    EXPECT_EQ(buy->List().GetItemData(0), DWORD_PTR(3001));

    auto* voids = Show<Bill_BuyVoid>(kBuyVoid);
    ASSERT_NE(voids, nullptr);
    // The order B, A, C is neither ascending nor descending, so a sort in either direction would
    // show. The reply is set before the query, as the void list is filled only by pressing the
    // button.
    Answer(Bill_BuyVoid::MSG_BILL_BUY_VOID_QUERY, [] {
        ResultSetBuilder t(QStringList{"id", "起始发票号"});
        t.AddRow({"1", "B"}).AddRow({"2", "A"}).AddRow({"3", "C"});
        return t;
    }());
    Press(*voids, 1003);
    ASSERT_EQ(voids->List().GetItemCount(), 3);
    ClickHeader(voids->List(), 1);
    EXPECT_EQ(Column(voids->List(), 1), (QStringList{"B", "A", "C"}));
}

// The title's left and top offsets serve as the right and bottom margins of the list. Whatever the
// group, the list's own left and top edges stay where the template put them, and only its width
// and height may change.
TEST_F(BillTest, TheListFollowsThePageSizeByGroup) {
    ASSERT_NE(OpenModule(), nullptr);
    ModuleFrame& frame = Module()->Frame();
    enum Group { Widen, Stretch, Center, Fixed };
    const struct {
        int id;
        Group group;
    } cases[] = {
        {kTypeSet, Widen},       {kCodeSet, Widen},        {kBuy, Stretch},  {kReceive, Stretch},
        {kHandIn, Stretch},      {kOrderCreate, Center},   {kOrderApprove, Center}, {kBuyVoid, Fixed},
    };
    for (const auto& c : cases) {
        ModulePage& page = *frame.PageForFunction(c.id);
        // Read before the page is shown and resized, since the checks below compare the new layout
        // with this one.
        const Rect was = SkinDialog::ChildRect(page, 1010);  // the template's rectangle
        Navigate(c.id);
        const QSize size = PageSizeAt(900);
        ASSERT_EQ(size, QSize(900, 1080));
        const int cx = size.width();
        const int cy = size.height();
        const Rect title = SkinDialog::ChildRect(page, 1000);
        const Rect now = SkinDialog::ChildRect(page, 1010);
        EXPECT_EQ(now.left, was.left) << c.id;
        EXPECT_EQ(now.top, was.top) << c.id;
        switch (c.group) {
        case Widen:  // wider, as high as before
            EXPECT_EQ(now.right, cx - title.left) << c.id;
            EXPECT_EQ(now.Height(), was.Height()) << c.id;
            break;
        case Stretch:  // wider and down to the bottom margin
            EXPECT_EQ(now.right, cx - title.left) << c.id;
            EXPECT_EQ(now.bottom, cy - title.top) << c.id;
            break;
        case Center:  // centred by the list's own left edge
            // The list's own left edge is the margin on both sides, not the title's: with a left
            // edge of 20, a page 900 wide would give a list 860 wide.
            EXPECT_EQ(now.Width(), cx - 2 * was.left) << c.id;
            EXPECT_EQ(now.bottom, cy - title.top) << c.id;
            break;
        case Fixed:
            EXPECT_EQ(now, was) << c.id;
            break;
        }
        // 700 is raised to the minimum of 800, so the next page goes from 800 to 900 and has to
        // lay itself out again.
        PageSizeAt(700);  // the next page starts from another size
    }
}

TEST_F(BillTest, ABackgroundClickFocusesTheTitleExceptOnTheVoidPage) {
    ASSERT_NE(OpenModule(), nullptr);
    // Qt gives the keyboard focus only to widgets of the active window, so without this the
    // SetFocus below would have no effect to check.
    QApplication::setActiveWindow(client.MainWnd().GetWidget());
    for (int id : {kTypeSet, kBuy, kReceive, kHandIn, kCodeSet, kOrderCreate, kOrderApprove, kBuyVoid}) {
        Navigate(id);
        ModulePage* page = Module()->Frame().PageForFunction(id);
        ASSERT_NE(page, nullptr);
        Wnd* edit = page->GetDlgItem(1001);
        ASSERT_NE(edit, nullptr) << id;
        // The focus starts in an edit, so both outcomes can be told apart: it moves to the title
        // (1000), or on the void page it stays.
        edit->SetFocus();
        ASSERT_EQ(Wnd::GetFocus(), edit) << id;
        QTest::mouseClick(page->GetWidget(), Qt::LeftButton, {}, QPoint(10, 10));
        if (id == kBuyVoid) {
            EXPECT_EQ(Wnd::GetFocus(), edit) << "the void page keeps the focus where it was";
        } else {
            EXPECT_EQ(Wnd::GetFocus(), page->GetDlgItem(1000)) << id;
        }
    }
}

// Slots 0 to 7 are the module's own pages; the permission pages after them are not covered. The
// key message goes straight to PreTranslateMessage, where true means it has been used up and does
// not reach the usual dialog handling, in which Enter and Esc would close the window.
TEST_F(BillTest, EnterAndEscStayOnThePages) {
    ASSERT_NE(OpenModule(), nullptr);
    for (int slot = 0; slot < 8; ++slot) {
        ModulePage* page = Module()->Frame().PageSlot(slot);
        for (UINT vk : {VK_RETURN, VK_ESCAPE}) {
            MSG msg{page->GetSafeHwnd(), WM_KEYDOWN, vk, 0};
            EXPECT_TRUE(page->PreTranslateMessage(msg)) << slot;
        }
    }
}
