// The new-archive and new-item dialogs, opened as the depot opens them: their combo chains and
// presets byte for byte, the dates clamped as sent and shown, empty lists, the answers, 确定
// while its request is out, Enter and Esc, the information card and a missing close strip.
#include "Button.h"
#include "Clock.h"
#include "DateTimeCtrl.h"
#include "HrFixture.h"
#include "MessageBoxHook.h"
#include "RSDA_ArchiveItemNew.h"
#include "RSDA_ArchiveNew.h"
#include "SkinLibrary.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QTest>
#include <QWindow>

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

using namespace hr_test;
using ArchNewDlg = RSDA_ArchiveNew;
using ArchItemDlg = RSDA_ArchiveItemNew;

namespace {

// Month, day and hour are single digits on purpose of the checks: the same instant must be sent
// unpadded as '2024-5-6' and shown padded as 2024-05-06, so a mix-up of the two formats fails.
const QDateTime kArchiveAddNow(QDate(2024, 5, 6), QTime(7, 8, 9));
// The information card's address without its query. The test expects "?p1=" and the chosen owner's
// id behind it, and also hands this value back as the row of a reply it sends itself.
const QString kArchiveAddCard = QStringLiteral("http://127.0.0.1:8080/rsda/yg_detail.aspx");

// Fixture for both dialogs. The helpers do their work from inside the opener's call, since the
// opener returns only when the dialog has ended; a test therefore passes its steps in as a
// function and gets the opener's result back.
class ArchiveAddTest : public HrTest {
protected:
    // A fatal assertion in the base SetUp leaves only that function, so the failure has to be
    // asked for here before the roster is shown on a fixture that is not ready.
    void SetUp() override {
        HrTest::SetUp();
        if (HasFatalFailure()) return;
        owner = ShowRoster();
        ASSERT_NE(owner, nullptr);
    }

    // Opens the dialog through its opener, as the depot's 新增 and 件内新增 do, and runs `work`
    // once its chain is answered; a dialog still open afterwards is closed with 取消. The
    // opener's result.
    int RunArchive(const std::function<void(ArchNewDlg&)>& work) {
        // The 4 comes back as the second parameter of the add request, " 4", and the path is what
        // the position field shows. The tests that compare these values repeat them literally, so
        // change them together.
        return Run<ArchNewDlg>(work, [this] { return ArchNewDlg::Open(owner, 4, Gbk("档案室\\一号库房\\人事档案柜\\")); });
    }
    // Here 31 is the number that returns as the second parameter, " 31", with the path again shown
    // in the position field.
    int RunItem(const std::function<void(ArchItemDlg&)>& work) {
        return Run<ArchItemDlg>(work, [this] { return ArchItemDlg::Open(owner, 31, Gbk("张伟档案\\任免材料\\")); });
    }

    // The hook runs while open() is still busy, so `work` sees a live dialog. The main window's
    // modal flag must be set before the work starts and cleared once the opener is back. D
    // supplies both the type to look for and its cancel button's id.
    template <class D>
    int Run(const std::function<void(D&)>& work, const std::function<int()>& open) {
        int opened = 0;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            // The hook takes a plain Dialog, so one of another type is passed over and not
            // counted.
            auto* dialog = dynamic_cast<D*>(&d);
            if (!dialog) return;
            ++opened;
            EXPECT_TRUE(client.MainWnd().GetModalFlag());
            ASSERT_TRUE(WaitIdle());
            work(*dialog);
            // An ASSERT that fails inside `work` returns from `work` only, so this line is still
            // reached and the opener can come back. A dialog already accepted is left alone, which
            // keeps its IDOK as the result.
            if (dialog->GetResult() != IDOK) Click(*dialog, D::IDC_CANCEL);
        });
        const int result = open();
        // Without this count a dialog that failed to open, or had another type, would skip `work`
        // with all its expectations and the test would pass unnoticed.
        EXPECT_EQ(opened, 1);
        EXPECT_FALSE(client.MainWnd().GetModalFlag());
        return result;
    }

    // Presses 确定 and waits for its answer; the add requests it caused.
    template <class D>
    QList<QList<QByteArray>> Confirm(D& dialog) {
        // The mark is set before the press, so adds from earlier presses on the same dialog stay
        // out. Callers compare the whole nested list, which checks the number of requests as well
        // as each parameter's bytes, leading space included.
        const int mark = Mark();
        Click(dialog, D::IDC_OK);
        // Waiting comes before collecting the requests, and it covers the answer too: callers read
        // the message box and the dialog's result straight after this returns.
        EXPECT_TRUE(WaitIdle());
        QList<QList<QByteArray>> out;
        for (const ParsedRequest& r : RequestsSince(mark, D::MSG_ADD)) {
            EXPECT_EQ(r.kind, 2u);
            EXPECT_EQ(r.handle, uint32_t(dialog.GetSafeHwnd()));
            out << r.params;
        }
        return out;
    }

    // The combo holds GBK bytes; they are converted so that the tests can compare them with
    // ordinary string literals, in list order.
    static QStringList ArchiveComboTexts(ComboBox& combo) {
        QStringList texts;
        for (int i = 0; i < combo.GetCount(); ++i) texts << FromGbk(combo.GetLBText(i));
        return texts;
    }

    // The control is used without a null check, so `id` must name a date field of that dialog.
    static void SetDate(Dialog& d, int id, const QDateTime& at) { d.GetDlgItemAs<DateTimeCtrl>(id)->SetTime(at); }
    // Reads the text of the Qt edit beneath the control, which is what the user sees, and not the
    // value kept for sending.
    static QString ShownDate(Dialog& d, int id) { return d.GetDlgItemAs<DateTimeCtrl>(id)->QtEdit()->text(); }
    static bool OkEnabled(Dialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }

    // Answers `code` with an outcome row, or with titles only when `status` is null.
    void AnswerWith(uint32_t code, const char* status, const char* text = "  已处理.") {
        // The table is captured by value because the handler is called long after this function
        // has returned. With a null status the reply has its three titles and no row, which the
        // dialogs report as 未知错误.
        ResultSetBuilder table(QStringList{"结果", "标题", "内容"});
        if (status) table.AddRow({QString::fromUtf8(status), QStringLiteral("提示"), QString::fromUtf8(text)});
        client.Server().SetHandler(code, [table](const ParsedRequest&) { return DevReply::Of(table); });
    }
    // The reply keeps its column titles and has no rows, so it stands for a list that was answered
    // and is empty, not for a request that failed.
    void EmptyList(uint32_t code) {
        client.Server().SetHandler(code, [](const ParsedRequest&) {
            return DevReply::Of(ResultSetBuilder(QStringList{"id", "名称"}));
        });
    }

    RSDA_StaffList* owner = nullptr;
    // Parameters are compared with the one leading space they are sent with, hence the space in
    // front of the number.
    const QByteArray employee = " " + QByteArray::number(testutil::kEmployee);
};

}  // namespace

TEST_F(ArchiveAddTest, TheArchiveDialogRunsItsChainAndSendsItsPresetsAndFields) {
    // The creation date and the last parameter both follow the current time, so the clock must be
    // fixed before the dialog opens.
    Clock::Fixed now(kArchiveAddNow);
    MessageBoxHook boxes;
    // Taken before opening, because the chain starts with the dialog and its requests are already
    // out when the work begins.
    const int mark = Mark();
    const int result = RunArchive([&](ArchNewDlg& d) {
        // The order matters as well as the set. 66584 fills the owners; the other two are shared
        // with the item dialog.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{66584, 66034, 66039}));
        for (const ParsedRequest& r : RequestsSince(mark)) {
            EXPECT_EQ(r.form, ParsedRequest::Form::Simple);
            EXPECT_EQ(r.kind, 2u);
            EXPECT_EQ(r.handle, uint32_t(d.GetSafeHwnd()));
        }
        EXPECT_EQ(ArchiveComboTexts(d.Combo(ArchNewDlg::IDC_OWNER)), (QStringList{"赵建国", "钱秀英"}));
        EXPECT_EQ(ArchiveComboTexts(d.Combo(ArchNewDlg::IDC_SECRET)), (QStringList{"公开", "内部", "秘密", "机密"}));
        EXPECT_EQ(ArchiveComboTexts(d.Combo(ArchNewDlg::IDC_TYPE)), (QStringList{"人事档案", "文书档案", "合同"}));
        for (int id : {ArchNewDlg::IDC_OWNER, ArchNewDlg::IDC_SECRET, ArchNewDlg::IDC_TYPE}) EXPECT_EQ(d.Combo(id).GetCurSel(), 0);
        EXPECT_EQ(FromGbk(d.GetDlgItemText(ArchNewDlg::IDC_POSITION)), QStringLiteral("档案室\\一号库房\\人事档案柜\\"));
        EXPECT_EQ(d.GetDlgItemText(ArchNewDlg::IDC_ORDER), "0");
        EXPECT_EQ(d.GetDlgItemText(ArchNewDlg::IDC_KEEP), "9999");
        EXPECT_EQ(ShownDate(d, ArchNewDlg::IDC_CREATED), QStringLiteral("2024-05-06"));

        // The presets untouched: the sample refuses the empty title and the input stays.
        EXPECT_EQ(Confirm(d), (QList<QList<QByteArray>>{{" -1", " 4", " 1", " ''", " '2024-5-6'", " ''", " ''", " 0",
                                                         " 9999", " 1", " 1", employee, " ''", " 1", " '2024-5-6'"}}));
        // Fatal, since the next line reads the last box and needs one to exist.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  档案标题不能为空!"));
        EXPECT_TRUE(client.MainWnd().GetModalFlag()) << "the box left the opener's flag alone";
        EXPECT_NE(d.GetResult(), IDOK);
        EXPECT_TRUE(OkEnabled(d, ArchNewDlg::IDC_OK));

        // Digits only in 顺序号 and 保管期限; every field in its place.
        Type(d, ArchNewDlg::IDC_ORDER, QStringLiteral("1a2-"));
        // Typing replaces the preset: the field ends as 36 and not as 999936, and the letter is
        // dropped.
        Type(d, ArchNewDlg::IDC_KEEP, QStringLiteral("36m"));
        EXPECT_EQ(d.GetDlgItemText(ArchNewDlg::IDC_ORDER), "12");
        EXPECT_EQ(d.GetDlgItemText(ArchNewDlg::IDC_KEEP), "36");
        // The apostrophe is here to check quoting: it must arrive doubled, as 'O''Neil的档案', and
        // the volume 卷'2 as '卷''2'.
        Type(d, ArchNewDlg::IDC_TITLE, QStringLiteral("O'Neil的档案"));
        Type(d, ArchNewDlg::IDC_CLASS, QStringLiteral("A1"));
        Type(d, ArchNewDlg::IDC_VOLUME, QStringLiteral("卷'2"));
        Type(d, ArchNewDlg::IDC_NOTE, QStringLiteral("新建"));
        // Choose takes a row counted from 0, while the request carries the row's id. In the
        // sample, owner row 1 is sent as 2, secrecy row 2 as 3 and type row 1 as 2.
        Choose(d.Combo(ArchNewDlg::IDC_OWNER), 1);
        Choose(d.Combo(ArchNewDlg::IDC_SECRET), 2);
        Choose(d.Combo(ArchNewDlg::IDC_TYPE), 1);
        SetDate(d, ArchNewDlg::IDC_DECLASSIFY, QDateTime(QDate(2030, 3, 5), QTime(10, 0)));
        // Position by position: the owner is third, the declassification date fifth without its
        // time of day, secrecy and type tenth and eleventh, the creation date last. Fields left at
        // equal values could be swapped unnoticed, which is why the inputs above differ.
        EXPECT_EQ(Confirm(d), (QList<QList<QByteArray>>{{" -1", " 4", " 2", Gbk(" 'O''Neil的档案'"), " '2030-3-5'",
                                                         " 'A1'", Gbk(" '卷''2'"), " 12", " 36", " 3", " 2", employee,
                                                         Gbk(" '新建'"), " 1", " '2024-5-6'"}}));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  新增成功!"));
        EXPECT_EQ(d.GetResult(), IDOK);
    });
    EXPECT_EQ(result, IDOK);
}

TEST_F(ArchiveAddTest, TheItemDialogRunsItsChainAndSendsItsPresetsAndFields) {
    Clock::Fixed now(kArchiveAddNow);
    MessageBoxHook boxes;
    const int mark = Mark();
    const int result = RunItem([&](ArchItemDlg& d) {
        // No owner list here; 66289 follows the two shared lists and fills the category combo.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{66034, 66039, 66289}));
        for (const ParsedRequest& r : RequestsSince(mark)) {
            EXPECT_EQ(r.form, ParsedRequest::Form::Simple);
            EXPECT_EQ(r.kind, 2u);
            EXPECT_EQ(r.handle, uint32_t(d.GetSafeHwnd()));
        }
        EXPECT_EQ(ArchiveComboTexts(d.Combo(ArchItemDlg::IDC_SECRET)).size(), 4);
        EXPECT_EQ(ArchiveComboTexts(d.Combo(ArchItemDlg::IDC_TYPE)).size(), 3);
        // value(0) gives an empty string when the list is empty, so a missing category fails the
        // comparison instead of stopping the program.
        EXPECT_EQ(ArchiveComboTexts(d.Combo(ArchItemDlg::IDC_CATEGORY)).value(0), QStringLiteral("履历材料"));
        EXPECT_EQ(FromGbk(d.GetDlgItemText(ArchItemDlg::IDC_POSITION)), QStringLiteral("张伟档案\\任免材料\\"));
        EXPECT_EQ(d.GetDlgItemAs<Button>(ArchItemDlg::IDC_LABEL)->GetCheck(), BST_UNCHECKED);

        // The sample refuses an empty name.
        EXPECT_EQ(Confirm(d), (QList<QList<QByteArray>>{{" -1", " 31", " ''", " '2024-5-6'", " ''", " ''", " 0", " 9999",
                                                         " 1", " 1", " 1", " 1", " 1", " 0", employee, " ''", " 1",
                                                         " '2024-5-6'"}}));
        // The box appears although the request went out: the refusal comes from the server, and
        // the dialog does not check the name before sending.
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  名称不能为空!"));
        EXPECT_NE(d.GetResult(), IDOK);

        Type(d, ArchItemDlg::IDC_NAME, QStringLiteral("干部任免审批表"));
        Type(d, ArchItemDlg::IDC_CLASS, QStringLiteral("4"));
        Type(d, ArchItemDlg::IDC_VOLUME, QStringLiteral("2"));
        Type(d, ArchItemDlg::IDC_ORDER, QStringLiteral("3"));
        Type(d, ArchItemDlg::IDC_COPIES, QStringLiteral("2p"));
        Type(d, ArchItemDlg::IDC_PAGES, QStringLiteral("15"));
        Type(d, ArchItemDlg::IDC_KEEP, QStringLiteral("120"));
        Type(d, ArchItemDlg::IDC_NOTE, QStringLiteral("原件"));
        // One click turns the unchecked label on, which changes the fourteenth parameter from 0 to
        // 1.
        Click(d, ArchItemDlg::IDC_LABEL);
        // The three rows are all different, so their ids 4, 3 and 2 can be told apart in the
        // request.
        Choose(d.Combo(ArchItemDlg::IDC_SECRET), 3);
        Choose(d.Combo(ArchItemDlg::IDC_TYPE), 2);
        Choose(d.Combo(ArchItemDlg::IDC_CATEGORY), 1);
        // Category is sent before type although its list is loaded after: row 1 gives the 2 in the
        // twelfth place, row 2 of the type the 3 in the thirteenth. The 2 in the tenth place is
        // the number of copies, typed as "2p".
        EXPECT_EQ(Confirm(d), (QList<QList<QByteArray>>{{" -1", " 31", Gbk(" '干部任免审批表'"), " '2024-5-6'", " '4'",
                                                         " '2'", " 3", " 120", " 4", " 2", " 15", " 2", " 3", " 1",
                                                         employee, Gbk(" '原件'"), " 1", " '2024-5-6'"}}));
        EXPECT_EQ(d.GetResult(), IDOK);
    });
    EXPECT_EQ(result, IDOK);
}

TEST_F(ArchiveAddTest, DatesAreClampedAsSentAndShown) {
    // Refusing each add keeps the dialog open, so one dialog can send all the cases in turn.
    AnswerWith(ArchNewDlg::MSG_ADD, "-1");
    AnswerWith(ArchItemDlg::MSG_ADD, "-1");
    MessageBoxHook boxes;
    // The accepted range is 1900-1-1 to 2999-12-30, both included. The rows sit on each limit and
    // just outside it: 1899-12-31 23:59:59 is a second too early and moves up a day, while
    // 2999-12-31 is already too late and moves back one. The last row lies inside and passes
    // unchanged.
    const struct {
        QDateTime picked;
        const char* sent;
        const char* shown;
    } cases[] = {
        {QDateTime(QDate(1850, 6, 1), QTime(12, 0)), " '1900-1-1'", "1900-01-01"},
        {QDateTime(QDate(1899, 12, 31), QTime(23, 59, 59)), " '1900-1-1'", "1900-01-01"},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), " '1900-1-1'", "1900-01-01"},
        {QDateTime(QDate(2999, 12, 30), QTime(8, 0)), " '2999-12-30'", "2999-12-30"},
        {QDateTime(QDate(2999, 12, 31), QTime(0, 0)), " '2999-12-30'", "2999-12-30"},
        {QDateTime(QDate(4100, 7, 9), QTime(0, 0)), " '2999-12-30'", "2999-12-30"},
        {QDateTime(QDate(2010, 3, 5), QTime(9, 30)), " '2010-3-5'", "2010-03-05"},
    };
    RunArchive([&](ArchNewDlg& d) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.shown);
            SetDate(d, ArchNewDlg::IDC_DECLASSIFY, c.picked);
            SetDate(d, ArchNewDlg::IDC_CREATED, c.picked);
            // Both fields were given the same date, so one request checks the clamping of each.
            // The shown text is read after sending and must agree with what was sent.
            const QList<QList<QByteArray>> sent = Confirm(d);
            ASSERT_EQ(sent.size(), 1);
            // In the archive request index 4 is the declassification date and index 14 the
            // creation date; in the item request they are 3 and 17.
            EXPECT_EQ(sent[0].value(4), c.sent);
            EXPECT_EQ(sent[0].value(14), c.sent);
            EXPECT_EQ(ShownDate(d, ArchNewDlg::IDC_DECLASSIFY), QString::fromLatin1(c.shown));
            EXPECT_EQ(ShownDate(d, ArchNewDlg::IDC_CREATED), QString::fromLatin1(c.shown));
        }
    });
    RunItem([&](ArchItemDlg& d) {
        // One case for each limit is enough here: row 0 is 1850, too early, and row 5 is 4100, too
        // late. The indices depend on the order of the table, so a row inserted before them
        // changes what is tested.
        SetDate(d, ArchItemDlg::IDC_DECLASSIFY, cases[0].picked);
        SetDate(d, ArchItemDlg::IDC_CREATED, cases[5].picked);
        const QList<QList<QByteArray>> sent = Confirm(d);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].value(3), " '1900-1-1'");
        EXPECT_EQ(sent[0].value(17), " '2999-12-30'");
        EXPECT_EQ(ShownDate(d, ArchItemDlg::IDC_DECLASSIFY), QStringLiteral("1900-01-01"));
        EXPECT_EQ(ShownDate(d, ArchItemDlg::IDC_CREATED), QStringLiteral("2999-12-30"));
    });
}

TEST_F(ArchiveAddTest, EmptyListsEmptyTheirCombosAndSendMinusOne) {
    // The handlers must be in place before a dialog opens, since it asks for its lists at once.
    for (uint32_t code : {66584u, 66034u, 66039u, 66289u}) EmptyList(code);
    AnswerWith(ArchNewDlg::MSG_ADD, "-1");
    AnswerWith(ArchItemDlg::MSG_ADD, "-1");
    MessageBoxHook boxes;
    // Not const, because the lambdas capture it by reference and the second dialog needs a fresh
    // mark of its own, set just before it opens.
    int mark = Mark();
    RunArchive([&](ArchNewDlg& d) {
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{66584, 66034, 66039})) << "the chain runs to its end";
        for (int id : {ArchNewDlg::IDC_OWNER, ArchNewDlg::IDC_SECRET, ArchNewDlg::IDC_TYPE}) EXPECT_EQ(d.Combo(id).GetCount(), 0);
        const QList<QList<QByteArray>> sent = Confirm(d);
        ASSERT_EQ(sent.size(), 1);
        // Owner, secrecy and type at 2, 9 and 10: a combo without a selection sends -1 where a
        // chosen row would send its id.
        EXPECT_EQ(sent[0].value(2), " -1");
        EXPECT_EQ(sent[0].value(9), " -1");
        EXPECT_EQ(sent[0].value(10), " -1");
    });
    mark = Mark();
    RunItem([&](ArchItemDlg& d) {
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{66034, 66039, 66289}));
        const QList<QList<QByteArray>> sent = Confirm(d);
        ASSERT_EQ(sent.size(), 1);
        // Secrecy, category and type stand at 8, 11 and 12 in the item request.
        EXPECT_EQ(sent[0].value(8), " -1");
        EXPECT_EQ(sent[0].value(11), " -1");
        EXPECT_EQ(sent[0].value(12), " -1");
    });
}

TEST_F(ArchiveAddTest, AnswersAreShownWithoutTheFlagAndOnlyZeroOrMoreCloses) {
    // The sign of the status decides: 0 and 3 close the dialog, -1 keeps it. A reply without a row
    // counts as a failure and brings the dialog's own caption and text in place of the server's.
    const struct {
        const char* status;  // null: no row
        const char* caption;
        const char* text;
        bool closes;
    } cases[] = {
        {"-1", "提示", "  已处理.", false},
        {nullptr, "异常", "  未知错误.", false},
        {"0", "提示", "  已处理.", true},
        {"3", "提示", "  已处理.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        for (uint32_t code : {ArchNewDlg::MSG_ADD, ArchItemDlg::MSG_ADD}) AnswerWith(code, c.status);
        MessageBoxHook boxes;
        // `confirm` is handed in because Confirm needs the concrete dialog type for its ids, while
        // this check sees only the common base.
        const auto check = [&](Dialog& d, auto confirm) {
            const QList<QList<QByteArray>> sent = confirm();
            EXPECT_EQ(sent.size(), 1);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8(c.caption));
            EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(c.text));
            // Read after the box has been dismissed and before the opener returns: answering a
            // message must not clear the flag that the still running opener has set.
            EXPECT_TRUE(client.MainWnd().GetModalFlag());
            EXPECT_EQ(d.GetResult() == IDOK, c.closes);
            // Both dialogs share one hook per case, and the count of exactly one box must hold for
            // the second as well.
            boxes.Clear();
        };
        EXPECT_EQ(RunArchive([&](ArchNewDlg& d) {
                      Type(d, ArchNewDlg::IDC_TITLE, QStringLiteral("保留"));
                      check(d, [&] { return Confirm(d); });
                      if (!c.closes) EXPECT_EQ(FromGbk(d.GetDlgItemText(ArchNewDlg::IDC_TITLE)), QStringLiteral("保留"));
                  }) == IDOK,
                  c.closes);
        // The name stays empty, yet a status of 0 or 3 closes the dialog: the outcome follows the
        // answer alone.
        EXPECT_EQ(RunItem([&](ArchItemDlg& d) { check(d, [&] { return Confirm(d); }); }) == IDOK, c.closes);
    }
}

TEST_F(ArchiveAddTest, OkWaitsForItsAnswerAndOnlyOkSends) {
    MessageBoxHook boxes;
    std::optional<DevServer::Received> held;
    // The server takes the request and stays silent, which leaves the dialog waiting for as long
    // as the test needs. The reply is sent by hand later, using the client and request kept in
    // `held`.
    client.Server().SetHandler(ArchNewDlg::MSG_ADD, [](const ParsedRequest&) { return DevReply::NoReply(); });
    RunArchive([&](ArchNewDlg& d) {
        const int mark = Mark();
        // Read before the press, so that the wait below starts from this record and cannot
        // overlook a request that arrives quickly.
        const int first = client.Server().RecordCount();
        Click(d, ArchNewDlg::IDC_OK);
        held = client.Server().WaitForRequest(ArchNewDlg::MSG_ADD, 5000, first);
        ASSERT_TRUE(held);
        EXPECT_FALSE(OkEnabled(d, ArchNewDlg::IDC_OK));
        // A second press while the first is out goes nowhere; a later request shows it.
        Click(d, ArchNewDlg::IDC_OK);
        Click(d, ArchNewDlg::IDC_INFO_CARD);
        ASSERT_TRUE(client.Server().WaitForRequest(ArchNewDlg::MSG_INFO_CARD, 5000, first));
        // The card request was pressed after the second 确定, so once it has arrived a second add
        // would have arrived before it. This proves the absence without waiting for a time to run
        // out.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{ArchNewDlg::MSG_ADD, ArchNewDlg::MSG_INFO_CARD}));

        // The answer, refused, makes 确定 usable again.
        ResultSetBuilder refused(QStringList{"结果", "标题", "内容"});
        refused.AddRow({"-1", "提示", "  档案标题不能为空!"});
        ASSERT_TRUE(client.Server().SendReply(held->client, *held->request, DevReply::Of(refused)));
        ASSERT_TRUE(WaitIdle());
        EXPECT_TRUE(OkEnabled(d, ArchNewDlg::IDC_OK));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  档案标题不能为空!"));
        // Gives the add back its usual answer. With the silent handler removed, an add sent by the
        // keys below would be answered normally.
        client.Server().ClearHandler(ArchNewDlg::MSG_ADD);

        // Enter, in an edit or on 确定 itself, sends nothing and ends nothing.
        const int keys = Mark();
        QTest::keyClick(d.GetDlgItem(ArchNewDlg::IDC_TITLE)->GetWidget(), Qt::Key_Return);
        // The focus is moved first so that Return meets the button in the state in which a button
        // would normally react to it.
        d.GetDlgItem(ArchNewDlg::IDC_OK)->GetWidget()->setFocus();
        QTest::keyClick(d.GetDlgItem(ArchNewDlg::IDC_OK)->GetWidget(), Qt::Key_Return);
        EXPECT_FALSE(SentSince(keys));
        EXPECT_NE(d.GetResult(), IDOK);
        // Esc cancels.
        QTest::keyClick(d.GetDlgItem(ArchNewDlg::IDC_TITLE)->GetWidget(), Qt::Key_Escape);
        // The result is set by the key itself; the 取消 that Run presses afterwards comes too late
        // to account for it.
        EXPECT_EQ(d.GetResult(), IDCANCEL);
        EXPECT_FALSE(SentSince(keys));
    });
}

// 确定, disabled while its add is awaited, hands the keyboard focus to no other button: the
// dialog holds it, so Return neither cancels nor sends and typing lands in no field. Once the
// refusal is answered the focus is back on 确定, where the clerk left it, and the typed 类号 stays.
TEST_F(ArchiveAddTest, WhileOkWaitsTheFocusGoesToNoOtherButtonAndThenBackToOk) {
    MessageBoxHook boxes;
    client.Server().SetHandler(ArchNewDlg::MSG_ADD, [](const ParsedRequest&) { return DevReply::NoReply(); });
    RunArchive([&](ArchNewDlg& d) {
        Type(d, ArchNewDlg::IDC_CLASS, "A12");
        Wnd* ok = d.GetDlgItem(ArchNewDlg::IDC_OK);
        // Puts the focus on the button explicitly, so that there is a known place for it to return
        // to after the answer.
        ok->SetFocus();
        const int first = client.Server().RecordCount();
        Click(d, ArchNewDlg::IDC_OK);
        const std::optional<DevServer::Received> held = client.Server().WaitForRequest(ArchNewDlg::MSG_ADD, 5000, first);
        ASSERT_TRUE(held);
        ASSERT_FALSE(OkEnabled(d, ArchNewDlg::IDC_OK));
        // The dialog itself must hold the focus. On failure the message names the control that got
        // it, or 0 when nothing has it.
        EXPECT_EQ(Wnd::GetFocus(), &d) << "the focus went to control " << (Wnd::GetFocus() ? Wnd::GetFocus()->GetDlgCtrlID() : 0);
        const int keys = Mark();
        // Keys are sent to the window and not to a widget, so Qt delivers them to whatever holds
        // the focus. Sent to a chosen widget they would arrive there regardless and prove nothing
        // about where the focus went.
        QWindow* window = d.GetWidget()->windowHandle();
        QTest::keyClick(window, Qt::Key_Return);
        // Space presses a focused button in Qt, so it would reveal a focus that had slipped to 取消
        // even if Return did not.
        QTest::keyClick(window, Qt::Key_Space);
        EXPECT_TRUE(d.IsWindowVisible());
        EXPECT_NE(d.GetResult(), IDOK);

        ResultSetBuilder refused(QStringList{"结果", "标题", "内容"});
        refused.AddRow({"-1", "提示", "  档案标题不能为空!"});
        ASSERT_TRUE(client.Server().SendReply(held->client, *held->request, DevReply::Of(refused)));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  档案标题不能为空!"));
        EXPECT_TRUE(OkEnabled(d, ArchNewDlg::IDC_OK));
        EXPECT_EQ(Wnd::GetFocus(), ok);
        QTest::keyClick(window, Qt::Key_Return);
        // The mark dates from after the held add, so this covers both the keys pressed during the
        // wait and the Return pressed with the focus back on 确定.
        EXPECT_FALSE(SentSince(keys));
        EXPECT_TRUE(d.IsWindowVisible());
        EXPECT_EQ(d.GetDlgItemText(ArchNewDlg::IDC_CLASS), QByteArray("A12"));
        client.Server().ClearHandler(ArchNewDlg::MSG_ADD);
    });
}

TEST_F(ArchiveAddTest, ASendThatFailsMakesOkUsableAgain) {
    MessageBoxHook boxes;
    RunItem([&](ArchItemDlg& d) {
        client.Server().Stop();
        // The client has to notice the lost connection first; otherwise the press could still find
        // it connected and take another path.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !client.app().Net().IsConnected(); }, 5000));
        // Queued before the press, because the box asks its question while the press is being
        // handled.
        boxes.PushAnswer(IDYES);  // wait for the network; the reconnection fails
        Click(d, ArchItemDlg::IDC_OK);
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("网络中断"));
        // No answer can arrive for an add that was not sent, so the button has to be enabled again
        // by the failure itself.
        EXPECT_TRUE(OkEnabled(d, ArchItemDlg::IDC_OK));
    });
}

TEST_F(ArchiveAddTest, TheInformationCardOpensForTheOwnerChosenWhenItsAnswerComes) {
    RunArchive([&](ArchNewDlg& d) {
        Choose(d.Combo(ArchNewDlg::IDC_OWNER), 1);
        int mark = Mark();
        Click(d, ArchNewDlg::IDC_INFO_CARD);
        ASSERT_TRUE(WaitIdle());
        const QList<ParsedRequest> sent = RequestsSince(mark, ArchNewDlg::MSG_INFO_CARD);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].form, ParsedRequest::Form::Simple);
        EXPECT_EQ(sent[0].kind, 1u);
        EXPECT_EQ(sent[0].handle, uint32_t(d.GetSafeHwnd()));
        // `opened` is the fixture's list of opened addresses, not the counter of the same name in
        // Run. Row 1 of the owners has the id 2, hence p1=2.
        EXPECT_EQ(opened, (QStringList{kArchiveAddCard + "?p1=2"}));

        // The owner chosen while the answer is on its way counts.
        client.Server().SetHandler(ArchNewDlg::MSG_INFO_CARD, [](const ParsedRequest&) { return DevReply::NoReply(); });
        const int first = client.Server().RecordCount();
        Click(d, ArchNewDlg::IDC_INFO_CARD);
        const auto held = client.Server().WaitForRequest(ArchNewDlg::MSG_INFO_CARD, 5000, first);
        ASSERT_TRUE(held);
        // The click was made with row 1 chosen. Changing to row 0 before the reply must yield
        // p1=1, which shows that the owner is read when the answer arrives and not when the button
        // is pressed.
        Choose(d.Combo(ArchNewDlg::IDC_OWNER), 0);
        ResultSetBuilder address(QStringList{"地址"});
        address.AddRow({kArchiveAddCard});
        ASSERT_TRUE(client.Server().SendReply(held->client, *held->request, DevReply::Of(address)));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(opened.value(1), kArchiveAddCard + "?p1=1");

        // An answer without a row opens nothing.
        client.Server().SetHandler(ArchNewDlg::MSG_INFO_CARD, [](const ParsedRequest&) {
            return DevReply::Of(ResultSetBuilder(QStringList{"地址"}));
        });
        Click(d, ArchNewDlg::IDC_INFO_CARD);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(opened.size(), 2);
        // The next dialog needs the usual address again; otherwise nothing would open there for
        // the wrong reason, the empty answer instead of the empty owner list.
        client.Server().ClearHandler(ArchNewDlg::MSG_INFO_CARD);
    });
    // No owner to choose: nothing opens.
    EmptyList(66584);
    RunArchive([&](ArchNewDlg& d) {
        Click(d, ArchNewDlg::IDC_INFO_CARD);
        ASSERT_TRUE(WaitIdle());
    });
    // Still the two addresses from the first dialog.
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(ArchiveAddTest, WithoutItsCloseStripADialogEndsCancelledAndAsksNothing) {
    // The strip is missing only while this object lives, so it has to outlast both openings.
    SkinLibrary::ScopedMissing missing({"IDB_BTN_DLG_SIMPLE"});
    const int mark = Mark();
    // Opened directly, without Run: the opener must come back by itself, and Run would expect a
    // live dialog to work on.
    EXPECT_EQ(ArchNewDlg::Open(owner, 4, Gbk("档案室\\")), IDCANCEL);
    EXPECT_EQ(ArchItemDlg::Open(owner, 31, Gbk("张伟档案\\")), IDCANCEL);
    EXPECT_FALSE(SentSince(mark));
    // The flag must be clear although the dialogs ended before they could be used; left set, it
    // would outlive the opener.
    EXPECT_FALSE(client.MainWnd().GetModalFlag());
}

TEST_F(ArchiveAddTest, ADoubleClickOnOkAddsOnce) {
    // The second click comes while the answer's message shows, the server answering at once.
    for (const char* status : {"1", "-1"}) {
        SCOPED_TRACE(status);
        const bool accepted = QByteArray(status) == "1";
        const char* text = accepted ? "  新增成功!" : "  档案标题不能为空!";
        for (uint32_t code : {ArchNewDlg::MSG_ADD, ArchItemDlg::MSG_ADD}) AnswerWith(code, status, text);
        // `typed` is a null pointer used only to tell the lambda which dialog type to look for;
        // nothing is read through it. The code and button id come separately, since each dialog
        // has its own.
        const auto doublePress = [&](auto* typed, const std::function<int()>& open, uint32_t code, int okId,
                                     SecondPress when) {
            SCOPED_TRACE(int(when));
            using D = std::remove_pointer_t<decltype(typed)>;
            DoublePressOutcome outcome;
            int mark = 0;
            // Run is not used here, as its hook would press the button before the dialog's own
            // loop is running. This hook only queues the presses and returns.
            Dialog::ScopedOpenHook hook([&](Dialog& d) {
                if (!dynamic_cast<D*>(&d)) return;
                // Pressed from the dialog's own loop, once its chain is answered.
                const HWND h = d.GetSafeHwnd();
                // The handle is copied and looked up again on delivery, so a dialog that has gone
                // by then is skipped instead of being reached through an old pointer.
                QMetaObject::invokeMethod(
                    qApp,
                    [&, h] {
                        auto* dialog = dynamic_cast<D*>(Wnd::FromHandle(h));
                        if (!dialog) return;
                        EXPECT_TRUE(WaitIdle());
                        // Set after the chain has been answered, so that only what the two presses
                        // cause is counted.
                        mark = Mark();
                        outcome = DoublePress(*dialog, okId, when);
                        // A refused dialog stays open and would keep open() from returning; an
                        // accepted one has ended with IDOK, which must not be overwritten.
                        if (dialog->GetResult() != IDOK) dialog->EndDialog(IDCANCEL);
                    },
                    Qt::QueuedConnection);
            });
            const int result = open();
            // Guards the counts below: if the second press had not taken place, a single request
            // would prove nothing.
            EXPECT_TRUE(outcome.secondPressed);
            EXPECT_EQ(RequestsSince(mark, code).size(), 1);
            // Comparing the whole list also rules out a second message, not just a wrong text.
            EXPECT_EQ(outcome.boxes, QStringList{QString::fromUtf8(text)});
            EXPECT_EQ(result == IDOK, accepted);
            if (when == SecondPress::kOnBlockedWindow) EXPECT_TRUE(outcome.returnEndedBox);
        };
        // Clicked in the answer's box; the dialog clicked in it, then Return; and, where the
        // refused dialog stays, pressed again once idle.
        std::vector<SecondPress> whens{SecondPress::kDuringAnswerBox, SecondPress::kOnBlockedWindow};
        // After an accepted add the dialog has closed, so there is no button left to press once
        // idle.
        if (!accepted) whens.push_back(SecondPress::kAfterIdle);
        for (SecondPress when : whens) {
            doublePress(static_cast<ArchNewDlg*>(nullptr),
                        [this] { return ArchNewDlg::Open(owner, 4, Gbk("档案室\\一号库房\\人事档案柜\\")); },
                        ArchNewDlg::MSG_ADD, ArchNewDlg::IDC_OK, when);
            doublePress(static_cast<ArchItemDlg*>(nullptr),
                        [this] { return ArchItemDlg::Open(owner, 31, Gbk("张伟档案\\任免材料\\")); },
                        ArchItemDlg::MSG_ADD, ArchItemDlg::IDC_OK, when);
        }
    }
}
