// The SMS and announcement module's table at work: module 7 from the launcher bar and through
// the switcher, its function tree, which page each function id shows and what it sends, the
// permission pages with the module's codes, the module web page, the minimum page width and
// the creation-error texts.
#include "SmsFixture.h"

#include "ChatSettings.h"
#include "Comm_L.h"
#include "Comm_Tree.h"
#include "Dlg_Launcher.h"
#include "ModuleFrame.h"
#include "ModuleRegistry.h"
#include "Perm_Period.h"
#include "Perm_RoleAssign.h"
#include "Perm_RoleDef.h"

using namespace sms_test;

namespace {

// Adds nothing to SmsTest, so the shared helpers do the work here: a test takes a Mark, clicks or
// navigates, then reads back the requests recorded since that mark and compares them with blocks
// it builds itself. Those blocks carry live window handles, so the module must be open before an
// expected block can be built.
class SmsModuleTest : public SmsTest {};

}  // namespace

TEST_F(SmsModuleTest, LauncherButtonOpensTheModuleWithItsTreeAndNoPage) {
    // Taken before the click so that the range covers the whole opening; the check that 31024 is
    // the sole code sent depends on this.
    const int from = Mark();
    Button* sms = client.MainWnd().GetLauncher().GetDlgItemAs<Button>(1013);
    ASSERT_NE(sms, nullptr);
    sms->Click();
    // Two waits are needed: the module pointer appears first, and WaitIdle then lets the tree's
    // request and its reply finish before anything is read.
    ASSERT_TRUE(testutil::WaitUntil([&] { return Module() != nullptr; }));
    ASSERT_TRUE(client.WaitIdle());
    ModuleWnd* m = Module();
    EXPECT_TRUE(m->IsWindowVisible());
    EXPECT_STREQ(m->GetRuntimeClassName(), "CWnd_DXPT");
    EXPECT_EQ(QString::fromUtf8(m->Table().title), QStringLiteral("短信平台"));
    EXPECT_EQ(m->GetTemplateId(), 244);
    EXPECT_EQ(m->Frame().GetTemplateId(), 245);
    EXPECT_TRUE(m->Frame().GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(m->Frame().GetStyle() & WS_VSCROLL);
    EXPECT_EQ(m->PaneWidth(), 180);

    // The tree: the code-only request for root 31024 from the tree's window; 31034 selected.
    const QList<ParsedRequest> tree = RequestsSince(from, 31024);
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree[0].block, RequestBlock::CodeOnly(1, m->Pane().Tree().GetSafeHwnd(), 31024).Bytes());
    EXPECT_EQ(m->Pane().Tree().CurrentFunctionId(), 31034);
    EXPECT_EQ(m->Frame().VisiblePage(), nullptr);
    EXPECT_EQ(CodesSince(from), QList<uint32_t>{31024}) << "no page loads anything before a click";

    // The eight pages, hidden, in their slots.
    ModuleFrame& frame = m->Frame();
    EXPECT_NE(dynamic_cast<DXPT_SmsCreate*>(frame.PageSlot(0)), nullptr);
    // Slots 1 and 5 share one class, as do slots 6 and 7, so a successful cast does not prove the
    // right page is in the slot. The address of the kind object and IsForced tell the twins apart.
    auto* audit = dynamic_cast<DXPT_SmsOrders*>(frame.PageSlot(1));
    ASSERT_NE(audit, nullptr);
    EXPECT_EQ(&audit->PageKind(), &DXPT_SmsOrders::kAudit);
    EXPECT_NE(dynamic_cast<Perm_RoleDef*>(frame.PageSlot(2)), nullptr);
    EXPECT_NE(dynamic_cast<Perm_RoleAssign*>(frame.PageSlot(3)), nullptr);
    EXPECT_NE(dynamic_cast<Perm_Period*>(frame.PageSlot(4)), nullptr);
    auto* stop = dynamic_cast<DXPT_SmsOrders*>(frame.PageSlot(5));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(&stop->PageKind(), &DXPT_SmsOrders::kStop);
    auto* forced = dynamic_cast<DXPT_Notice*>(frame.PageSlot(6));
    auto* normal = dynamic_cast<DXPT_Notice*>(frame.PageSlot(7));
    ASSERT_TRUE(forced && normal);
    EXPECT_TRUE(forced->IsForced());
    EXPECT_FALSE(normal->IsForced());
    // One past the last page: an index outside 0 to 7 gives null here.
    EXPECT_EQ(frame.PageSlot(8), nullptr);
    // Indexed by slot, so the order must follow the slots: 252 belongs to slot 0 and 294 to slot
    // 7.
    const int templates[] = {252, 261, 280, 281, 282, 290, 292, 294};
    for (int slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(frame.PageSlot(slot)->GetTemplateId(), templates[slot]) << slot;
        EXPECT_FALSE(frame.PageSlot(slot)->IsWindowVisible()) << slot;
    }
    // The button again reuses the window.
    const int open = client.MainWnd().OpenModuleCount();
    sms->Click();
    EXPECT_EQ(client.MainWnd().OpenModuleCount(), open);
    EXPECT_EQ(Module(), m);
}

TEST_F(SmsModuleTest, EachNodeShowsItsPageWithItsRequestByteForByte) {
    ASSERT_NE(OpenModule(), nullptr);
    ModuleFrame& frame = Frame();
    // Reads the handle when called, and the table below calls it while being built, so OpenModule
    // has to come first.
    const auto page = [&](int slot) { return frame.PageSlot(slot)->GetSafeHwnd(); };
    const struct {
        int id;
        int slot;
        QByteArray first;  // the first request the showing sends; empty: none at all
    } cases[] = {
        {31034, 0, RequestBlock::CodeOnly(1, page(0), 31044).Bytes()},
        {31074, 1, {}},
        {31524, 2, RequestBlock::Simple(1, page(2), 31834, kEmployee).Bytes()},
        {31574, 3, RequestBlock::Simple(1, page(3), 31834, kEmployee).Bytes()},
        {31624, 4, RequestBlock::Simple(1, page(4), 31834, kEmployee).Bytes()},
        {31924, 5, {}},
        {32024, 6, RequestBlock::Simple(1, page(6), 32034, kEmployee).Bytes()},
        {32074, 7, RequestBlock::Simple(1, page(7), 32084, kEmployee).Bytes()},
    };
    for (const auto& c : cases) {
        // A new mark for each case keeps the previous page's requests out of the check. Just the
        // first request is compared, so a page may send more after it; the two cases with an empty
        // block must send nothing.
        const int mark = Mark();
        Navigate(c.id);
        EXPECT_EQ(frame.VisiblePage(), frame.PageSlot(c.slot)) << c.id;
        const QList<ParsedRequest> sent = RequestsSince(mark);
        if (c.first.isEmpty()) {
            EXPECT_TRUE(sent.isEmpty()) << c.id;
        } else {
            ASSERT_FALSE(sent.isEmpty()) << c.id;
            EXPECT_EQ(sent[0].block, c.first) << c.id;
        }
    }

    // The role assignment page twice: its permission tree twice.
    const int mark = Mark();
    Navigate(31574);
    Navigate(31574);
    EXPECT_EQ(RequestsSince(mark, 31834).size(), 2);

    // The permission pages carry the module's codes.
    auto* roleDef = dynamic_cast<Perm_RoleDef*>(frame.PageSlot(2));
    auto* roleAssign = dynamic_cast<Perm_RoleAssign*>(frame.PageSlot(3));
    auto* period = dynamic_cast<Perm_Period*>(frame.PageSlot(4));
    ASSERT_TRUE(roleDef && roleAssign && period);
    // The braces fill the codes by position, so a swapped pair fails even when the set of numbers
    // is right. 31834 appears in all three sets and is the first request these pages sent in the
    // table above.
    EXPECT_EQ(roleDef->Codes(), (PermRequestCodes::RoleDef{31724, 31734, 31834}));
    EXPECT_EQ(roleAssign->Codes(),
              (PermRequestCodes::RoleAssign{31764, 31774, 31724, 31744, 31784, 31834, 31044, 31124, 31754, 31114}));
    EXPECT_EQ(period->Codes(), (PermRequestCodes::Period{31794, 31804, 31814, 31834, 31824}));
}

TEST_F(SmsModuleTest, UnknownIdsChangeNothingAndTheWebPageKeepsThePage) {
    // A page is put up first, because with none showing, an ignored id could not be told from one
    // that hides the page.
    auto* create = Show<DXPT_SmsCreate>(DXPT_SmsCreate::kFunctionId);
    ASSERT_NE(create, nullptr);
    // Marked after Show, so that the load request of the create page itself does not count against
    // the ignored ids.
    int from = Mark();
    // Group nodes of the tree, request codes and other modules' ids name no page.
    for (int id : {0, 1, 31024, 31044, 31054, 31084, 32034, 21524, 51124}) {
        Navigate(id);
        EXPECT_EQ(Frame().VisiblePage(), create) << id;
    }
    EXPECT_TRUE(RequestsSince(from).isEmpty());

    from = Mark();
    Navigate(ModuleTable::kWebPageId);
    const QList<ParsedRequest> asked = RequestsSince(from);
    ASSERT_EQ(asked.size(), 1);
    // The sender is the frame's window, not the visible page's, and the code is 91025 rather than
    // the navigated id.
    EXPECT_EQ(asked[0].block, RequestBlock::Simple(1, Frame().GetSafeHwnd(), 91025, kEmployee).Bytes());
    // The address is opened after the request has gone out, so the test waits for the entry
    // instead of reading it at once.
    ASSERT_TRUE(testutil::WaitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0], QStringLiteral("http://127.0.0.1:8080/portal/index.aspx?p1=dxpt_default"));
    EXPECT_EQ(Frame().VisiblePage(), create);
}

TEST_F(SmsModuleTest, PagesAreAtLeastEightHundredPixelsWideAndScrollWithTheWheel) {
    ASSERT_NE(Show<DXPT_SmsCreate>(DXPT_SmsCreate::kFunctionId), nullptr);
    // A width of 600 is raised to the minimum of 800, and the height follows the resulting width
    // at six fifths: 800 gives 960. At 1000 below, the width is kept and the height becomes 1200.
    EXPECT_EQ(PageSizeAt(600), QSize(800, 960));
    EXPECT_TRUE(Frame().IsScrollBarShown(SB_HORZ));
    EXPECT_TRUE(Frame().IsScrollBarShown(SB_VERT));
    EXPECT_EQ(Frame().PageSlot(7)->GetWindowRect().Width(), 800) << "hidden pages take the size too";
    EXPECT_TRUE(Table().wheelScrolls);
    EXPECT_TRUE(Table().handlesReplies);
    EXPECT_EQ(PageSizeAt(1000), QSize(1000, 1200));
}

TEST_F(SmsModuleTest, EachPartThatCannotBeCreatedReportsItsNumber) {
    // The frame reports the page's slot + 1, the module window its frame.
    QList<QByteArray> expected;
    // Slots 0 to 7 are reported as 1 to 8, in slot order, because the two lists are compared
    // element by element.
    for (int n = 1; n <= 8; ++n) expected << "error: CWnd_DXPT_Frame::F_CreateSubWnd " + QByteArray::number(n);
    EXPECT_EQ(CreationErrors(), expected);

    // A left pane whose chat room cannot start: the pane's own text, then the module's first.
    {
        // Fails just for fonts of height 12 and lets the others through, so that creation gets as
        // far as the chat room before it breaks.
        ChatSettings::SetFontMaker([](Font&, const LOGFONT& lf) { return lf.lfHeight != 12 ? TRUE : FALSE; });
        MessageBoxHook boxes;
        const bool shown = client.MainWnd().ShowModule(7);
        // The maker is restored before the first assertion: a failing ASSERT leaves the test at
        // once and would otherwise leave the failing maker set for later tests.
        ChatSettings::SetFontMaker(nullptr);
        EXPECT_FALSE(shown);
        // One failure gives two boxes, from the inside out: the pane's text with its part number
        // 2, then the module's with part number 1.
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_EQ(boxes.Records()[0].text, QByteArray("error: Comm_L::S_CreateSubWnd 2"));
        EXPECT_EQ(boxes.Records()[1].text, QByteArray("error: CWnd_DXPT::S_CreateSubWnd 1"));
    }
    // With the font maker restored, the same module opens, so the failed attempt must not leave
    // anything behind that blocks a retry.
    EXPECT_TRUE(client.MainWnd().ShowModule(7));
}
