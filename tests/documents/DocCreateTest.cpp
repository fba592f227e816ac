// The document-creation window and its rights dialog against the stand-in server and a real FTP
// server: the loading chain, the rights texts, the upload, the record and the rights requests,
// and the refusals that send nothing.
#include "DocFixture.h"

#include "Clock.h"
#include "Doc_Create.h"
#include "Doc_Right.h"
#include "Dlg_Transfer.h"
#include "FileDialog.h"
#include "ListView.h"
#include "SqlLiteral.h"
#include "FtpTestServer.h"
#include "WndActivation.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <functional>

using namespace doc_test;
using testutil::FtpTestServer;

namespace {

using DC = Doc_Create;
using DR = Doc_Right;

// Shared by the answers with a row and those without, so that a missing row is the only difference
// between them.
const QStringList kCreateOutcomeTitles{"结果", "标题", "内容"};

ResultSetBuilder CreateOutcome(const QString& result, const QString& title, const QString& text) {
    // The first cell decides: a positive number is success, and for the record it is the new
    // document's id, such as 88. With 0 or a negative number the title and text are shown as the
    // refusal.
    return ResultSetBuilder(kCreateOutcomeTitles).AddRow({result, title, text});
}

// The upload ticket: cell 0, user, password, host, port, folder, the name's stem and ending.
ResultSetBuilder UploadTicket(const QString& cell0, const FtpTestServer& ftp, uint16_t port) {
    // The window makes the server's file name from the last two cells: dashes, colons and the
    // space become underscores, the point before the milliseconds goes, and the ending is added,
    // so 2010-05-12 10:20:30.123 and .doc give 2010_05_12_10_20_30123.doc. The port is passed
    // apart from the server so that a ticket can also name one where nothing listens.
    return ResultSetBuilder({"值", "用户", "密码", "主机", "端口", "目录", "名", "尾"})
        .AddRow({cell0, QString::fromLatin1(ftp.User()), QString::fromLatin1(ftp.Password()),
                 "127.0.0.1", QString::number(port), "up", "2010-05-12 10:20:30.123", ".doc"});
}

// A test opens the window with OpenCreate, which runs its loading chain, picks a local file with
// ChooseFile, sets up a RightsAnswer for the modal rights dialog and presses 创建. From there the
// order is rights, upload, record, then one request for each rights text that is not empty. SetUp
// gives every code an answer that succeeds, and a test replaces just those it is about; tests that
// really upload call StartFtp before they open the window.
class DocCreateTest : public DocTest {
public:
    // For the rights dialog's hook.
    static void PressIn(Wnd& dialog, int id) { Click(dialog, id); }
    static void ClickListRow(ListCtrl& list, int row) { ClickRow(list, row); }

protected:
    void SetUp() override {
        DocTest::SetUp();
        DefaultAnswers();
    }
    void DefaultAnswers() {
        Answer(7051, ResultSetBuilder({"id", "姓名"}).AddRow({"11", "王芳"}).AddRow({"12", "刘洋"}));
        Answer(21534, ResultSetBuilder({"id", "级别"}).AddRow({"1", "普通"}).AddRow({"2", "机密"}));
        Answer(21544, ResultSetBuilder({"id", "类型"}).AddRow({"5", "制度"}).AddRow({"6", "通知"}));
        // The loading chain needs a ticket but no FTP server, so port 1 does for tests that never
        // upload. Once the server runs its real port is used, which lets DefaultAnswers be called
        // again in the middle of a test.
        Answer(21554, UploadTicket("T001", ftp, ftp.Running() ? ftp.Port() : 1));
        // No row means that the name is still free; a row with the name means that it is taken.
        Answer(21574, ResultSetBuilder({"名称"}));
        // The ids of these departments and of the staff below are what the rights dialog collects;
        // the staff ids 5 and 9 come back as the rights text [5][9].
        Answer(22034, ResultSetBuilder({"id", "部门"}).AddRow({"3", "供水科"}).AddRow({"12", "财务科"}));
        Answer(22044, ResultSetBuilder({"id", "姓名"}).AddRow({"5", "赵强"}).AddRow({"9", "孙丽"}));
        Answer(21584, CreateOutcome("88", "提示", "  创建成功"));
        for (uint32_t code : {22054u, 22064u, 22074u}) Answer(code, CreateOutcome("1", "提示", "  已保存"));
        // Its text differs from the other rights answers because this one is shown to the user
        // when the chain ends with it.
        Answer(22084, CreateOutcome("1", "完成", "  修改权限已保存"));
    }

    // The browse page's 创建文档 for its first folder (101); the window once its chain is done.
    Doc_Create* OpenCreate() {
        // The page is kept from one call to the next, while each call replaces its creation
        // window. A Doc_Create pointer from an earlier call must not be used after this.
        if (!browse) browse = ShowBrowse();
        if (!browse || !browse->CreateDocument()) return nullptr;
        // The chain runs request by request, and its end is also where a failed one hides the
        // window; the returned window may therefore be invisible, which is for the caller to
        // check.
        if (!WaitIdle()) return nullptr;
        return browse->CreationWindow();
    }
    // A local file to upload, chosen with 浏览.
    void ChooseFile(Doc_Create& create, const QString& name, const QByteArray& bytes) {
        const QString path = local.filePath(name);
        testutil::WriteFile(path, bytes);
        // The hook lives only in this helper and has to exist before the click, since the dialog
        // opens while the click is handled.
        FileDialog::Hook files;
        files.PushFileName(path);
        Click(create, DC::IDC_BROWSE);
        ASSERT_EQ(files.Count(), 1);
        // True for a dialog that picks an existing file, in contrast to the save dialogs of the
        // browse page.
        EXPECT_TRUE(files.Records()[0].open);
        EXPECT_EQ(files.Records()[0].filters, QStringList{"All Files (*)"});
    }
    bool StartFtp() {
        if (!ftp.Start() || !ftp.MakeFolder("up")) return false;
        // SetUp ran before the server had a port, so the ticket set there names port 1 and is
        // replaced here. A window that is already open keeps the old ticket, so this must come
        // before OpenCreate.
        Answer(21554, UploadTicket("T001", ftp, ftp.Port()));
        return true;
    }
    // The record the window sends for the fields of these tests.
    QByteArray ExpectedRecord(Doc_Create& create, const QByteArray& fileName, const QByteArray& extension,
                              int length) {
        // The parameters are matched by position. The time comes from the fixed clock and has no
        // leading zeros; the server's name for the file and the local name are separate
        // parameters, and 5 is the id of the first document type. The length is the caller's
        // because the window sends what its field says, not what the file measures.
        RequestBlock e(2, create.GetSafeHwnd(), 21584);
        e.AddParam("T001")
            .AddInt(kEmployee)
            .AddInt(101)
            .AddInt(-1)
            .AddParam(SqlQuote(Gbk("张明")))
            .AddParam("''")
            .AddParam("'2024-5-6 9:8:7'")
            .AddInt(1)
            .AddParam("'2010_05_12_10_20_30123.doc'")
            .AddParam(SqlQuote(fileName))
            .AddParam(SqlQuote(extension))
            .AddInt(5)
            .AddInt(length)
            .AddParam("''")
            .AddParam("''")
            .AddParam("''")
            .AddParam("''")
            .AddParam("1");
        return e.Bytes();
    }

    // Filled by RefusalsSendNothing, whose RightsAnswer is gone by the time the number is checked.
    int uploadsShown = 0;
    // Stops the time at 2024-5-6 9:8:7, so that the record can be compared byte for byte.
    Clock::Fixed clock{QDateTime(QDate(2024, 5, 6), QTime(9, 8, 7))};
    Doc_Browse* browse = nullptr;
    QTemporaryDir local;
    FtpTestServer ftp;
    // Collects the boxes of the whole test, so tests that go through several cases call Clear
    // before each press of 创建.
    MessageBoxHook boxes;
};

// Rights as a test sets them in the dialog: the boxes, and the staff rows copied to a side.
struct RightsChoice {
    // The defaults are the state in which the dialog opens, so RightsAnswer({}) confirms it
    // unchanged: everybody may view, and nobody has been given the right to modify.
    int viewAll = 1;
    // Turns the copied staff into exceptions: their ids are then sent as negative numbers,
    // [-5][-9] in place of [5][9].
    int viewExcept = 0;
    int modifyAll = 0;
    int modifyExcept = 0;
    int addStaffButton = 0;  // the >> or << that copies both staff rows, 0 for none
    bool confirm = true;
};

// Answers the rights dialog when it opens and counts its openings; notes the captions of the
// transfers (one hook answers at a time).
class RightsAnswer {
public:
    // The hook holds `this`, so the object has to stay where it is and outlive the dialogs it
    // answers. It is created after ChooseFile and before the click on 创建.
    explicit RightsAnswer(RightsChoice choice)
        : m_hook([this, choice](Dialog& d) {
              if (auto* t = dynamic_cast<Dlg_Transfer*>(&d)) {
                  captions << t->m_caption;
                  // Runs while the transfer dialog is open, so a test can change the local file or
                  // the server's state in the middle of an upload.
                  if (duringTransfer) duringTransfer();
              }
              auto* rights = dynamic_cast<Doc_Right*>(&d);
              if (!rights) return;
              ++opened;
              if (choice.addStaffButton != 0) {
                  // The departments come from the server after the dialog has opened, so there is
                  // no row to click until the answer is in.
                  ASSERT_TRUE(testutil::WaitUntil([&] { return rights->Departments().GetItemCount() == 2; }));
                  DocCreateTest::ClickListRow(rights->Departments(), 0);
                  // The click on a department asks for its staff, a second answer to wait for.
                  ASSERT_TRUE(testutil::WaitUntil([&] { return rights->Staff().GetItemCount() > 0;}));
                  for (int r = 0; r < rights->Staff().GetItemCount(); ++r) {
                      // The add buttons copy selected rows only; this selects all of them,
                      // whatever their number.
                      rights->Staff().SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
                  }
                  DocCreateTest::PressIn(*rights, choice.addStaffButton);
              }
              // All four boxes are set, those with 0 as well, so the result depends on the choice
              // alone and not on how the dialog opened.
              rights->GetDlgItemAs<Button>(DR::IDC_VIEW_ALL)->SetCheck(choice.viewAll);
              rights->GetDlgItemAs<Button>(DR::IDC_VIEW_EXCEPT)->SetCheck(choice.viewExcept);
              rights->GetDlgItemAs<Button>(DR::IDC_MODIFY_ALL)->SetCheck(choice.modifyAll);
              rights->GetDlgItemAs<Button>(DR::IDC_MODIFY_EXCEPT)->SetCheck(choice.modifyExcept);
              // Ends the modal dialog from inside its own opening; without this press the click on
              // 创建 would not return.
              DocCreateTest::PressIn(*rights, choice.confirm ? DR::IDC_CONFIRM : DR::IDC_CANCEL);
          }) {}
    int opened = 0;
    QList<QByteArray> captions;
    std::function<void()> duringTransfer;  // run while the transfer dialog is open

private:
    // Declared last, so it is built after the members its lambda uses and destroyed before them;
    // no dialog can reach them half built or already gone.
    Dialog::ScopedOpenHook m_hook;
};

}  // namespace

TEST_F(DocCreateTest, TheLoadingChainByteForByteLeavesTheWindowReady) {
    browse = ShowBrowse();
    ASSERT_NE(browse, nullptr);
    // 创建文档 from the menu beside the documents, for the selected top folder.
    PopupMenuHook menus;
    menus.PushAnswer(Doc_Browse::ID_CREATE_DOCUMENT);
    // Leaves out what the page itself asked for, so that the list below begins with the window's
    // first request.
    const int from = Mark();
    ClickBelowRows(browse->List(), Qt::RightButton);
    ASSERT_TRUE(WaitIdle());
    Doc_Create* create = browse->CreationWindow();
    ASSERT_NE(create, nullptr);
    // Kept as a value, because the window is replaced further down and its handle is then tested
    // without touching the old object.
    const HWND hwnd = create->GetSafeHwnd();
    RequestBlock ticket(2, hwnd, 21554);
    ticket.AddParam("0");
    RequestBlock check(2, hwnd, 21574);
    check.AddParam("'2010_05_12_10_20_30123.doc'");
    // The whole list is compared in order: publishers, levels, types, the ticket and the check of
    // the name. The check comes last because the name it asks about is made from the ticket.
    const QList<QByteArray> expected{RequestBlock::Simple(2, hwnd, 7051, kEmployee).Bytes(),
                                     RequestBlock::Simple(2, hwnd, 21534, kEmployee).Bytes(),
                                     RequestBlock::Simple(2, hwnd, 21544, kEmployee).Bytes(), ticket.Bytes(),
                                     check.Bytes()};
    QList<QByteArray> sent;
    for (const ParsedRequest& r : RequestsSince(from)) sent << r.block;
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(create->ServerFileName(), QByteArray("2010_05_12_10_20_30123.doc"));
    // 101 is the id of the folder that the load selected, although nobody clicked it.
    EXPECT_EQ(create->FolderId(), 101);
    EXPECT_TRUE(create->IsWindowVisible());
    EXPECT_EQ(boxes.Count(), 0);
    // Publishers listed and none chosen; level and type on their first items; the user's name.
    EXPECT_EQ(create->Publishers().GetCount(), 2);
    EXPECT_EQ(create->Publishers().GetCurSel(), -1);
    EXPECT_EQ(create->Levels().GetCurSel(), 0);
    EXPECT_EQ(create->Types().GetCurSel(), 0);
    EXPECT_EQ(FromGbk(create->GetDlgItemText(DC::IDC_PUBLISHER_NOTE)), QStringLiteral("张明"));

    // A second 创建文档 replaces the window; the lists of a window fill only while empty.
    ASSERT_TRUE(browse->CreateDocument());
    EXPECT_FALSE(IsWindow(hwnd));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(browse->CreationWindow()->Publishers().GetCount(), 2);

    // No folder selected, or one whose id is below 1: nothing opens.
    browse->Tree().SelectItem(nullptr);
    // The call reports whether a window was opened, so callers need not look for one after a
    // false.
    EXPECT_FALSE(browse->CreateDocument());
    // A folder whose id in the last cell is 0. The load selects it as the first top folder, so the
    // refusal below is due to its id and not to a missing selection.
    Answer(21034, ResultSetBuilder({"编号", "上级", "层", "名称", "文件夹"}).AddRow({"1", "-1", "0", "零", "0"}));
    Navigate(Doc_Browse::kFunctionId);
    // Marked after the navigation, whose own tree request would otherwise be counted.
    const int none = Mark();
    EXPECT_FALSE(browse->CreateDocument());
    EXPECT_TRUE(RequestsSince(none).isEmpty());
}

TEST_F(DocCreateTest, EnterAndEscHideTheWindowButEnterInTheMultiLineEditsMakesALine) {
    for (const auto& [key, focusId] : {std::pair{Qt::Key_Return, DC::IDC_TITLE}, std::pair{Qt::Key_Escape, DC::IDC_TITLE},
                                       std::pair{Qt::Key_Return, DC::IDC_KEYWORDS}, std::pair{Qt::Key_Return, DC::IDC_SUMMARY}}) {
        // Of the three fields the title alone has a single line. In the keywords and the summary
        // Enter belongs to the text, so the window has to stay visible.
        const bool keeps = focusId != DC::IDC_TITLE;
        Doc_Create* create = OpenCreate();
        ASSERT_NE(create, nullptr);
        testutil::FocusIn(create->GetDlgItem(focusId));
        // The key goes to whichever widget has the focus, as typing does, so the path from the
        // field to the window is tested too.
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(bool(create->IsWindowVisible()), keeps) << focusId << " " << key;
        // The hidden window stays with the page.
        EXPECT_EQ(browse->CreationWindow(), create);
        EXPECT_TRUE(IsWindow(create->GetSafeHwnd()));
    }
}

TEST_F(DocCreateTest, NoUploadTicketOrATakenNameClosesTheWindow) {
    // An answer without a row means that there is no ticket; the chain stops there, before the
    // check of the name.
    Answer(21554, ResultSetBuilder({"值"}));
    Doc_Create* create = OpenCreate();
    ASSERT_NE(create, nullptr);
    EXPECT_FALSE(create->IsWindowVisible());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("配置异常"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  服务器配置出错，请联系开发者. (代码:0x0051)"));

    // A good ticket again, so that the chain gets as far as the name check. Its port does not
    // matter, as nothing is uploaded.
    Answer(21554, UploadTicket("T001", ftp, 1));
    Answer(21574, ResultSetBuilder({"名称"}).AddRow({"2010_05_12_10_20_30123.doc"}));
    create = OpenCreate();
    ASSERT_NE(create, nullptr);
    EXPECT_FALSE(create->IsWindowVisible());
    EXPECT_EQ(boxes.Count(), 1) << "a taken name closes it without a word";
}

TEST_F(DocCreateTest, RightsAsTheyOpenUploadTheFileAndSendOnlyTheViewStaffRight) {
    ASSERT_TRUE(StartFtp()) << ftp.Error().toStdString();
    Doc_Create* create = OpenCreate();
    ASSERT_NE(create, nullptr);
    // Two dots in the name: the extension is what follows the last one, doc and not v2.doc. The
    // body's 17 bytes are the length shown.
    ChooseFile(*create, QStringLiteral("制度汇编.v2.doc"), "the document body");
    EXPECT_EQ(FromGbk(create->GetDlgItemText(DC::IDC_FILE_NAME)), QStringLiteral("制度汇编.v2.doc"));
    EXPECT_EQ(create->GetDlgItemText(DC::IDC_EXTENSION), QByteArray("doc"));
    EXPECT_EQ(create->GetDlgItemText(DC::IDC_LENGTH), QByteArray("17"));

    RightsAnswer rights({});
    const int from = Mark();
    Click(*create, DC::IDC_CREATE);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(rights.opened, 1);
    EXPECT_EQ(rights.captions, QList<QByteArray>{Gbk("文档中心->文档上传 ")});
    // The file lands in the ticket's folder under the name made from the ticket; its local name
    // travels only in the record.
    EXPECT_EQ(ftp.ReadFile("up/2010_05_12_10_20_30123.doc"), QByteArray("the document body"));

    const QList<ParsedRequest> sent = RequestsSince(from);
    ASSERT_EQ(sent.size(), 3);  // the rights dialog's departments, the record, one right
    // The dialog is closed by now, so its handle is taken from the request itself; everything else
    // in the block is still checked.
    EXPECT_EQ(sent[0].block, RequestBlock::Simple(3, sent[0].handle, 22034, kEmployee).Bytes());
    const QByteArray record = ExpectedRecord(*create, Gbk("制度汇编.v2.doc"), "doc", 17);
    // The parameters are compared before the whole block, so a difference shows up as a readable
    // value first.
    EXPECT_EQ(sent[1].params, ParsedRequest::Parse(record).params);
    EXPECT_EQ(sent[1].block, record);
    RequestBlock right(2, create->GetSafeHwnd(), 22074);
    // In order: the document's id from the record's answer, the quoted rights text, 1 for viewing
    // (modifying has 2), and a final 1.
    right.AddParam("88").AddParam("'[all]'").AddParam("1").AddParam("1");
    EXPECT_EQ(sent[2].block, right.Bytes());
    // Index 1 is the view right of the staff and index 3 their modify right. An empty text sends
    // no request, which leaves a single one here.
    EXPECT_EQ(create->RightsTexts(), (QList<QByteArray>{"", "[all]", "", ""}));
    EXPECT_EQ(create->DocumentId(), 88);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("成功"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("文档工单创建成功"));
    EXPECT_FALSE(create->IsWindowVisible());
    EXPECT_FALSE(create->Creating());
    EXPECT_FALSE(client.MainWnd().GetModalFlag());
}

TEST_F(DocCreateTest, RightsTextsDecideWhichRequestsGoOut) {
    ASSERT_TRUE(StartFtp()) << ftp.Error().toStdString();
    struct Case {
        const char* name;
        RightsChoice choice;
        QList<QByteArray> texts;
        QList<uint32_t> rightCodes;
        QString lastText;
    };
    // The texts follow from the boxes: all gives [all], copied staff 5 and 9 give [5][9], and with
    // the exception box [-5][-9]. The last box is the server's text when the modify right of the
    // staff was sent, and the window's own success text when the chain ended before it.
    const Case cases[] = {
        {"modify staff only", {.viewAll = 0, .addStaffButton = DR::IDC_MODIFY_ADD_STAFF}, {"", "", "", "[5][9]"}, {22084},
         "  修改权限已保存"},
        {"view exceptions", {.viewAll = 0, .viewExcept = 1, .addStaffButton = DR::IDC_VIEW_ADD_STAFF},
         {"", "[-5][-9]", "", ""}, {22074}, "文档工单创建成功"},
        {"view staff", {.viewAll = 0, .addStaffButton = DR::IDC_VIEW_ADD_STAFF}, {"", "[5][9]", "", ""}, {22074},
         "文档工单创建成功"},
        {"all on both sides", {.modifyAll = 1}, {"", "[all]", "", "[all]"}, {22074, 22084}, "  修改权限已保存"},
    };
    for (const Case& c : cases) {
        Doc_Create* create = OpenCreate();
        ASSERT_NE(create, nullptr) << c.name;
        ChooseFile(*create, "a.txt", "x");
        RightsAnswer rights(c.choice);
        // Cleared for each case, or the boxes of the earlier ones would still be counted.
        boxes.Clear();
        const int from = Mark();
        Click(*create, DC::IDC_CREATE);
        ASSERT_TRUE(WaitIdle()) << c.name;
        EXPECT_EQ(create->RightsTexts(), c.texts) << c.name;
        QList<uint32_t> codes;
        for (const ParsedRequest& r : RequestsSince(from)) {
            // Leaves out the record and the dialog's own requests for departments and staff, whose
            // codes lie below this range.
            if (r.code >= 22054 && r.code <= 22084) {
                codes << r.code;
                // Gives the index of the text each code carries. It does not follow the codes'
                // numeric order: 22074 belongs to index 1 and 22064 to index 2.
                const int step = int(r.code == 22054 ? 0 : r.code == 22074 ? 1 : r.code == 22064 ? 2 : 3);
                // Indexes 0 and 1 are view rights and send 1, indexes 2 and 3 are modify rights
                // and send 2; 88 is the id from the record's answer.
                EXPECT_EQ(r.params, (QList<QByteArray>{"88", SqlQuoteMemo(c.texts[step]), step < 2 ? "1" : "2", "1"}))
                    << c.name;
            }
        }
        EXPECT_EQ(codes, c.rightCodes) << c.name;
        ASSERT_GE(boxes.Count(), 1) << c.name;
        EXPECT_EQ(boxes.Last().Text(), c.lastText) << c.name;
        EXPECT_FALSE(create->IsWindowVisible()) << c.name;
    }
}

TEST_F(DocCreateTest, AnswersOfTheRecordAndTheRightsChain) {
    ASSERT_TRUE(StartFtp()) << ftp.Error().toStdString();
    // An answer with the right titles but no row, used for each of the three requests in turn.
    const ResultSetBuilder noRow(kCreateOutcomeTitles);
    struct Case {
        const char* name;
        uint32_t code;  // the answer changed from the default
        ResultSetBuilder answer;
        QString title, text;
        bool visible;
        QList<uint32_t> sent;
    };
    // Each `sent` list ends with the request whose answer was changed, since a bad answer stops
    // the chain. A refusal hides the window; without a row it stays open after the record and
    // after the modify right, but not after the view right.
    const Case cases[] = {
        {"record without a row", 21584, noRow, "提示", "  未知错误类型!", true, {21584}},
        {"record refused", 21584, CreateOutcome("0", "失败", "  目录已满"), "失败", "  目录已满", false, {21584}},
        {"view right without a row", 22074, noRow, "提示", "  未知错误类型!", false, {21584, 22074}},
        {"view right refused", 22074, CreateOutcome("-2", "失败", "  无权"), "失败", "  无权", false, {21584, 22074}},
        {"modify right without a row", 22084, noRow, "提示", "  未知错误类型!", true, {21584, 22074, 22084}},
        {"modify right refused", 22084, CreateOutcome("-1", "失败", "  不行"), "失败", "  不行", false,
         {21584, 22074, 22084}},
    };
    for (const Case& c : cases) {
        // Puts back the answer that the previous case changed, so that each case differs from the
        // good run in one place. The FTP server is running here, so the ticket keeps its real
        // port.
        DefaultAnswers();
        Answer(c.code, c.answer);
        Doc_Create* create = OpenCreate();
        ASSERT_NE(create, nullptr) << c.name;
        ChooseFile(*create, "b.txt", "y");
        // With both sides on all, a good run sends the record, 22074 and 22084, so each case has a
        // later request that must not go out.
        RightsAnswer rights({.modifyAll = 1});
        boxes.Clear();
        const int from = Mark();
        Click(*create, DC::IDC_CREATE);
        ASSERT_TRUE(WaitIdle()) << c.name;
        QList<uint32_t> codes;
        for (const ParsedRequest& r : RequestsSince(from)) {
            if (r.code != 22034) codes << r.code;
        }
        EXPECT_EQ(codes, c.sent) << c.name;
        ASSERT_EQ(boxes.Count(), 1) << c.name;
        EXPECT_EQ(boxes.Last().Caption(), c.title) << c.name;
        EXPECT_EQ(boxes.Last().Text(), c.text) << c.name;
        EXPECT_EQ(bool(create->IsWindowVisible()), c.visible) << c.name;
        // Whatever the outcome, the window is no longer marked as busy; otherwise 创建 would do
        // nothing on a window that stays open.
        EXPECT_FALSE(create->Creating()) << c.name;
    }
}

TEST_F(DocCreateTest, RefusalsSendNothing) {
    Doc_Create* create = nullptr;
    // Runs one refused attempt and checks what all of them share: the dialog opened once, no
    // record went out, and the window is still there for another try. `create` is declared outside
    // so that each case can look at it afterwards.
    const auto attempt = [&](RightsChoice choice) {
        create = OpenCreate();
        ASSERT_NE(create, nullptr);
        ChooseFile(*create, "c.txt", "z");
        RightsAnswer rights(choice);
        boxes.Clear();
        const int from = Mark();
        Click(*create, DC::IDC_CREATE);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(rights.opened, 1);
        EXPECT_TRUE(RequestsSince(from, 21584).isEmpty());
        EXPECT_FALSE(create->Creating());
        EXPECT_TRUE(create->IsWindowVisible());
        // The RightsAnswer ends with this call, so the number of transfers is saved for the
        // caller.
        uploadsShown = int(rights.captions.size());
    };
    // The rights dialog cancelled: nothing at all.
    attempt({.confirm = false});
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(uploadsShown, 0);
    // Nobody may view or modify.
    attempt({.viewAll = 0});
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("失败"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  原因：没有任何人可以查看或修改该文档!"));
    EXPECT_EQ(uploadsShown, 0);
    // A rights text of 4999 bytes: 555 ids of nine bytes and one of four.
    ResultSetBuilder many({"id", "姓名"});
    // Each id has seven digits and two brackets, nine bytes: 555 times 9 is 4995, and [77] adds
    // four to make 4999.
    for (int i = 0; i < 555; ++i) many.AddRow({QString::number(1000000 + i), "员工"});
    many.AddRow({"77", "员工"});
    // The long staff answer stays for the attempts that follow, which copy no staff and so are not
    // affected.
    Answer(22044, many);
    attempt({.viewAll = 0, .addStaffButton = DR::IDC_VIEW_ADD_STAFF});
    EXPECT_EQ(create->RightsTexts()[1].size(), 4999);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  权限长度限制!"));
    EXPECT_EQ(uploadsShown, 0);
    // The upload fails (nothing listens on the ticket's port).
    attempt({});
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("失败"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  上传失败"));
    // A ticket whose first cell makes the record too long: nothing is uploaded or sent.
    Answer(21554, UploadTicket(QString(7000, 'x'), ftp, 1));
    attempt({});
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  文档信息过长."));
    // The record's length is checked before the transfer starts; had it been checked afterwards, a
    // file would be on the server with no record to go with it.
    EXPECT_EQ(uploadsShown, 0);
    // Without a folder nothing happens at all.
    create->SetFolderId(-1);
    RightsAnswer unused({});
    Click(*create, DC::IDC_CREATE);
    EXPECT_EQ(unused.opened, 0);
}

TEST_F(DocCreateTest, ADocumentChangedDuringItsUploadFailsAndLeavesNothingOnTheServer) {
    // A server of its own, since it has to stop in the middle of an upload: after 64 KiB it holds
    // the transfer until it is released.
    FtpTestServer held(FtpTestServer::Options{.holdUploadsAfterBytes = 64 * 1024});
    ASSERT_TRUE(held.Start()) << held.Error().toStdString();
    ASSERT_TRUE(held.MakeFolder("up"));
    Answer(21554, UploadTicket("T001", held, held.Port()));
    Doc_Create* create = OpenCreate();
    ASSERT_NE(create, nullptr);
    // 8 MiB against the 64 KiB at which the server holds, so most of the document is still unsent
    // when it changes.
    const qsizetype size = 8 * 1024 * 1024;
    ChooseFile(*create, QStringLiteral("规章.doc"), testutil::RandomBytes(size, 51));
    RightsAnswer rights({});
    rights.duringTransfer = [&] {
        // Someone saves the document again while it goes.
        ASSERT_TRUE(testutil::WaitUntil([&] { return held.UploadHeld(); }, 30000));
        QFile f(local.filePath(QStringLiteral("规章.doc")));
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_EQ(f.write("appended"), 8);
        // Closing writes the appended bytes out, so the file has grown before the transfer goes
        // on.
        f.close();
        ASSERT_TRUE(held.ReleaseUploads());
    };
    const int from = Mark();
    Click(*create, DC::IDC_CREATE);
    ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() > 0; }, 60000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(rights.captions.size(), 1);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("失败"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  上传失败"));
    EXPECT_TRUE(RequestsSince(from, 21584).isEmpty());
    EXPECT_FALSE(create->Creating());
    EXPECT_TRUE(held.List("up").isEmpty()) << "nothing under the document's server name";
    // The upload runs under a temporary name and would take the real one only at the end, so a
    // failure never shows a partial document under the name the record uses.
    EXPECT_FALSE(held.ProtocolLog().contains("2010_05_12_10_20_30123")) << "the document's name was never written";
    EXPECT_EQ(held.ProtocolLog().count("<- DELE .tarnwick-"), 1) << "the upload's own part deleted";
}

TEST_F(DocCreateTest, ADocumentWhoseLocalNameHoldsALineBreakUploads) {
    ASSERT_TRUE(StartFtp()) << ftp.Error().toStdString();
    Doc_Create* create = OpenCreate();
    ASSERT_NE(create, nullptr);
    // Needs a file system that allows a line break in a name. The break does not disturb the FTP
    // commands, because the name used there comes from the ticket.
    ChooseFile(*create, QStringLiteral("会议\n纪要.doc"), "the minutes");
    RightsAnswer rights({});
    const int from = Mark();
    Click(*create, DC::IDC_CREATE);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(rights.captions.size(), 1);
    EXPECT_EQ(ftp.ReadFile("up/2010_05_12_10_20_30123.doc"), QByteArray("the minutes"));
    EXPECT_EQ(RequestsSince(from, 21584).size(), 1);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("文档工单创建成功"));
}

TEST_F(DocCreateTest, TheLengthIsReadAsANumberAndASecondPressWhilePendingDoesNothing) {
    ASSERT_TRUE(StartFtp()) << ftp.Error().toStdString();
    // The record takes the number at the start of the field: 12ab gives 12 and an empty field
    // gives 0, although the file has ten bytes.
    for (const auto& [typed, sent] : {std::pair{"12ab", 12}, std::pair{"", 0}}) {
        Doc_Create* create = OpenCreate();
        ASSERT_NE(create, nullptr);
        ChooseFile(*create, "d", "0123456789");
        EXPECT_EQ(create->GetDlgItemText(DC::IDC_EXTENSION), QByteArray()) << "a name without a dot";
        // Typed after the file was chosen, because choosing fills the field with the file's own
        // length.
        create->SetDlgItemText(DC::IDC_LENGTH, typed);
        RightsAnswer rights({});
        const int from = Mark();
        Click(*create, DC::IDC_CREATE);
        // The record follows the upload, which the client is not busy with: wait for it.
        ASSERT_TRUE(testutil::WaitUntil([&] { return !RequestsSince(from, 21584).isEmpty(); }));
        ASSERT_TRUE(WaitIdle());
        const QList<ParsedRequest> record = RequestsSince(from, 21584);
        ASSERT_EQ(record.size(), 1);
        EXPECT_EQ(record[0].block, ExpectedRecord(*create, "d", "", sent));
    }

    // The record's answer does not come: 创建 does nothing meanwhile.
    client.Server().SetHandler(21584, [](const ParsedRequest&) { return DevReply::NoReply(); });
    Doc_Create* create = OpenCreate();
    ASSERT_NE(create, nullptr);
    ChooseFile(*create, "e.txt", "e");
    RightsAnswer rights({});
    const int before = Mark();
    Click(*create, DC::IDC_CREATE);
    ASSERT_TRUE(testutil::WaitUntil([&] { return ftp.Exists("up/2010_05_12_10_20_30123.doc"); }));
    // The file lands before the record leaves: wait for the record, whose answer never comes.
    ASSERT_TRUE(testutil::WaitUntil([&] { return !RequestsSince(before, 21584).isEmpty(); }));
    // Busy lasts beyond the upload, until the record's answer has come.
    EXPECT_TRUE(create->Creating());
    const int from = Mark();
    Click(*create, DC::IDC_CREATE);
    EXPECT_EQ(rights.opened, 1) << "no second rights dialog, upload or record";
    // With an answer outstanding the client does not become idle, so a few rounds of events take
    // the place of WaitIdle and give a wrong request the chance to leave.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(RequestsSince(from).isEmpty());
}

TEST_F(DocCreateTest, ScreenshotOfTheCreationWindowOverTheBrowsePage) {
    // Opened here and not left to OpenCreate, so that the frame has its size before the creation
    // window is placed over it.
    browse = ShowBrowse();
    ASSERT_NE(browse, nullptr);
    Frame().MoveWindow(0, 0, 900, 700, TRUE);
    Doc_Create* create = OpenCreate();
    ASSERT_NE(create, nullptr);
    ChooseFile(*create, QStringLiteral("供水管网规划.pdf"), QByteArray(2048, 'p'));
    // What a user sees: the publisher's description, level and type on their first items, the file.
    EXPECT_EQ(create->GetDlgItem(DC::IDC_PUBLISHER_NOTE)->GetWindowTextW(), QStringLiteral("张明"));
    EXPECT_EQ(create->GetDlgItem(DC::IDC_LEVEL)->GetWindowTextW(), QStringLiteral("普通"));
    EXPECT_EQ(create->GetDlgItem(DC::IDC_TYPE)->GetWindowTextW(), QStringLiteral("制度"));
    EXPECT_EQ(create->GetDlgItem(DC::IDC_PUBLISHER)->GetWindowTextW(), QString());
    EXPECT_EQ(create->GetDlgItem(DC::IDC_FILE_NAME)->GetWindowTextW(), QStringLiteral("供水管网规划.pdf"));
    EXPECT_EQ(create->GetDlgItem(DC::IDC_EXTENSION)->GetWindowTextW(), QStringLiteral("pdf"));
    EXPECT_EQ(create->GetDlgItem(DC::IDC_LENGTH)->GetWindowTextW(), QStringLiteral("2048"));

    create->UpdateWindow();
    const QImage window = create->GetWidget()->grab().toImage();
    // The edits are outlined in grey, one pixel outside.
    Rect edit = create->GetDlgItem(DC::IDC_TITLE)->GetWindowRect();
    // From screen coordinates into the window's own, which are those of the grabbed picture.
    create->ScreenToClient(&edit);
    EXPECT_EQ(window.pixelColor(edit.left - 1, edit.top + 3).rgb() & 0xFFFFFF, 0xAAAAAAu);
    // The window drawn over the page where it stands on the screen.
    browse->UpdateWindow();
    QImage shot = browse->GetWidget()->grab().toImage();
    Point at{0, 0};
    // The window's origin goes to the screen and from there into the page's coordinates, which
    // gives the offset at which its picture is drawn.
    create->ClientToScreen(&at);
    browse->ScreenToClient(&at);
    {
        // The inner block ends the painter before the picture is saved; an image should not be
        // written while a painter is still active on it.
        QPainter painter(&shot);
        // A window that begins left of or above the page is drawn from the edge instead, so an
        // offset of -20 becomes 0 and its corner is not cut off.
        painter.drawImage(QPoint(std::max(0, at.x), std::max(0, at.y)), window);
    }
    EXPECT_TRUE(shot.save(testutil::ArtefactDir() + "/document-create-window.png"));
}

TEST_F(DocCreateTest, TheRightsDialogCopiesEachIdOnceAndHandsBackItsListsOnlyOnConfirm) {
    ASSERT_NE(OpenModule(), nullptr);
    // Confirmed at once: four empty lists, view 全部允许 set; the departments asked with kind 3.
    {
        Doc_Right rights;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            // Compares addresses, so another dialog opening meanwhile would be left alone.
            if (&d == &rights) PressIn(rights, DR::IDC_CONFIRM);
        });
        const int from = Mark();
        EXPECT_EQ(rights.DoModal(), IDOK);
        ASSERT_TRUE(WaitIdle());
        const QList<ParsedRequest> sent = RequestsSince(from);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].block, RequestBlock::Simple(3, sent[0].handle, 22034, kEmployee).Bytes());
        EXPECT_TRUE(rights.m_viewDepartments.isEmpty() && rights.m_viewStaff.isEmpty() &&
                    rights.m_modifyDepartments.isEmpty() && rights.m_modifyStaff.isEmpty());
        EXPECT_EQ(rights.m_viewAll, 1);
        EXPECT_EQ(rights.m_modifyAll + rights.m_viewExcept + rights.m_modifyExcept, 0);
    }
    for (const bool confirm : {false, true}) {
        Doc_Right rights;
        // A value that the dialog could not produce itself: if it is still there afterwards, the
        // lists were not handed back.
        rights.m_viewDepartments = {"stale"};
        int staffRequests = 0;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            if (&d != &rights) return;
            ASSERT_TRUE(testutil::WaitUntil([&] { return rights.Departments().GetItemCount() == 2; }));
            SkinListCtrl& source = rights.Departments();
            SkinListCtrl& view = rights.ViewDepartments();
            // Nothing selected: nothing added, nothing removed.
            PressIn(rights, DR::IDC_VIEW_ADD_DEPARTMENTS);
            EXPECT_EQ(view.GetItemCount(), 0);
            source.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            PressIn(rights, DR::IDC_VIEW_ADD_DEPARTMENTS);
            // Row 0 is still selected, so the second press offers both departments: 3 is already
            // there and is skipped, 12 is added. The modify side then takes both in one press.
            source.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
            PressIn(rights, DR::IDC_VIEW_ADD_DEPARTMENTS);
            PressIn(rights, DR::IDC_MODIFY_ADD_DEPARTMENTS);
            ASSERT_EQ(view.GetItemCount(), 2) << "an id stands once";
            EXPECT_EQ(view.GetItemData(1), DWORD_PTR(12));
            EXPECT_EQ(view.GetItemTextW(1, 1), QStringLiteral("财务科"));
            EXPECT_EQ(rights.ModifyDepartments().GetItemCount(), 2) << "the same department on both sides";
            EXPECT_EQ(source.GetNextItem(-1, LVNI_SELECTED), 0) << "the source keeps its selection";
            // The copied rows are not selected, so this press finds nothing to remove.
            PressIn(rights, DR::IDC_VIEW_REMOVE_DEPARTMENTS);
            EXPECT_EQ(view.GetItemCount(), 2);
            view.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            // Removes id 3 from the view side and leaves 12. The modify side has a list of its own
            // and keeps both, as the confirmed result shows.
            PressIn(rights, DR::IDC_VIEW_REMOVE_DEPARTMENTS);
            ASSERT_EQ(view.GetItemCount(), 1);
            // A department's staff with a click on it.
            const int from = Mark();
            ClickListRow(source, 0);
            ASSERT_TRUE(testutil::WaitUntil([&] { return rights.Staff().GetItemCount() == 2; }));
            const QList<ParsedRequest> staff = RequestsSince(from, 22044);
            staffRequests = int(staff.size());
            // With an empty list value(0) gives a default request, so a missing one fails this
            // check and does not stop the program. The 3 is the id of the department in row 0.
            EXPECT_EQ(staff.value(0).params, QList<QByteArray>{"3"});
            EXPECT_EQ(staff.value(0).kind, 3u);
            PressIn(rights, confirm ? DR::IDC_CONFIRM : DR::IDC_CLOSE);
        });
        EXPECT_EQ(rights.DoModal(), confirm ? IDOK : IDCANCEL);
        // Counted inside the hook and checked out here: one click on a department asks once, and
        // the selections and copies before it ask for nothing.
        EXPECT_EQ(staffRequests, 1);
        if (confirm) {
            EXPECT_EQ(rights.m_viewDepartments, QList<QByteArray>{"12"});
            EXPECT_EQ(rights.m_modifyDepartments, (QList<QByteArray>{"3", "12"}));
        } else {
            EXPECT_EQ(rights.m_viewDepartments, QList<QByteArray>{"stale"}) << "a cancel hands back nothing";
        }
    }
}
