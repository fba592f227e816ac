// The page base that every business page builds on, through a probe page hosted by a test
// module in the logged-in client: sending with the page as the reply window, the logged-in
// employee, the page's list set up, filled and sorted, the outcome row of a change request, a
// combo's item data, the page look, the heading's focus, and a page whose template lacks a
// declared list.
#include "CKORVELDlg.h"
#include "ComboBox.h"
#include "DataExchange.h"
#include "DevServer.h"
#include "Gbk.h"
#include "ListView.h"
#include "MessageBoxHook.h"
#include "ModuleRegistry.h"
#include "ModuleTest.h"
#include "ResultSetBuilder.h"
#include "SkinComboBox.h"
#include "SkinDialog.h"
#include "SkinListCtrl.h"
#include "TestUtil.h"
#include "TestWireBytes.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testutil::FromGbk;
using testutil::Gbk;
using testutil::U32;

// Tree id, page node id and request codes are matched by value: the table, the server handlers and
// the tests all refer to these same constants, so a changed number stays consistent only when it
// is changed here.
constexpr uint32_t kProbeTreeRoot = 98024;
constexpr int kProbeId = 98034;
constexpr uint32_t kListCode = 98044;
constexpr uint32_t kOutcomeCode = 98094;

// The control ids tie this template to the page: 1001, 1010 and 1012 are named in the ProbePage
// constructor, 1012 is bound again in DoDataExchange, and 1000 is the heading that the focus test
// expects to take over.
constexpr DlgItemTemplate kProbeItems[] = {
    {1000, CtlKind::Static, "测试->探针页面", WS_VISIBLE | SS_LEFT, 40, 20, 150, 10},
    {1001, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 40, 40, 100, 12},
    {1012, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 150, 40, 80, 100},
    {1010, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT, 40, 60, 300, 120},
};
const DialogTemplate kProbeTemplate{921, WS_CHILD, "宋体", 9, 0, 0, 400, 300, "", PackedItems<kProbeItems>};
// The same page without its list.
constexpr DlgItemTemplate kNoListItems[] = {
    {1000, CtlKind::Static, "测试->缺表页面", WS_VISIBLE | SS_LEFT, 40, 20, 150, 10},
};
const DialogTemplate kNoListTemplate{922, WS_CHILD, "宋体", 9, 0, 0, 400, 300, "", PackedItems<kNoListItems>};
const DialogTemplate kProbeWndTemplate{923, WS_CHILD, "宋体", 9, 0, 0, 500, 300, "", {}};
const DialogTemplate kProbeFrameTemplate{924, WS_CHILD | WS_HSCROLL | WS_VSCROLL, "宋体", 9, 0, 0, 300, 200, "", {}};

// A page as business pages are written on the base: its list declared, its look set, its
// replies filling the list.
class ProbePage : public ModulePage {
public:
    // The list and look are declared by control id before any window exists; the controls are
    // looked up when the page is created. SetPageList picks the list that FillPageList and
    // CurrentRow work on, since neither takes a list argument. The widths 20 and 55 hold only
    // until the first reply brings its own columns.
    explicit ProbePage(const DialogTemplate& tpl = kProbeTemplate) : ModulePage(tpl) {
        AddList(m_list, 1010, {.multiSelect = true, .columns = {20, 55}});
        SetPageList(m_list);
        SortOnHeaderClick(m_list);
        SetLook({.paper = true, .outlined = {1001}, .framed = {1010}, .reselected = {1012}});
    }
    // Runs when the page is shown or navigated to again. The reply comes back through OnReply,
    // which fills the list, so a TRUE here says only that the request went out.
    BOOL RefreshPage() override { return SendSimple(kListCode); }

    // The base's sending and user, as the page's own code reaches them.
    BOOL AskSimple(uint32_t code, uint32_t kind) { return SendSimple(code, kind); }
    // Unlike SendSimple, which appends the employee number after the code, this block ends with
    // the code itself.
    BOOL AskCodeOnly(uint32_t code, uint32_t kind) { return SendCodeOnly(code, kind); }
    // Sends the employee once as a number and once as text; on the wire both become a length
    // followed by the digits, so 10001 appears twice as 5 and "10001".
    BOOL AskWithParams(uint32_t code) { return Send(Request(code, 2).AddInt(EmployeeNumber()).AddParam(EmployeeText())); }
    int Tell(const char* text) { return ShowMessage(Gbk("提示"), Gbk(text)); }
    int ChosenData() const { return SelectedItemData(m_combo); }

    SkinListCtrl& List() { return m_list; }
    SkinComboBox& Combo() { return m_combo; }
    // Codes in order of arrival, including the list reply from the first showing. Tests therefore
    // compare the tail rather than the whole vector.
    std::vector<uint32_t> replies;
    OutcomeRow outcome;

protected:
    // Only the combo is bound here; the list is attached through AddList.
    void DoDataExchange(DataExchange& dx) override { DDX_Control(dx, 1012, m_combo); }
    // The code is recorded before it is handled, so replies that carry neither the list nor an
    // outcome still leave a trace for the tests.
    void OnReply(uint32_t code, const uint8_t* data, int length) override {
        replies.push_back(code);
        if (code == kListCode) FillPageList(data, length);
        if (code == kOutcomeCode) outcome = ShowOutcome(data, length);
    }

private:
    SkinComboBox m_combo;
    SkinListCtrl m_list;
};

// Inherits the constructor that declares list 1010 while its template holds only the heading,
// which makes creation fail.
class NoListPage : public ProbePage {
public:
    NoListPage() : ProbePage(kNoListTemplate) {}
};

// Only the number and the pages vary between probe modules. The word and frame class reappear in
// the error texts, so changing them breaks the test of the failed creation.
ModuleTable MakeProbeTable(int number, std::vector<ModuleTable::Page> pages) {
    ModuleTable t;
    t.number = number;
    t.word = "Probe";
    t.windowClass = "CWnd_Probe";
    t.frameClass = "Probe_Frame";
    t.title = "探针模块";
    t.windowTemplate = &kProbeWndTemplate;
    t.frameTemplate = &kProbeFrameTemplate;
    t.treeRoot = kProbeTreeRoot;
    t.defaultNode = kProbeId;
    t.minPageWidth = 800;
    t.pages = std::move(pages);
    return t;
}

const ModuleTable& ProbeTable() {
    static const ModuleTable t = MakeProbeTable(6, {ModuleTable::Page::Of<ProbePage>(1, {kProbeId})});
    return t;
}

// Ids start at 500 and names at 0: three rows give 500 to 502 with 第0行 to 第2行. The id ends up as
// the row's item data, so row 1 carries 501. Zero rows still send the two column titles.
ResultSetBuilder ListReply(int rows) {
    ResultSetBuilder t(QStringList{"id", "名称"});
    for (int i = 0; i < rows; ++i) t.AddRow({QString::number(500 + i), QString("第%1行").arg(i)});
    return t;
}

class ModulePageTest : public ModuleTest {
protected:
    ModulePageTest() : ModuleTest(ProbeTable()) {}
    // The handler must be in place before ShowPage, because showing the page already asks for the
    // list. It reads rows at each request, so a test can change rows and navigate again to get a
    // list of another length.
    void SetUp() override {
        ModuleTest::SetUp();
        client.Server().SetHandler(kListCode, [this](const ParsedRequest&) { return DevReply::Of(ListReply(rows)); });
        page = ShowPage<ProbePage>(kProbeId);
        ASSERT_NE(page, nullptr);
    }
    ProbePage* page = nullptr;
    int rows = 3;
};

}  // namespace

TEST_F(ModulePageTest, SendsWithThePageAsTheReplyWindowAndTheLoggedInEmployee) {
    const uint32_t hwnd = uint32_t(page->GetSafeHwnd());
    // Taken after the page was shown, so its list request is not among the three counted below.
    const int mark = Mark();
    EXPECT_TRUE(page->AskSimple(98054, 2));
    EXPECT_TRUE(page->AskCodeOnly(98064, 1));
    EXPECT_TRUE(page->AskWithParams(98074));
    ASSERT_TRUE(WaitIdle());
    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 3);
    // The block is the kind, the reply window, two zeros and the code, followed by any parameters.
    // Here the employee number follows as a raw 32-bit value, not as text.
    EXPECT_EQ(sent[0].block, U32(2) + U32(hwnd) + U32(0) + U32(0) + U32(98054) + U32(10001));
    EXPECT_EQ(sent[1].block, U32(1) + U32(hwnd) + U32(0) + U32(0) + U32(98064));
    EXPECT_EQ(sent[2].block, U32(2) + U32(hwnd) + U32(0) + U32(0) + U32(98074) + U32(5) + QByteArray("10001") +
                                 U32(5) + QByteArray("10001"));
    // Every reply came back to the page.
    EXPECT_EQ(std::vector<uint32_t>(page->replies.end() - 3, page->replies.end()),
              (std::vector<uint32_t>{98054, 98064, 98074}));

    MessageBoxHook boxes;
    page->Tell("  测试消息.");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  测试消息."));
}

TEST_F(ModulePageTest, TheDeclaredListIsSetUpAndFilledWithTheCurrentRowKept) {
    SkinListCtrl& list = page->List();
    // Several rows selectable, selection always shown, grid lines and full-row selection.
    EXPECT_FALSE(list.GetStyle() & LVS_SINGLESEL);
    EXPECT_TRUE(list.GetStyle() & LVS_SHOWSELALWAYS);
    EXPECT_EQ(list.GetExtendedStyle() & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
              DWORD(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
    // The showing filled it: the reply's columns replaced the placeholders.
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemTextW(2, 1), QStringLiteral("第2行"));
    EXPECT_EQ(list.GetItemData(1), DWORD_PTR(501));
    EXPECT_EQ(page->CurrentRow(), -1);

    // The current row follows the reader's rule: beyond a shorter reload it goes back to 0.
    ClickRow(list, 2);
    // Row 2 was current; with one row left that index no longer exists.
    rows = 1;
    Navigate(kProbeId);
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_LE(page->CurrentRow(), 0);
    // An empty list has no row to fall back to, so the current row becomes -1 instead of 0.
    rows = 0;
    Navigate(kProbeId);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(page->CurrentRow(), -1);
}

TEST_F(ModulePageTest, ThePlaceholderColumnsComeFromTheWidthList) {
    // A fresh page, before any reply replaced its columns.
    ProbePage fresh;
    // Created directly under the frame and never shown through the module, so no list request is
    // sent and the declared widths can still be read.
    ASSERT_TRUE(fresh.Create(&Module()->Frame()));
    EXPECT_EQ(fresh.List().GetColumnCount(), 2);
    EXPECT_EQ(fresh.List().GetColumnWidth(0), 20);
    EXPECT_EQ(fresh.List().GetColumnWidth(1), 55);
    fresh.DestroyWindow();
}

TEST_F(ModulePageTest, LookPaperOutlinesFramesAndTheComboTextRepainted) {
    // The combo needs a chosen item, otherwise the repaint would have no choice to lose.
    page->Combo().AddString(Gbk("甲"));
    page->Combo().SetCurSel(0);
    const QImage shot = page->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The paper box from (49, 29).
    EXPECT_EQ(shot.pixel(49, 200) & 0xFFFFFF, 0x000000u);
    // The mask drops the alpha byte, leaving only the colour to compare.
    EXPECT_EQ(shot.pixel(300, 29) & 0xFFFFFF, 0x000000u);
    const Rect edit = SkinDialog::ChildRect(*page, 1001);
    // The outline lies one pixel outside the control, so it is probed at left - 1 and top - 1,
    // halfway along each side.
    EXPECT_EQ(shot.pixel(edit.left - 1, (edit.top + edit.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu);
    EXPECT_EQ(shot.pixel((edit.left + edit.right) / 2, edit.top - 1) & 0xFFFFFF, 0xAAAAAAu);
    const Rect list = SkinDialog::ChildRect(*page, 1010);
    EXPECT_EQ(shot.pixel(list.left - 1, (list.top + list.bottom) / 2) & 0xFFFFFF, 0xA9A9A9u);
    // A rectangle's bottom is exclusive: it is already the first pixel row below the list, so no
    // offset is needed here, while the left side needs - 1.
    EXPECT_EQ(shot.pixel((list.left + list.right) / 2, list.bottom) & 0xFFFFFF, 0xA9A9A9u);
    // The combo keeps its choice through the repaint.
    EXPECT_EQ(page->Combo().GetCurSel(), 0);
}

TEST_F(ModulePageTest, AClickOnTheBackgroundGivesTheHeadingTheFocus) {
    // Qt gives a widget the keyboard focus only inside the active window.
    QApplication::setActiveWindow(client.MainWnd().GetWidget());
    page->GetDlgItem(1001)->SetFocus();
    // The focus has to start elsewhere, or the check after the click would prove nothing.
    ASSERT_EQ(Wnd::GetFocus(), page->GetDlgItem(1001));
    // The point lies left of and above every control in the template, so the page itself receives
    // the click.
    QTest::mouseClick(page->GetWidget(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Wnd::GetFocus(), page->GetDlgItem(1000));
}

TEST_F(ModulePageTest, APageWhoseTemplateLacksADeclaredListCannotBeCreated) {
    // The first page is sound and the second is not, so the 2 in both error texts points at the
    // failing page. Being static, the table outlives its registration.
    static const ModuleTable broken =
        MakeProbeTable(7, {ModuleTable::Page::Of<ProbePage>(1, {kProbeId}), ModuleTable::Page::Of<NoListPage>(2, {98084})});
    ModuleWnd::Register(broken);
    MessageBoxHook boxes;
    EXPECT_FALSE(client.MainWnd().ShowModule(7));
    // The failure is reported twice, first by the frame and then by the module window around it.
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Records()[0].text, QByteArray("error: Probe_Frame::F_CreateSubWnd 2"));
    EXPECT_EQ(boxes.Records()[1].text, QByteArray("error: Probe::S_CreateSubWnd 2"));
    // Keeps module 7 from staying registered for the tests that follow.
    ModuleRegistry::Unregister(7);
}

TEST_F(ModulePageTest, AnOutcomeRowIsShownWhenThereIsOneAndShortRowsReadEmptyCells) {
    // Each case gives the reply's titles and rows, then the expected outcome. In the first, two
    // rows arrive and only -3 from the last one counts. " 12x" reads as 12: leading blanks are
    // skipped and reading stops at the x. Missing cells read as empty text, and without a row the
    // result is 0.
    const struct {
        const char* name;
        QStringList titles;
        QList<QStringList> rows;
        bool hasRow;
        int result;
        QString title, text;
    } cases[] = {
        {"the last row counts", {"结果", "标题", "内容"}, {{"1", "甲", "第一"}, {"-3", "提示", "  被拒绝!"}}, true, -3,
         "提示", "  被拒绝!"},
        {"the result read as atoi", {"结果", "标题", "内容"}, {{" 12x", "提示", "好"}}, true, 12, "提示", "好"},
        {"two cells", {"结果", "标题"}, {{"0", "提示"}}, true, 0, "提示", ""},
        {"one cell", {"结果"}, {{"5"}}, true, 5, "", ""},
        {"no row", {"结果", "标题", "内容"}, {}, false, 0, "", ""},
    };
    for (const auto& c : cases) {
        ResultSetBuilder table(c.titles);
        for (const QStringList& row : c.rows) table.AddRow(row);
        // The table is captured by value, because the handler outlives this pass of the loop.
        // Setting it again for the same code replaces the previous case's answer.
        client.Server().SetHandler(kOutcomeCode, [table](const ParsedRequest&) { return DevReply::Of(table); });
        // A new hook for each case, so the count below covers only this case's box.
        MessageBoxHook boxes;
        page->AskSimple(kOutcomeCode, 1);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(page->outcome.hasRow, c.hasRow) << c.name;
        EXPECT_EQ(page->outcome.result, c.result) << c.name;
        // Only a negative result is a refusal; 0 and 5 are not.
        EXPECT_EQ(page->outcome.Refused(), c.result < 0) << c.name;
        // The raw cell is kept beside the parsed number, so " 12x" survives here in full. The
        // condition also avoids calling last() on an empty list.
        EXPECT_EQ(FromGbk(page->outcome.resultText), c.hasRow ? c.rows.last().value(0) : QString()) << c.name;
        EXPECT_EQ(FromGbk(page->outcome.title), c.title) << c.name;
        EXPECT_EQ(FromGbk(page->outcome.text), c.text) << c.name;
        // A row with a single cell still brings up a box, with empty caption and text; only a
        // reply without rows shows none.
        ASSERT_EQ(boxes.Count(), c.hasRow ? 1 : 0) << c.name;
        if (c.hasRow) {
            EXPECT_EQ(boxes.Last().Caption(), c.title) << c.name;
            EXPECT_EQ(boxes.Last().Text(), c.text) << c.name;
        }
    }
}

TEST_F(ModulePageTest, AHeaderClickSortsTheNamedListFirstDescendingThenFlips) {
    SkinListCtrl& list = page->List();
    ASSERT_EQ(list.GetItemCount(), 3);
    NMLISTVIEW click;
    click.hdr.code = LVN_COLUMNCLICK;
    click.hdr.idFrom = 1010;
    click.hdr.hwndFrom = list.GetSafeHwnd();
    click.iSubItem = 1;
    // Reads the name column afresh at each call, so the same helper serves both sort directions.
    auto column = [&] {
        QStringList out;
        for (int row = 0; row < list.GetItemCount(); ++row) out << FromGbk(list.GetItemText(row, 1));
        return out;
    };
    // SendMessage returns after the page has handled the click, so the new order can be read at
    // once without waiting.
    page->SendMessage(WM_NOTIFY, 1010, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(column(), (QStringList{"第2行", "第1行", "第0行"}));
    page->SendMessage(WM_NOTIFY, 1010, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(column(), (QStringList{"第0行", "第1行", "第2行"}));
    EXPECT_EQ(list.GetItemData(0), DWORD_PTR(500)) << "rows keep their ids";
}

TEST_F(ModulePageTest, AComboSendsItsItemDataOrMinusOne) {
    EXPECT_EQ(page->ChosenData(), -1);
    page->Combo().AddString(Gbk("甲"));
    // Item data alone is not enough: until an item is selected the page still sends -1.
    page->Combo().SetItemData(0, 4711);
    EXPECT_EQ(page->ChosenData(), -1) << "nothing chosen yet";
    page->Combo().SetCurSel(0);
    EXPECT_EQ(page->ChosenData(), 4711);
}

// A plain TEST without the fixture, so no client is started and there is no login to send from.
TEST(ModulePageWithoutMainWindow, SendsNothingAndSaysSo) {
    // The whole test rests on this: with a main window left over, the calls below could really
    // send.
    ASSERT_EQ(AfxGetMainWnd(), nullptr);
    ProbePage page;
    MessageBoxHook boxes;
    EXPECT_FALSE(page.AskSimple(98054, 1));
    EXPECT_FALSE(page.AskCodeOnly(98064, 1));
    EXPECT_FALSE(page.AskWithParams(98074));
    // Without a main window no box is opened and the answer is 0, which the hook's count confirms.
    EXPECT_EQ(page.Tell("  测试消息."), 0);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_FALSE(page.RefreshPage());
}
