// The SMS order page against the stand-in server: recipients from departments, staff, manual
// entry and text files, the order and its rows as the server receives them, the checks made
// before anything goes out, and the page as a user sees it.
#include "SmsFixture.h"

#include "Clock.h"
#include "Dlg_Input2.h"
#include "FileDialog.h"
#include "HeaderCtrl.h"
#include "ListView.h"
#include "SqlLiteral.h"

#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <functional>

using namespace sms_test;

namespace {

// The seconds are not zero, so a picker that dropped them would not compare equal to this time.
const QDateTime kNow(QDate(2024, 5, 10), QTime(8, 30, 5));

// The helpers below work on page, so a test calls Open() before any of them. Expected requests
// also carry the page's window handle, which exists only once the page is shown.
class SmsCreateTest : public SmsTest {
protected:
    // Keeps the page for the helpers and returns it as well, so a test can stop at once with
    // ASSERT_NE when the page did not appear.
    DXPT_SmsCreate* Open() {
        page = Show<DXPT_SmsCreate>(DXPT_SmsCreate::kFunctionId);
        return page;
    }

    // 手工加入 answered with the two values (OK), or cancelled.
    void AddByHand(const QString& name, const QString& mobile, bool ok = true) {
        // The hook must exist before the click, because the dialog opens and closes inside that
        // click and the lambda answers it from there. The cast is to a reference, so any dialog
        // other than Dlg_Input2 throws instead of being filled in by mistake.
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto& dlg = dynamic_cast<Dlg_Input2&>(d);
            EXPECT_EQ(FromGbk(dlg.m_title), QStringLiteral("输入发送人姓名与手机:"));
            EXPECT_EQ(FromGbk(dlg.m_label1), QStringLiteral("姓名："));
            EXPECT_EQ(FromGbk(dlg.m_label2), QStringLiteral("手机："));
            EXPECT_TRUE(client.MainWnd().GetModalFlag()) << "the modal flag is held while it is open";
            d.GetDlgItem(1001)->SetWindowText(Gbk(name));
            d.GetDlgItem(1002)->SetWindowText(Gbk(mobile));
            d.GetDlgItemAs<Button>(ok ? 1004 : 1005)->Click();
        });
        // Returns only after the dialog has closed, which is why the modal flag can be checked
        // straight afterwards.
        Click(*page, DXPT_SmsCreate::IDC_ADD_BY_HAND);
        EXPECT_FALSE(client.MainWnd().GetModalFlag());
    }

    // The period every test sends: from 2024-5-10 8:00:00 to 2024-5-11 18:30:00.
    void SetPeriod() {
        // Each picker also gets a half that must be ignored: the date pickers hold 23:59:59 and
        // 0:00:00, the time pickers the years 2000 and 1999. Only the date of one joined with the
        // time of the other gives the expected '2024-5-10 8:0:0', so reading the wrong half shows
        // up in the request.
        SetPicker(*page, DXPT_SmsCreate::IDC_START_DATE, QDateTime(QDate(2024, 5, 10), QTime(23, 59, 59)));
        SetPicker(*page, DXPT_SmsCreate::IDC_START_TIME, QDateTime(QDate(2000, 1, 1), QTime(8, 0, 0)));
        SetPicker(*page, DXPT_SmsCreate::IDC_END_DATE, QDateTime(QDate(2024, 5, 11), QTime(0, 0, 0)));
        SetPicker(*page, DXPT_SmsCreate::IDC_END_TIME, QDateTime(QDate(1999, 2, 3), QTime(18, 30, 0)));
    }

    // Name and mobile as Unicode text; RowBlock converts them to GBK before quoting.
    struct Recipient {
        QString name;
        QString mobile;
    };
    // The row request as the server must receive it.
    QByteArray RowBlock(int order, const Recipient& row, const QByteArray& content, int count, const QByteArray& remark = {},
                        int retry = 1) const {
        // Parameters are added in wire order, and the whole block is compared byte for byte.
        // Counted from 0, the order number is 0, the name 6, the mobile 7, the content 8 and the
        // count 9. Tests that read a single parameter rely on these positions, so inserting one
        // here shifts them.
        RequestBlock b(1, page->GetSafeHwnd(), 31054);
        b.AddInt(order);
        b.AddParam("10001");
        b.AddInt(retry);
        // Dates and times go without leading zeros. The period is fixed text, so a test that
        // compares against this block must call SetPeriod() first.
        b.AddParam("'2024-5-10 8:0:0'");
        b.AddParam("'2024-5-11 18:30:0'");
        b.AddParam("''");
        b.AddParam(SqlQuote(Gbk(row.name)));
        b.AddParam(SqlQuote(Gbk(row.mobile)));
        // content is already GBK bytes, so only its quotes are doubled before it is wrapped in a
        // pair of its own. The caller works out count from the content before doubling.
        b.AddParam('\'' + SqlLiteral::DoubleQuotes(content) + '\'');
        b.AddInt(count);
        b.AddParam(SqlQuote(remark));
        b.AddParam("200");
        b.AddParam("'b'");
        b.AddParam("1");
        return b.Bytes();
    }

    // 创建, and waits until the chain ends in a message (or nothing went out).
    void Create(MessageBoxHook& boxes, int expectedBoxes = 1) {
        // expectedBoxes is the total the hook has seen since it was set up, not the number of new
        // boxes: a second order under the same hook passes 2 or Count() + 1. An order that is
        // refused without a message would only run into the timeout here, so those tests click the
        // button themselves.
        Click(*page, DXPT_SmsCreate::IDC_CREATE);
        ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() >= expectedBoxes; })) << boxes.Count();
        // Waiting for idle after the box lets a request sent too many still arrive, so the counts
        // taken afterwards are final. A failed ASSERT leaves only this helper, not the test that
        // called it.
        ASSERT_TRUE(client.WaitIdle());
    }

    // Null until Open() has run.
    DXPT_SmsCreate* page = nullptr;
};

}  // namespace

// --- set-up and recipients --------------------------------------------------------------------

TEST_F(SmsCreateTest, PageStartsWithTheTemplateNowAndItsListsAndLoadsDepartmentsOnEveryShowing) {
    // Must be in place before the page opens, since the pickers take their start value from the
    // clock then.
    Clock::Fixed clock(kNow);
    ASSERT_NE(Open(), nullptr);
    for (int id : {DXPT_SmsCreate::IDC_START_DATE, DXPT_SmsCreate::IDC_START_TIME, DXPT_SmsCreate::IDC_END_DATE,
                   DXPT_SmsCreate::IDC_END_TIME}) {
        EXPECT_EQ(Picker(*page, id), kNow) << id;
    }
    EXPECT_EQ(Text(*page, DXPT_SmsCreate::IDC_CONTENT), QString::fromUtf8(DXPT_SmsCreate::kMessageTemplate));
    // Pins the template's length in GBK bytes, not characters. Once edited, a text of this length
    // would count 111 / 2 + 1 = 56.
    EXPECT_EQ(Gbk(QString::fromUtf8(DXPT_SmsCreate::kMessageTemplate)).size(), 111);
    EXPECT_EQ(Text(*page, DXPT_SmsCreate::IDC_RETRY), QStringLiteral("1"));
    EXPECT_TRUE(Text(*page, DXPT_SmsCreate::IDC_COUNT).isEmpty()) << "no count before the first edit";

    const auto titles = [](ListCtrl& list) {
        QStringList out;
        for (int c = 0; c < list.GetColumnCount(); ++c) {
            LVCOLUMN col;
            // The mask selects what GetColumn fills in; without LVCF_WIDTH, cx would not be set
            // for the comparison.
            col.mask = LVCF_TEXT | LVCF_WIDTH;
            list.GetColumn(c, &col);
            out << FromGbk(col.text) + "/" + QString::number(col.cx);
        }
        return out;
    };
    // The first column has a blank title and blank cells, which is why every expected row in these
    // tests starts with an empty string.
    EXPECT_EQ(titles(page->Recipients()), (QStringList{" /20", "姓名/120", "手机/150"}));
    EXPECT_EQ(titles(page->Staff()), (QStringList{" /20", "姓名/180"}));
    // The department list took the reply's columns; its rows carry the department ids.
    ASSERT_EQ(page->Departments().GetItemCount(), 3);
    EXPECT_EQ(Row(page->Departments(), 1), (QStringList{"", "收费组"}));
    // The id sits in the item data, not in a visible cell. In the sample data it is the row index
    // plus one, so row 2 carries 3 and a click on row 1 asks for department 2.
    EXPECT_EQ(page->Departments().GetItemData(2), DWORD_PTR(3));
    EXPECT_EQ(page->ToolTips().GetToolCount(), 7);
    EXPECT_EQ(page->ToolTips().GetToolText(page->GetDlgItem(DXPT_SmsCreate::IDC_CONTENT)),
              QStringLiteral("输入您要发送的内容"));

    // Marks the place in the server's log, so that only what this second showing sends is
    // compared. It must be the department request alone.
    const int from = Mark();
    Navigate(DXPT_SmsCreate::kFunctionId);
    EXPECT_EQ(CodesSince(from), QList<uint32_t>{31044});
}

TEST_F(SmsCreateTest, DepartmentClickAsksForItsStaffAndTheArrowCopiesNameAndMobile) {
    ASSERT_NE(Open(), nullptr);
    int from = Mark();
    // Row 1 carries id 2, and that id is the request's only parameter.
    ClickRow(page->Departments(), 1);
    ASSERT_TRUE(client.WaitIdle());
    const QList<ParsedRequest> asked = RequestsSince(from, 31114);
    ASSERT_EQ(asked.size(), 1);
    RequestBlock expected(1, page->GetSafeHwnd(), 31114);
    expected.AddParam("2");
    EXPECT_EQ(asked[0].block, expected.Bytes());
    ASSERT_EQ(page->Staff().GetItemCount(), 2);

    // A row entered by hand first makes the recipient list non-empty, so the staff rows have
    // something to be placed after.
    AddByHand("陈七", "13900000007");
    // Staff rows go to the end, in list order, whatever is there already, twice if asked twice.
    Select(page->Staff(), {0, 1});
    Click(*page, DXPT_SmsCreate::IDC_ADD_STAFF);
    Select(page->Staff(), {1});
    Click(*page, DXPT_SmsCreate::IDC_ADD_STAFF);
    ListCtrl& to = page->Recipients();
    // One by hand, two from the first copy and one from the second: 1 + 2 + 1 = 4. 赵强 is there
    // twice because copying does not look for duplicates.
    ASSERT_EQ(to.GetItemCount(), 4);
    EXPECT_EQ(Row(to, 0), (QStringList{"", "陈七", "13900000007"}));
    EXPECT_EQ(Row(to, 1), (QStringList{"", "王芳", "13800000003"}));
    EXPECT_EQ(Row(to, 2), (QStringList{"", "赵强", "13800000004"}));
    EXPECT_EQ(Row(to, 3), (QStringList{"", "赵强", "13800000004"}));

    // Without a selection, or when the staff list lacks its 手机 column, nothing is added.
    Select(page->Staff(), {});
    Click(*page, DXPT_SmsCreate::IDC_ADD_STAFF);
    client.Server().SetHandler(31114, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder({"id", "姓名", "电话"}).AddRow({"1", "周八", "88880000"}));
    });
    // The new reply does fill the staff list with a row that can be selected, but its number
    // stands under 电话. The copy goes by column title, so the recipient count stays at 4.
    ClickRow(page->Departments(), 0);
    ASSERT_TRUE(client.WaitIdle());
    Select(page->Staff(), {0});
    Click(*page, DXPT_SmsCreate::IDC_ADD_STAFF);
    EXPECT_EQ(to.GetItemCount(), 4);
    // A click that selects no department asks nothing.
    from = Mark();
    ClickBelowRows(page->Departments());
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_TRUE(RequestsSince(from, 31114).isEmpty());
}

TEST_F(SmsCreateTest, ThreeDepartmentsAreChainedOneReplyAtATime) {
    ASSERT_NE(Open(), nullptr);
    // The first reply is held: nothing follows it until it arrives.
    client.Server().SetHandler(31124, [](const ParsedRequest& r) {
        // Department 1 gets no automatic answer, and the test sends it by hand below. Department 2
        // has two people and department 3 none, so the chain should end with 1 + 2 + 0 = 3
        // recipients.
        if (r.params.value(0) == "1") return DevReply::NoReply();
        return DevReply::Of(r.params.value(0) == "2"
                                ? ResultSetBuilder({"id", "姓名", "手机", "部门"})
                                      .AddRow({"10003", "王芳", "13800000003", "收费组"})
                                      .AddRow({"10004", "赵强", "13800000004", "收费组"})
                                : ResultSetBuilder({"id", "姓名", "手机", "部门"}));
    });
    Select(page->Departments(), {0, 1, 2});
    const int from = Mark();
    Click(*page, DXPT_SmsCreate::IDC_ADD_DEPARTMENTS);
    // Gives back the request together with the client it came from; both are needed to answer it
    // later.
    auto held = client.Server().WaitForRequest(31124, 5000, from);
    ASSERT_TRUE(held.has_value());
    // An unrelated request serves as a marker. Once the server has it, a second 31124 sent along
    // with the first would have been logged too, so a count of 1 means the page is really waiting
    // and is not just slow.
    client.MainWnd().SendSimpleRequest(99994, 0, 1);
    ASSERT_TRUE(client.Server().WaitForRequest(99994, 5000, from).has_value());
    EXPECT_EQ(RequestsSince(from, 31124).size(), 1);

    ASSERT_TRUE(client.Server().SendReply(
        held->client, *held->request,
        DevReply::Of(ResultSetBuilder({"id", "姓名", "手机", "部门"}).AddRow({"10001", "张明", "13800000001", "营业所"}))));
    // Answering the first request sets off the second, and its reply the third, so the count
    // climbs to 3 without another click.
    ASSERT_TRUE(testutil::WaitUntil([&] { return RequestsSince(from, 31124).size() == 3; }));
    ASSERT_TRUE(client.WaitIdle());
    const QList<ParsedRequest> sent = RequestsSince(from, 31124);
    // The department ids 1, 2 and 3 go out in list order, one to a request.
    for (int i = 0; i < 3; ++i) {
        RequestBlock b(1, page->GetSafeHwnd(), 31124);
        b.AddInt(i + 1);
        EXPECT_EQ(sent[i].block, b.Bytes()) << i;
    }
    // The first reply filled the empty list with its columns; the others were appended.
    ListCtrl& to = page->Recipients();
    // The list starts with three columns; the fourth, 部门, can only have come from the reply.
    ASSERT_EQ(to.GetColumnCount(), 4);
    LVCOLUMN col;
    col.mask = LVCF_TEXT;
    to.GetColumn(3, &col);
    EXPECT_EQ(FromGbk(col.text), QStringLiteral("部门"));
    ASSERT_EQ(to.GetItemCount(), 3);
    EXPECT_EQ(Row(to, 0), (QStringList{"", "张明", "13800000001", "营业所"}));
    EXPECT_EQ(Row(to, 2), (QStringList{"", "赵强", "13800000004", "收费组"}));
    // The id column of the reply ends up in the item data while its cell stays blank. Row 1 came
    // with the second reply, so appended rows carry their id as well.
    EXPECT_EQ(to.GetItemData(1), DWORD_PTR(10003));

    // No department selected: nothing.
    Select(page->Departments(), {});
    const int again = Mark();
    Click(*page, DXPT_SmsCreate::IDC_ADD_DEPARTMENTS);
    EXPECT_TRUE(RequestsSince(again).isEmpty());
}

TEST_F(SmsCreateTest, ManualEntryIsTrimmedGoesToTheTopAndNeedsAMobile) {
    ASSERT_NE(Open(), nullptr);
    // Spaces and a tab surround the values, and all of them must be gone from the stored row.
    AddByHand(" 张三 ", " 13800000009\t");
    AddByHand("李四", "13800000010");
    // The mobile is tested after trimming, so three spaces count as empty and the row is dropped
    // although the dialog was closed with OK.
    AddByHand("无号码", "   ");
    AddByHand("取消", "13800000011", false);
    ListCtrl& to = page->Recipients();
    // Four entries leave two rows: one had no mobile and one was cancelled. Each new row goes in
    // at index 0, so the later 李四 stands above 张三.
    ASSERT_EQ(to.GetItemCount(), 2);
    EXPECT_EQ(Row(to, 0), (QStringList{"", "李四", "13800000010"}));
    EXPECT_EQ(Row(to, 1), (QStringList{"", "张三", "13800000009"}));

    // >> removes the selected rows.
    Select(to, {0});
    Click(*page, DXPT_SmsCreate::IDC_REMOVE);
    ASSERT_EQ(to.GetItemCount(), 1);
    EXPECT_EQ(Row(to, 0), (QStringList{"", "张三", "13800000009"}));
}

TEST_F(SmsCreateTest, TextFileRowsGoToTheEnd) {
    ASSERT_NE(Open(), nullptr);
    AddByHand("首位", "13800000000");
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    // The three lines cover the cases of the format: a third field, which is ignored, a name
    // without a number, which is skipped, and a tab as separator with a bare \n as line end. Only
    // 甲 and 乙 should come through.
    testutil::WriteFile(path, Gbk("甲 13900000001 备注\r\n单独\r\n乙\t13900000002\n"));
    {
        // Answers each file dialog with the next queued entry, so one entry is pushed before every
        // click. The block ends the hook's life once the last import is done.
        FileDialog::Hook files;
        files.PushFileName(path);
        Click(*page, DXPT_SmsCreate::IDC_IMPORT_TEXT);
        ASSERT_EQ(files.Count(), 1);
        EXPECT_TRUE(files.Records()[0].open);
        EXPECT_EQ(files.Records()[0].filters, QStringList{"All Files (*)"});
        EXPECT_EQ(files.Records()[0].flags, DWORD(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
        // A cancelled dialog and a file that cannot be read add nothing.
        files.PushCancel();
        Click(*page, DXPT_SmsCreate::IDC_IMPORT_TEXT);
        files.PushFileName(dir.filePath("missing.txt"));
        Click(*page, DXPT_SmsCreate::IDC_IMPORT_TEXT);
        // The sample list beside the data set.
        files.PushFileName(QStringLiteral(TARNWICK_SOURCE_DIR "/devserver/data/sms-phone-list.txt"));
        Click(*page, DXPT_SmsCreate::IDC_IMPORT_TEXT);
    }
    ListCtrl& to = page->Recipients();
    QStringList rows;
    // mid(1) leaves out the blank first cell. The seven rows are one by hand, two from the
    // temporary file and four from the sample list, in the order in which they were added.
    for (int r = 0; r < to.GetItemCount(); ++r) rows << Row(to, r).mid(1).join('|');
    EXPECT_EQ(rows, (QStringList{"首位|13800000000", "甲|13900000001", "乙|13900000002", "张明|13800000001",
                                 "李华|13800000002", "王芳|13800000003", "赵强|13800000004"}));
}

TEST_F(SmsCreateTest, SelectAllBoxesSelectAndClearEveryRowAndHeadersSortAscendingFirst) {
    ASSERT_NE(Open(), nullptr);
    // Every entry goes to the top, so the mobiles stand as 3, 1, 2 before sorting. That is neither
    // ascending nor descending, so both header clicks below have to move rows.
    AddByHand("乙", "2");
    AddByHand("甲", "1");
    AddByHand("丙", "3");
    struct {
        int box;
        ListCtrl* list;
    } boxes[] = {{DXPT_SmsCreate::IDC_ALL_RECIPIENTS, &page->Recipients()},
                 {DXPT_SmsCreate::IDC_ALL_DEPARTMENTS, &page->Departments()}};
    for (const auto& b : boxes) {
        // Gives row 0 the focus beforehand, so the check after the second click proves that
        // clearing removes the focus along with the selection: the state is read with every bit in
        // the mask and must be 0.
        b.list->SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
        Click(*page, b.box);
        EXPECT_EQ(SelectedRows(*b.list).size(), b.list->GetItemCount()) << b.box;
        Click(*page, b.box);
        for (int r = 0; r < b.list->GetItemCount(); ++r) EXPECT_EQ(b.list->GetItemState(r, ~0u), 0u) << b.box << r;
    }

    ClickHeader(page->Recipients(), 2);
    EXPECT_EQ(page->Recipients().GetItemTextW(0, 2), QStringLiteral("1")) << "the first click sorts ascending";
    EXPECT_EQ(page->Recipients().GetItemTextW(2, 2), QStringLiteral("3"));
    ClickHeader(page->Recipients(), 2);
    EXPECT_EQ(page->Recipients().GetItemTextW(0, 2), QStringLiteral("3"));
    // 收费组 starts in row 1 and has to move up to row 0. By Unicode code point the order would not
    // be decided by GBK bytes, which is what the list compares.
    ClickHeader(page->Departments(), 1);
    EXPECT_EQ(page->Departments().GetItemTextW(0, 1), QStringLiteral("收费组")) << "GBK order: 收 before 维 and 营";
}

// --- the count and the content ----------------------------------------------------------------

TEST_F(SmsCreateTest, EnterMakesANewLineOnlyInTheContent) {
    ASSERT_NE(Open(), nullptr);
    Edit* content = page->GetDlgItemAs<Edit>(DXPT_SmsCreate::IDC_CONTENT);
    Edit* remark = page->GetDlgItemAs<Edit>(DXPT_SmsCreate::IDC_REMARK);
    Type(*page, DXPT_SmsCreate::IDC_CONTENT, "ab");
    // A real key event goes to the inner Qt editor, so the line break takes the same path as a
    // user's key press.
    QTest::keyClick(content->TextEdit(), Qt::Key_Return);
    QTest::keyClicks(content->TextEdit(), "c");
    EXPECT_EQ(content->GetWindowText(), QByteArray("ab\r\nc"));
    // "ab\r\nc" is 5 bytes, and 5 / 2 + 1 = 3 with integer division.
    EXPECT_EQ(Text(*page, DXPT_SmsCreate::IDC_COUNT), QStringLiteral("3")) << "\"\\r\\n\" counts two bytes";

    remark->SetFocus();
    // The message is built by hand and handed straight to the page's filter. A result of true
    // means it was consumed and goes no further.
    MSG enter{remark->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
    EXPECT_TRUE(page->PreTranslateMessage(enter)) << "swallowed outside the content";
    // Escape is consumed even with the content as its target, unlike Enter.
    MSG esc{content->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0};
    EXPECT_TRUE(page->PreTranslateMessage(esc));
}

TEST_F(SmsCreateTest, CountIsZeroUntilTheContentIsEditedThenHalfTheBytesPlusOne) {
    ASSERT_NE(Open(), nullptr);
    SetPeriod();
    AddByHand("张明", "13800000001");
    const QByteArray templ = Gbk(QString::fromUtf8(DXPT_SmsCreate::kMessageTemplate));
    MessageBoxHook boxes;
    int from = Mark();
    Create(boxes);
    QList<ParsedRequest> rows = RequestsSince(from, 31054);
    ASSERT_EQ(rows.size(), 1);
    // The count is refreshed by an edit, not worked out when the order is created. The untouched
    // 111-byte template therefore goes with 0 and not with 56.
    EXPECT_EQ(rows[0].block, RowBlock(2001, {"张明", "13800000001"}, templ, 0)) << "the template as it stands, count 0";

    const QString seventy = QString(70, QChar(0x6C34));  // 70 x 水: 140 GBK bytes
    Type(*page, DXPT_SmsCreate::IDC_CONTENT, seventy);
    // 140 / 2 + 1 = 71, and the same value must appear in the request below.
    EXPECT_EQ(Text(*page, DXPT_SmsCreate::IDC_COUNT), QStringLiteral("71"));
    from = Mark();
    // The hook already holds the first order's box, hence 2. The sample server numbers this order
    // 2001 again, so the expected block keeps that number.
    Create(boxes, 2);
    rows = RequestsSince(from, 31054);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].block, RowBlock(2001, {"张明", "13800000001"}, Gbk(seventy), 71));
}

// --- creating the order -----------------------------------------------------------------------

TEST_F(SmsCreateTest, EmptyListSendsNothing) {
    ASSERT_NE(Open(), nullptr);
    MessageBoxHook boxes;
    const int from = Mark();
    // Clicked directly, because Create() waits for a message box and none may come here.
    Click(*page, DXPT_SmsCreate::IDC_CREATE);
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_TRUE(RequestsSince(from).isEmpty());
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(SmsCreateTest, ThreeRowsGiveTheOrderThenOneRowEachInListOrderThenTheCompletion) {
    ASSERT_NE(Open(), nullptr);
    SetPeriod();
    ClickRow(page->Departments(), 0);  // 张明, 李华
    // The staff rows arrive with the reply, so they can be selected only after the client is idle.
    ASSERT_TRUE(client.WaitIdle());
    Select(page->Staff(), {0, 1});
    Click(*page, DXPT_SmsCreate::IDC_ADD_STAFF);
    // Added last but placed at the top, so 王芳 is the first row to be sent.
    AddByHand("王芳", "13800000003");
    Type(*page, DXPT_SmsCreate::IDC_CONTENT, QStringLiteral("今晚停水,请储水。"));
    Type(*page, DXPT_SmsCreate::IDC_RETRY, "3");
    Type(*page, DXPT_SmsCreate::IDC_REMARK, QStringLiteral("城东"));
    Select(page->Recipients(), {1});  // 创建 selects every row itself

    MessageBoxHook boxes;
    const int from = Mark();
    Create(boxes);
    // One 31055 opens the order, then one 31054 follows for each recipient.
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{31055, 31054, 31054, 31054}));
    const QList<ParsedRequest> sent = RequestsSince(from);
    EXPECT_EQ(sent[0].block, RequestBlock::Simple(1, page->GetSafeHwnd(), 31055, kEmployee).Bytes());
    const QByteArray content = Gbk("今晚停水,请储水。");
    // Eight Chinese characters and one ASCII comma make 17 bytes, so the count is 17 / 2 + 1 = 9.
    const int count = content.size() / 2 + 1;
    const Recipient rows[] = {{"王芳", "13800000003"}, {"张明", "13800000001"}, {"李华", "13800000002"}};
    for (int i = 0; i < 3; ++i) {
        // sent[0] is the order itself, so row i is found at i + 1.
        EXPECT_EQ(sent[i + 1].block, RowBlock(2001, rows[i], content, count, Gbk("城东"), 3)) << i;
    }
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("完成"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  短信工单创建完成."));
    EXPECT_EQ(SelectedRows(page->Recipients()), (QList<int>{0, 1, 2}));
    EXPECT_EQ(page->OrderNumber(), 2001);
}

TEST_F(SmsCreateTest, ARefusedRowShowsTheServersTextAndStopsTheRest) {
    ASSERT_NE(Open(), nullptr);
    // Entries stack from the top, so the sending order is 张明, 赵强, 王芳. The refused number is in the
    // middle, which leaves one row accepted before it and one that must not follow.
    AddByHand("王芳", "13800000003");
    AddByHand("赵强", "13800000004");  // the sample server refuses this number
    AddByHand("张明", "13800000001");
    MessageBoxHook boxes;
    const int from = Mark();
    Create(boxes);
    const QList<ParsedRequest> rows = RequestsSince(from, 31054);
    ASSERT_EQ(rows.size(), 2);
    // Param() counts from 1, while params.value() counts from 0: the mobile is Param(8) here but
    // index 7 in the list.
    EXPECT_EQ(rows[1].Param(8), QStringLiteral("'13800000004'"));
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  手机号码13800000004已停用,发送中止!"));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(RequestsSince(from, 31054).size(), 2) << "the third row is never sent";
}

TEST_F(SmsCreateTest, AnswersWithoutRowsOrCellsStopTheChain) {
    ASSERT_NE(Open(), nullptr);
    AddByHand("甲", "1");
    AddByHand("乙", "2");
    MessageBoxHook boxes;
    // Each case replaces the answer to one code and leaves the other to the sample server. An
    // empty answer to 31055 stops before any row goes out; a bad answer to 31054 stops after the
    // first of the two rows.
    const struct {
        uint32_t code;
        DevReply reply;
        QString caption;
        QString text;
        int rows;  // 31054 requests sent
    } cases[] = {
        {31055, NoRow({"工单号"}), "失败", "  短信工单创建失败1.", 0},
        {31054, NoRow(), "提示", "  未知错误类型!", 1},
        // A refusal that names no title and text: both shown empty.
        {31054, DevReply::Of(ResultSetBuilder({"结果"}).AddRow({"-3"})), "", "", 1},
    };
    for (const auto& c : cases) {
        // The reply is copied into the handler, so it does not depend on the loop variable.
        client.Server().SetHandler(c.code, [reply = c.reply](const ParsedRequest&) { return reply; });
        const int before = boxes.Count();
        const int from = Mark();
        Create(boxes, before + 1);
        EXPECT_EQ(RequestsSince(from, 31055).size(), 1) << c.text.toStdString();
        EXPECT_EQ(RequestsSince(from, 31054).size(), c.rows) << c.text.toStdString();
        EXPECT_EQ(boxes.Last().Caption(), c.caption);
        EXPECT_EQ(boxes.Last().Text(), c.text);
        // Restores the normal answer; otherwise the first case's failing 31055 would keep the
        // later cases from reaching their rows.
        client.Server().ClearHandler(c.code);
    }
    // An order number that is not a number reads as 0, and the rows go out with it.
    client.Server().SetHandler(31055, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder({"工单号"}).AddRow({"abc"}));
    });
    const int from = Mark();
    Create(boxes, boxes.Count() + 1);
    const QList<ParsedRequest> rows = RequestsSince(from, 31054);
    // Both rows go out, so 0 is not taken as a sign that the order failed; only a missing row is.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].params.value(0), QByteArray("0"));
}

TEST_F(SmsCreateTest, ContentWithALineBreakAndAQuoteGoesWholeWithQuotesDoubled) {
    ASSERT_NE(Open(), nullptr);
    SetPeriod();
    AddByHand("张明", "13800000001");
    Type(*page, DXPT_SmsCreate::IDC_CONTENT, QStringLiteral("水费'通知\n明日"));
    // The \n typed in comes back from the control as \r\n, which makes 9 + 2 + 4 = 15 bytes and a
    // count of 15 / 2 + 1 = 8.
    const QByteArray content = Gbk("水费'通知\r\n明日");
    EXPECT_EQ(Text(*page, DXPT_SmsCreate::IDC_COUNT), QString::number(content.size() / 2 + 1));
    MessageBoxHook boxes;
    const int from = Mark();
    Create(boxes);
    const QList<ParsedRequest> rows = RequestsSince(from, 31054);
    ASSERT_EQ(rows.size(), 1);
    // Index 8 from 0 is the content. The quote is doubled only on the wire: counting the 16 bytes
    // with the doubled quote would give 9, not 8.
    EXPECT_EQ(rows[0].params.value(8), Gbk("'水费''通知\r\n明日'"));
    EXPECT_EQ(rows[0].block, RowBlock(2001, {"张明", "13800000001"}, content, content.size() / 2 + 1));
}

TEST_F(SmsCreateTest, NoRetriesOrNoContentSendNothingAtAll) {
    ASSERT_NE(Open(), nullptr);
    AddByHand("张明", "13800000001");
    MessageBoxHook boxes;
    const struct {
        const char* retry;
        // Zero, a negative number and text that is no number are all refused as retries. The last
        // case has a valid retry and fails on the empty content alone.
        QString content;
    } cases[] = {{"0", "停水"}, {"-2", "停水"}, {"abc", "停水"}, {"1", ""}};
    for (const auto& c : cases) {
        Type(*page, DXPT_SmsCreate::IDC_RETRY, c.retry);
        Type(*page, DXPT_SmsCreate::IDC_CONTENT, c.content);
        const int from = Mark();
        // No box is expected, so the test waits for idle instead of calling Create().
        Click(*page, DXPT_SmsCreate::IDC_CREATE);
        ASSERT_TRUE(client.WaitIdle());
        EXPECT_TRUE(RequestsSince(from).isEmpty()) << c.retry;
    }
    EXPECT_EQ(boxes.Count(), 0) << "refused silently";
}

TEST_F(SmsCreateTest, ARowTooLongForItsRequestSendsNothingAndSaysSo) {
    ASSERT_NE(Open(), nullptr);
    SetPeriod();
    AddByHand("张明", "13800000001");
    // Fifteen characters make a 30-byte name, which leaves less room for content than the
    // two-character name of the other row.
    AddByHand(QStringLiteral("很长的名字").repeated(3), "13800000002");
    const Recipient longest{QStringLiteral("很长的名字").repeated(3), "13800000002"};
    // The longest content whose row fits the 2000 bytes with the widest order number.
    int fits = 0;
    // Finds the limit by building the expected row with one more byte each time. 'x' is one byte
    // and needs no doubling, so n is both the typed length and the length sent. INT_MIN has the
    // longest decimal form of an int, 11 characters, and mid(16) leaves the block's first 16 bytes
    // out of the measured size.
    for (int n = 1500; n < 2000; ++n) {
        const QByteArray body = RowBlock(INT_MIN, longest, QByteArray(n, 'x'), n / 2 + 1).mid(16);
        if (body.size() > DXPT_SmsCreate::kMaxRecipientBody) break;
        fits = n;
    }
    // Shows that the search got past its starting value, so fits is a real limit and not the
    // initial 0.
    ASSERT_GT(fits, 1500);

    MessageBoxHook boxes;
    Type(*page, DXPT_SmsCreate::IDC_CONTENT, QString(fits + 1, 'x'));
    int from = Mark();
    Create(boxes);
    // Not even 31055 goes out: the length is checked before the order is opened, so no order is
    // left behind without rows.
    EXPECT_TRUE(RequestsSince(from).isEmpty());
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  发送内容过长."));
    EXPECT_EQ(Text(*page, DXPT_SmsCreate::IDC_CONTENT), QString(fits + 1, 'x')) << "the content is never cut";

    Type(*page, DXPT_SmsCreate::IDC_CONTENT, QString(fits, 'x'));
    from = Mark();
    Create(boxes, 2);
    // One byte less and everything goes. The real number 2001 is shorter than the one allowed for,
    // because the check has to be made before the number is known.
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{31055, 31054, 31054}));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  短信工单创建完成."));
}

TEST_F(SmsCreateTest, TheWidestRecipientLeftDecidesHowLongTheContentMayBeHoweverItCameIn) {
    ASSERT_NE(Open(), nullptr);
    SetPeriod();
    const Recipient narrow{"张明", "13800000001"};
    // Wider in three ways: a long name, a quote at its end that takes two bytes once doubled, and
    // a mobile of 12 digits instead of 11.
    const Recipient wide{QStringLiteral("很长的名字").repeated(3) + "'", "013800000002"};
    AddByHand(narrow.name, narrow.mobile);
    // The longest content whose row fits the 2000 bytes with the widest order number.
    const auto longestFitting = [&](const Recipient& row) {
        int fits = 0;
        for (int n = 1500; n < 2000; ++n) {
            if (RowBlock(INT_MIN, row, QByteArray(n, 'x'), n / 2 + 1).mid(16).size() > DXPT_SmsCreate::kMaxRecipientBody) break;
            fits = n;
        }
        return fits;
    };
    const int wideFits = longestFitting(wide);
    ASSERT_GT(wideFits, 1500);
    // The narrow row must leave more room, or the content chosen next would not fit it alone
    // either and the second half of each round could not succeed.
    ASSERT_GT(longestFitting(narrow), wideFits);
    // Too long beside the wide row only.
    Type(*page, DXPT_SmsCreate::IDC_CONTENT, QString(wideFits + 1, 'x'));
    const QByteArray content(wideFits + 1, 'x');

    QTemporaryDir dir;
    const QString file = dir.filePath("wide.txt");
    testutil::WriteFile(file, Gbk(wide.name + " " + wide.mobile + "\r\n"));
    client.Server().SetHandler(31124, [&](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder({"id", "姓名", "手机"}).AddRow({"10009", wide.name, wide.mobile}));
    });
    // Each way adds the same wide recipient to a list that already holds the narrow one. By hand
    // it lands at the top, row 0; the other two append, row 1. A limit kept up to date in only
    // some of these paths would fail in the others.
    const struct {
        const char* way;
        std::function<void()> add;
        int row;  // where the wide row lands
    } ways[] = {
        {"by hand", [&] { AddByHand(wide.name, wide.mobile); }, 0},
        {"from a text file",
         [&] {
             FileDialog::Hook files;
             files.PushFileName(file);
             Click(*page, DXPT_SmsCreate::IDC_IMPORT_TEXT);
         },
         1},
        {"with a department's staff",
         [&] {
             Select(page->Departments(), {0});
             Click(*page, DXPT_SmsCreate::IDC_ADD_DEPARTMENTS);
             // Rows from a department arrive with the reply, so this way has to wait before the
             // list is checked. A failed ASSERT inside the lambda leaves only the lambda.
             ASSERT_TRUE(client.WaitIdle());
         },
         1},
    };
    MessageBoxHook boxes;
    ListCtrl& to = page->Recipients();
    for (const auto& w : ways) {
        w.add();
        ASSERT_EQ(to.GetItemCount(), 2) << w.way;
        ASSERT_EQ(to.GetItemTextW(w.row, 1), wide.name) << w.way;
        int from = Mark();
        // Two boxes come up in each round, one refusal and one completion, so the expected total
        // is taken from the current count.
        Create(boxes, boxes.Count() + 1);
        EXPECT_TRUE(RequestsSince(from).isEmpty()) << w.way;
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示")) << w.way;
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  发送内容过长.")) << w.way;

        // Taken out again, the row left decides: the same content goes.
        Select(to, {w.row});
        Click(*page, DXPT_SmsCreate::IDC_REMOVE);
        // Back to the narrow row alone, which is also the state the next round starts from.
        ASSERT_EQ(to.GetItemCount(), 1) << w.way;
        from = Mark();
        Create(boxes, boxes.Count() + 1);
        EXPECT_EQ(CodesSince(from), (QList<uint32_t>{31055, 31054})) << w.way;
        const QList<ParsedRequest> rows = RequestsSince(from, 31054);
        ASSERT_EQ(rows.size(), 1) << w.way;
        // The order number is read from the page because every round opens a new order.
        EXPECT_EQ(rows[0].block, RowBlock(page->OrderNumber(), narrow, content, content.size() / 2 + 1)) << w.way;
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  短信工单创建完成.")) << w.way;
    }
    // The handler refers to wide, a local of this test, while client belongs to the fixture and
    // lives on, so it is taken out before wide goes.
    client.Server().ClearHandler(31124);
}

// --- what the user sees -----------------------------------------------------------------------

TEST_F(SmsCreateTest, ScreenshotOfAnOrderWithRecipientsFromADepartment) {
    ASSERT_NE(Open(), nullptr);
    // A fixed size keeps the layout, and with it the saved picture, the same from run to run.
    Module()->Frame().MoveWindow(0, 0, 900, 700, TRUE);
    Type(*page, DXPT_SmsCreate::IDC_CONTENT, QStringLiteral("尊敬的客户:本周六8:00至12:00城东片区停水检修,请提前储水。"));
    Select(page->Departments(), {1});
    Click(*page, DXPT_SmsCreate::IDC_ADD_DEPARTMENTS);
    ASSERT_TRUE(client.WaitIdle());
    ListCtrl& to = page->Recipients();
    ASSERT_EQ(to.GetItemCount(), 2);
    // The recipient list was empty, so it took over the reply's columns, and the rows show 部门 as a
    // fourth cell.
    EXPECT_EQ(Row(to, 0), (QStringList{"", "王芳", "13800000003", "收费组"}));
    EXPECT_EQ(Row(to, 1), (QStringList{"", "赵强", "13800000004", "收费组"}));
    const QByteArray content = page->GetDlgItem(DXPT_SmsCreate::IDC_CONTENT)->GetWindowText();
    EXPECT_EQ(Text(*page, DXPT_SmsCreate::IDC_COUNT), QString::number(content.size() / 2 + 1));

    // Carries out pending painting before the picture is taken.
    page->UpdateWindow();
    const QImage shot = page->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(testutil::ArtefactDir() + "/sms-order-page.png"));
    // The recipient rows are where the list is: a selected-free list paints its rows on white,
    // and the paper box's shadow runs along the right edge.
    const Rect list = page->Recipients().GetWindowRect();
    // The list's rectangle is in screen coordinates, while the picture starts at the page's own
    // corner, so a copy is converted in place before it is used to pick a pixel.
    Rect inPage = list;
    page->ScreenToClient(&inPage);
    // One pixel left of the list and 40 down lies on the frame drawn around it, clear of the
    // corner. The mask drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(shot.pixelColor(inPage.left - 1, inPage.top + 40).rgb() & 0xFFFFFF, 0xA9A9A9u) << "the list's frame";
}
