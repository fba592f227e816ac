// The salary standard with its adjustments, the assessment register, the history openers'
// settings, the month's salary edit and the salary runs over the selected rows.
#include "HrActionsFixture.h"
#include "HrGridUtil.h"
#include "RSDA_AssessReg.h"
#include "RSDA_RelatedList.h"
#include "RSDA_SalaryAdjust.h"
#include "RSDA_SalaryStd.h"
#include "SqlLiteral.h"

#include <functional>

using namespace hr_test;

namespace {

// Runs the salary and assessment dialogs from the roster's context menu, or directly where a test
// needs its own setup, and compares the requests they send with the expected parameters. InDialog
// opens one dialog by menu command and hands it to the test from an open hook, passing other
// dialogs to a second callback. EntryParams builds the ten parameters shared by the adjustment and
// assessment requests. The salary runs open no list dialog: they go from a confirmation through a
// date dialog to one request per selected row. Tests take a mark before an action and look at what
// was sent after it.
class SalaryAssessTest : public HrActionsTest {
protected:
    // Runs `command` on row 0 (张伟, 301); `work` answers the dialog of type T once it loaded,
    // and it is closed with its close button afterwards. Other dialogs go to `others`.
    template <class T>
    int InDialog(UINT command, const std::function<void(T&)>& work, const Dialog::OpenHook& others = {}) {
        Select({0});
        // Counts dialogs of type T and is the return value, so 0 tells a test that the command
        // opened none.
        int opened = 0;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto* dlg = dynamic_cast<T*>(&d);
            if (!dlg) {
                // A command may ask something first, such as a date, before T opens. Without
                // `others` such a dialog gets no answer from here.
                if (others) others(d);
                return;
            }
            ++opened;
            EXPECT_TRUE(WaitIdle());
            work(*dlg);
            EXPECT_TRUE(WaitIdle());
            // `work` may have closed the dialog itself, so the close button, control 1003, is
            // clicked only while the window is still visible.
            if (dlg->IsWindowVisible()) Click(*dlg, 1003);
        });
        menus.PushAnswer(command);
        ClickRow(roster->List(), 0, Qt::NoModifier, Qt::RightButton);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot be used in a function that returns int.
        EXPECT_TRUE(WaitIdle());
        return opened;
    }

    const QByteArray employee = QByteArray::number(testutil::kEmployee);
};

// The fourth parameter is a constant "1" and the employee is always the ninth. The last one is the
// mode: 1 lists, 2 adds and 3 deletes. Texts and times must be passed with their SQL quotes
// already on, while ids and quantities are bare.
QList<QByteArray> EntryParams(const QByteArray& record, const QByteArray& owner, const QByteArray& third,
                              const QByteArray& note, const QByteArray& rule, const QByteArray& quantity,
                              const QByteArray& time, const QByteArray& mode) {
    return {record, owner, third, "1", note, rule, quantity, time, QByteArray::number(testutil::kEmployee), mode};
}

}  // namespace

TEST_F(SalaryAssessTest, AmountsAreSavedRoundedFromTheTypedText) {
    int mark = Mark();
    const int opened = InDialog<RSDA_SalaryStd>(SL::ID_ADJUST, [&](RSDA_SalaryStd& dlg) {
        EXPECT_EQ(FromGbk(dlg.m_title), QStringLiteral("薪酬管理->本月薪酬调整"));
        EXPECT_TRUE(client.MainWnd().GetModalFlag());
        const QList<ParsedRequest> load = RequestsSince(mark, RSDA_SalaryStd::MSG_LIST);
        ASSERT_EQ(load.size(), 1);
        EXPECT_EQ(load[0].kind, 2u);
        // List and save share this layout. Listing sends -1 for the item, 0.00 for the amount and
        // mode 1; the save below sends the row's id 2, the typed amount and mode 2.
        EXPECT_EQ(load[0].params, (QList<QByteArray>{"301", "-1", "''", "0.00", employee, "1"}));
        ASSERT_EQ(dlg.List().GetItemCount(), 3);
        for (int c = 0; c < 6; ++c) EXPECT_EQ(dlg.List().m_locked[size_t(c)], 1) << c;
        EXPECT_EQ(dlg.List().m_locked[6], 0);
        // Text that is no number counts as 0.00, and 1.005 rounds up to 1.01, which needs the
        // decimal text because the nearest double lies just below it. The minus sign is kept: -5
        // is sent as -5.00 and left for the server to judge.
        const struct {
            const char* typed;
            const char* sent;
        } cases[] = {{"1200.456", "1200.46"}, {"abc", "0.00"}, {"1.005", "1.01"}, {"-5", "-5.00"}};
        MessageBoxHook boxes;
        for (const auto& c : cases) {
            // The answer reloads the list: hold the reload back to see the cell as written.
            const int step = Mark();
            EditGridCell(dlg.List(), 1, 7, QString::fromUtf8(c.typed));
            // Checked before waiting, while the reload's answer is still to come: the cell already
            // shows the rounded amount that is sent.
            EXPECT_EQ(dlg.List().GetItemText(1, 7), QByteArray(c.sent));
            ASSERT_TRUE(WaitIdle());
            const QList<ParsedRequest> save = RequestsSince(step, RSDA_SalaryStd::MSG_SAVE);
            ASSERT_EQ(save.size(), 1) << c.typed;
            EXPECT_EQ(save[0].params, (QList<QByteArray>{"301", "2", "''", c.sent, employee, "2"}));
            // The list is loaded again after a refused amount too, so the refused value does not
            // stay on show.
            EXPECT_EQ(CodesSince(step).last(), RSDA_SalaryStd::MSG_LIST);
        }
        // Only the negative amount was refused, with the server's words.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  金额不能为负数!"));
        EXPECT_TRUE(client.MainWnd().GetModalFlag()) << "messages leave the flag";
        // Enter and Esc do not close it.
        QTest::keyClick(dlg.GetWidget(), Qt::Key_Escape);
        EXPECT_TRUE(dlg.IsWindowVisible());
    });
    EXPECT_EQ(opened, 1);
    // The flag held while the dialog was open is released once it has closed.
    EXPECT_FALSE(client.MainWnd().GetModalFlag());
}

TEST_F(SalaryAssessTest, EditDetailsOpensTheAdjustmentsAndReloadsWhenTheyClose) {
    Clock::Fixed now(QDateTime(QDate(2024, 6, 7), QTime(15, 30, 0)));
    // Set before the dialog opens, so its first load already has the total row with id 0 and one
    // real item with id 2.
    client.Server().SetHandler(RSDA_SalaryStd::MSG_LIST, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"id", "序号", "项目", "类别", "单位", "说明", "标准金额"})
                                .AddRow({"0", "", "合计", "", "", "", "4900.00"})
                                .AddRow({"2", "2", "绩效工资", "浮动", "元", "", "1500.00"}));
    });
    int adjustments = 0;
    InDialog<RSDA_SalaryStd>(SL::ID_ADJUST, [&](RSDA_SalaryStd& dlg) {
        PopupMenuHook menu;
        // Below the rows and on the row without an id: no menu.
        ClickBelowRows(dlg.List(), Qt::RightButton);
        ClickRow(dlg.List(), 0, Qt::NoModifier, Qt::RightButton);
        EXPECT_EQ(menu.Count(), 0);
        // On 绩效工资: 编辑明细 opens its adjustments with kind 3; closing them reloads.
        Dialog::ScopedOpenHook adjust([&](Dialog& d) {
            // The cast to a reference throws if a dialog of another type opens here, so a wrong
            // dialog cannot go unnoticed.
            auto& a = dynamic_cast<RSDA_SalaryAdjust&>(d);
            ++adjustments;
            ASSERT_TRUE(WaitIdle());
            // The item id comes from the clicked row and the staff id from the roster row for
            // which the standard was opened.
            EXPECT_EQ(a.ItemId(), 2);
            EXPECT_EQ(a.StaffId(), 301);
            EXPECT_EQ(a.m_kind, 3);
            Click(a, 1003);
        });
        // The earlier right clicks had to open no menu, so the answer is queued only now and
        // belongs to the click on row 1.
        menu.PushAnswer(RSDA_SalaryStd::ID_EDIT_DETAILS);
        const int mark = Mark();
        // Returns after the adjustments have been opened and closed, so the requests since the
        // mark include their list and the standard's reload.
        ClickRow(dlg.List(), 1, Qt::NoModifier, Qt::RightButton);
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(menu.Count(), 1);
        EXPECT_EQ(menu.Last().menuId, 324);
        ASSERT_EQ(menu.Last().entries.size(), 1u);
        EXPECT_EQ(menu.Last().entries[0].text, QStringLiteral("编辑明细"));
        const QList<ParsedRequest> list = RequestsSince(mark, 66544);
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].kind, 3u);
        // Listing has no entry, rule or quantity to name, so it sends -1, -1 and 0. The third
        // parameter is the item, 2, and the last is mode 1.
        EXPECT_EQ(list[0].params, EntryParams("-1", "301", "2", "''", "-1", "0", "'2000-1-1'", "1"));
        EXPECT_EQ(CodesSince(mark).last(), RSDA_SalaryStd::MSG_LIST);
    });
    EXPECT_EQ(adjustments, 1);
}

TEST_F(SalaryAssessTest, AddingAnAdjustmentAsksFourThingsInTurn) {
    Clock::Fixed now(QDateTime(QDate(2024, 6, 7), QTime(15, 30, 0)));
    // The adjustments of item 1 of 301, opened as the standard opens them.
    RSDA_SalaryAdjust dlg;
    // ItemId() and StaffId() give access to the values themselves, so the caller sets them before
    // DoModal. The same object is then run several times below and keeps them.
    dlg.ItemId() = 1;
    dlg.StaffId() = 301;
    // "2x" is read as its leading number 2, and an empty quantity as 0, which is still sent. A
    // null cancels the quantity dialog and must end the add there.
    const struct {
        const char* quantity;  // null: the quantity dialog cancelled
        const char* sentQuantity;
    } cases[] = {{"2x", "2"}, {"", "0"}, {nullptr, nullptr}};
    MessageBoxHook boxes;
    for (const auto& c : cases) {
        QStringList asked;
        int mark = 0;
        // One hook plays the user for the whole chain. The click on the add button opens the other
        // dialogs while it is still running, so the hook is entered again for each and tells them
        // apart by type.
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            if (auto* a = dynamic_cast<RSDA_SalaryAdjust*>(&d)) {
                ASSERT_TRUE(WaitIdle());
                // Taken after the first load, so what follows the mark belongs to the add.
                mark = Mark();
                Click(*a, RSDA_RuleRegister::IDC_ADD);
                ASSERT_TRUE(WaitIdle());
                Click(*a, 1003);
            } else if (auto* m = dynamic_cast<Dlg_MultiChoose*>(&d)) {
                // Records the title, the label, the request code that supplies the choices and the
                // kind, so that one string fixes how the dialog was set up.
                asked << FromGbk(m->m_title) + "|" + FromGbk(m->m_labels.value(0)) + "|" + m->m_codes.value(0) + "|" +
                             QString::number(m->m_kind);
                ASSERT_TRUE(WaitIdle());
                // Picks the second choice, whose id is 2; that id comes back as the rule in the
                // expected parameters below.
                m->Combo(0)->SetCurSel(1);
                Click(*m, IDOK);
            } else if (auto* in = dynamic_cast<Dlg_Input*>(&d)) {
                // The preset text is read before anything is typed, so the recorded string shows
                // the default: 1 for the quantity and nothing for the note.
                asked << FromGbk(in->m_prompt) + "|" + FromGbk(in->GetDlgItemText(1001));
                if (in->m_prompt == Gbk("请输入数量：") && !c.quantity) {
                    Click(*in, IDCANCEL);
                    return;
                }
                // Quantity and note use the same dialog class, so the prompt decides which answer
                // is typed.
                in->SetDlgItemText(1001, in->m_prompt == Gbk("请输入数量：") ? Gbk(c.quantity) : Gbk("加班两次"));
                Click(*in, IDOK);
            } else if (auto* date = dynamic_cast<Dlg_Date*>(&d)) {
                asked << FromGbk(date->m_title) + "|" + date->GetDlgItemAs<DateTimeCtrl>(1013)->GetTime().toString("yyyy-M-d");
                Click(*date, IDOK);
            }
        });
        // The dialog is run directly here and not by the standard's menu, so the test holds the
        // modal flag itself for as long as it runs.
        ModalFlagHold held;
        dlg.DoModal();
        if (!c.quantity) {
            // Two questions were asked, the rule and the quantity. The cancel stops the chain
            // before the date and the note, and no add is sent.
            EXPECT_EQ(asked.size(), 2);
            EXPECT_TRUE(RequestsSince(mark, 66554).isEmpty());
            continue;
        }
        // The order matters as much as the wording: rule, quantity, time, note. The date offered
        // is that of the fixed clock.
        EXPECT_EQ(asked, (QStringList{"请选择薪酬调整细则：|调整细则：|66574|4", "请输入数量：|1", "请输入发生时间：|2024-6-7",
                                      "请输入备注：|"}));
        const QList<ParsedRequest> add = RequestsSince(mark, 66554);
        ASSERT_EQ(add.size(), 1);
        EXPECT_EQ(add[0].kind, 3u);
        // The chosen day is sent with a time of day, 15:30:0 from the fixed clock, although the
        // question shows a date alone. The note goes out quoted in GBK.
        EXPECT_EQ(add[0].params, EntryParams("-1", "301", "1", Gbk("'加班两次'"), "2", c.sentQuantity,
                                             "'2024-6-7 15:30:0'", "2"));
        EXPECT_EQ(CodesSince(mark).last(), 66544u) << "reloaded";
    }
    // The sample refuses a quantity of 0.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  数量不能为0!"));

    // No rules offered: the add ends without a request.
    client.Server().SetHandler(66574, [](const ParsedRequest&) {
        // A table with titles but no rows: the rule dialog still opens, with nothing to choose
        // from.
        return DevReply::Of(ResultSetBuilder(QStringList{"id", "名称"}));
    });
    int mark = 0;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        if (auto* a = dynamic_cast<RSDA_SalaryAdjust*>(&d)) {
            ASSERT_TRUE(WaitIdle());
            mark = Mark();
            Click(*a, RSDA_RuleRegister::IDC_ADD);
            ASSERT_TRUE(WaitIdle());
            // Delete the selected entry at once.
            ClickRow(a->List(), 0);
            // Follows the add in the same session, so the one mark covers both: no add request,
            // then exactly one delete.
            Click(*a, RSDA_RuleRegister::IDC_DELETE);
            ASSERT_TRUE(WaitIdle());
            QTest::keyClick(a->GetWidget(), Qt::Key_Escape);
        } else if (auto* m = dynamic_cast<Dlg_MultiChoose*>(&d)) {
            ASSERT_TRUE(WaitIdle());
            // Confirms the empty choice. No valid rule results, so the add must end here without
            // asking for a quantity.
            Click(*m, IDOK);
        } else {
            // A dialog reaching this branch is a failure. It is ended as well, since an unanswered
            // modal dialog would keep DoModal from returning.
            ADD_FAILURE() << "no further dialog";
            d.EndDialog(IDCANCEL);
        }
    });
    ModalFlagHold held;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL) << "Esc ends the twins";
    EXPECT_TRUE(RequestsSince(mark, 66554).isEmpty());
    const QList<ParsedRequest> removed = RequestsSince(mark, 66564);
    ASSERT_EQ(removed.size(), 1);
    // A delete names the entry by its id 1 and sends empty values for the rest. Its time is ''
    // where listing sends a date, and its mode is 3.
    EXPECT_EQ(removed[0].params, EntryParams("1", "301", "1", "''", "-1", "0", "''", "3"));
}

TEST_F(SalaryAssessTest, AssessmentsOfThePersonAndNoneWithoutADepartmentColumn) {
    int mark = Mark();
    const int opened = InDialog<RSDA_AssessReg>(SL::ID_ASSESS_PERSON, [&](RSDA_AssessReg& dlg) {
        EXPECT_EQ(FromGbk(dlg.m_title), QStringLiteral("当月个人考核登记"));
        EXPECT_EQ(dlg.GetDlgItem(RSDA_RuleRegister::IDC_SUBJECT)->GetWindowTextW(), QStringLiteral("考核个人： 张伟"));
        EXPECT_EQ(dlg.GetDlgItem(RSDA_RuleRegister::IDC_ADD)->GetWindowTextW(), QStringLiteral("新增"));
        const QList<ParsedRequest> list = RequestsSince(mark, 66844);
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].kind, 2u);
        // The same ten parameters as the adjustments use, but with 1 in third place for a person
        // and 1999-1-1 as the date.
        EXPECT_EQ(list[0].params, EntryParams("-1", "301", "1", "''", "-1", "0", "'1999-1-1'", "1"));
        EXPECT_EQ(dlg.List().GetItemCount(), 1);
    });
    EXPECT_EQ(opened, 1);
    // The sample roster has no "部门" column: 考核所在部门 opens nothing and sends nothing.
    mark = Mark();
    // InDialog returns 0 as no dialog of this type appeared; had one opened, the hook would have
    // closed it and the count would be 1.
    EXPECT_EQ(InDialog<RSDA_AssessReg>(SL::ID_ASSESS_DEPT, [](RSDA_AssessReg&) {}), 0);
    EXPECT_TRUE(RequestsSince(mark, 66844).isEmpty());

    // A subject flag of 5 is sent as 1.
    RSDA_AssessReg reg;
    // This dialog is not shown. The test sets its fields and compares the request block it builds
    // byte for byte with one put together by hand, header included.
    reg.OwnerId() = 7;
    reg.SetSubjectFlag(5);
    RequestBlock expected(2, reg.GetSafeHwnd(), 66844);
    // The third parameter is the subject flag, expected as 1 although 5 was set.
    for (const QByteArray& p : EntryParams("-1", "7", "1", "''", "-1", "0", "''", "1")) expected.AddParam(p);
    EXPECT_EQ(reg.EntryBlock(66844, -1, {}, -1, 0, "''", 1).Bytes(), expected.Bytes());
}

TEST_F(SalaryAssessTest, EveryHistoryOpenerSetsItsListUp) {
    const struct {
        // One row per menu command. The codes stand in the order load, add, remove, save, and the
        // load code is not always the lowest: 职称履历 loads with 63344 and adds with 63304.
        UINT command;
        const char* title;
        const char* kindText;
        RSDA_RelatedList::Codes codes;
        QList<int> editable;
        // 0 marks a column that is not saved, 1 a date, 2 a text, 3 an integer, 4 an amount with
        // two decimals and 5 a decimal with six. A column can have a type without being editable:
        // columns 6 to 8 of 合同履历 are saved with the row but filled by an upload.
        QList<int> types;  // columns 0..11
    } cases[] = {
        {SL::ID_PARTY, "政治履历->编辑", "", {63184, 63194, 63204, 63214}, {2, 3, 4, 5, 6, 7, 8, 9},
         {0, 0, 1, 1, 2, 2, 2, 1, 2, 2, 0, 0}},
        {SL::ID_WORK_HISTORY, "工作管理->工作履历", "工作履历", {63224, 63234, 63244, 63254}, {2, 3, 4, 5},
         {0, 0, 1, 1, 2, 2, 0, 0, 0, 0, 0, 0}},
        {SL::ID_POSITIONS, "职务管理->职务履历", "职务履历", {63144, 63154, 63164, 63174}, {2, 3, 4, 5, 6, 7},
         {0, 0, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0}},
        {SL::ID_TITLES, "职称管理->职称履历", "职称履历", {63344, 63304, 63314, 63324}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {0, 0, 1, 1, 2, 2, 2, 2, 2, 1, 2, 2}},
        {SL::ID_EDUCATION, "学历管理->教育背景", "教育背景", {63404, 63374, 63384, 63394}, {2, 3, 4, 5, 6, 7, 8, 9, 10},
         {0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 0}},
        {SL::ID_AWARDS, "奖惩管理->奖惩履历", "奖惩履历", {63464, 63434, 63444, 63454}, {2, 3, 4, 5, 6, 7},
         {0, 0, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0}},
        {SL::ID_TRAINING, "培训管理->培训履历", "培训履历", {63474, 63484, 63494, 63504}, {2, 3, 4, 5},
         {0, 0, 1, 1, 2, 2, 0, 0, 0, 0, 0, 0}},
        {SL::ID_RETIREMENT, "离退管理->离退履历", "离退履历", {63514, 63524, 63534, 63544}, {2, 3, 4, 5},
         {0, 0, 1, 1, 2, 2, 0, 0, 0, 0, 0, 0}},
        {SL::ID_FAMILY, "家庭成员->编辑", "家庭成员", {63564, 63574, 63584, 63594}, {1, 2, 3},
         {0, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
        {SL::ID_CONTRACT, "合同管理->合同履历", "合同履历", {63624, 63634, 63644, 63654}, {2, 3, 4, 5},
         {0, 0, 1, 1, 2, 2, 2, 3, 2, 0, 0, 0}},
        {SL::ID_INSURANCE, "劳动保障->编辑", "劳动保障", {63864, 63874, 63884, 63894}, {2, 3, 4, 5, 6, 7, 8},
         {0, 0, 1, 1, 2, 4, 5, 4, 2, 0, 0, 0}},
        {SL::ID_SALARY_STD_HISTORY, "薪酬管理->薪酬编辑", "薪酬编辑", {64124, 64134, 64144, 64154}, {2, 3, 4, 5},
         {0, 0, 2, 4, 2, 2, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // A new mark for each command, because 301's lists follow one another in the same client
        // and each must show exactly one load.
        const int mark = Mark();
        const int opened = InDialog<RSDA_RelatedList>(c.command, [&](RSDA_RelatedList& dlg) {
            EXPECT_EQ(FromGbk(dlg.m_title), QString::fromUtf8(c.title));
            EXPECT_EQ(dlg.m_ownerId, 301);
            EXPECT_EQ(dlg.m_kind, 2);
            EXPECT_EQ(dlg.m_codes.load, c.codes.load);
            EXPECT_EQ(dlg.m_codes.add, c.codes.add);
            EXPECT_EQ(dlg.m_codes.remove, c.codes.remove);
            EXPECT_EQ(dlg.m_codes.save, c.codes.save);
            QList<int> editable, types;
            for (int col = 0; col < RSDA_RelatedList::kColumns; ++col) {
                if (dlg.m_editable[size_t(col)]) editable << col;
                // The table describes the first 12 columns; any further column up to kColumns must
                // have type 0, so that it adds nothing to a save.
                if (col < 12) types << dlg.m_columnType[size_t(col)];
                else EXPECT_EQ(dlg.m_columnType[size_t(col)], 0);
            }
            EXPECT_EQ(editable, c.editable) << c.title;
            EXPECT_EQ(types, c.types) << c.title;
            // The contract history is the one list here with file buttons. Its column numbers say
            // where an upload puts the file's name, the ticket's number and the name on the
            // server.
            const bool files = c.command == SL::ID_CONTRACT;
            EXPECT_EQ(dlg.m_showUpload != 0, files);
            EXPECT_EQ(dlg.m_showDownload != 0, files);
            if (files) {
                EXPECT_EQ(dlg.m_uploadCode, 63664u);
                EXPECT_EQ(dlg.m_downloadCode, 63674u);
                EXPECT_EQ(dlg.m_fileNameColumn, 6);
                EXPECT_EQ(dlg.m_ticketValueColumn, 7);
                EXPECT_EQ(dlg.m_serverNameColumn, 8);
            }
            const QList<ParsedRequest> load = RequestsSince(mark, c.codes.load);
            ASSERT_EQ(load.size(), 1) << c.title;
            // An empty kind text, as for 政治履历, is still sent as the literal ''.
            EXPECT_EQ(load[0].params, (QList<QByteArray>{"301", SqlQuote(Gbk(c.kindText))}));
        });
        EXPECT_EQ(opened, 1) << c.title;
    }
}

TEST_F(SalaryAssessTest, TheMonthsSalaryEditCarriesTheChosenDayAsItsKind) {
    Clock::Fixed now(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    QByteArray title;
    QDateTime preset;
    // Taken before the command, so it precedes the date dialog as well as the list's load.
    const int mark = Mark();
    const int opened = InDialog<RSDA_RelatedList>(
        SL::ID_SALARY_EDIT,
        [&](RSDA_RelatedList& dlg) {
            EXPECT_EQ(FromGbk(dlg.m_title), QStringLiteral("薪酬管理->薪酬编辑"));
            EXPECT_EQ(dlg.m_codes.load, 66914u);
            EXPECT_EQ(dlg.m_codes.add, 66884u);
            // The kind text of this list is the chosen day itself, 2024-3-17, and not the first of
            // its month, which is what the salary runs send.
            EXPECT_EQ(RequestsSince(mark, 66914).value(0).params, (QList<QByteArray>{"301", "'2024-3-17 0:0:0'"}));
            QList<int> editable;
            for (int col = 0; col < 12; ++col) {
                if (dlg.m_editable[size_t(col)]) editable << col;
            }
            // Column 2 is locked here, while the salary standard's history, 薪酬编辑 in the table
            // above, lets it be edited.
            EXPECT_EQ(editable, (QList<int>{3, 4, 5}));
            EXPECT_EQ(dlg.m_columnType[3], 2);
            EXPECT_EQ(dlg.m_columnType[4], 4);
            // The date dialog comes before the list and is of another type, so InDialog passes it
            // to this last argument, which picks the day and notes the title and preset.
            EXPECT_EQ(dlg.m_columnType[5], 2);
        },
        PickDayAndOk(QDate(2024, 3, 17), &title, &preset));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(FromGbk(title), QStringLiteral("<薪酬编辑>  请输入薪酬月份："));
    // The preset is the first day of the clock's month at midnight: from 2024-03-20 09:00 it
    // becomes 2024-03-01 00:00.
    EXPECT_EQ(preset, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
}

TEST_F(SalaryAssessTest, SalaryRunsWalkTheSelectedRows) {
    Clock::Fixed now(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    // The expected parameters of one run request. Each starts with a blank, the third is an empty
    // literal, and the mode is last: 1 generates and 3 deletes.
    const auto step = [](int id, const char* month, int mode) {
        return QList<QByteArray>{" " + QByteArray::number(id), QByteArray(" '") + month + "'", " ''",
                                 " " + QByteArray::number(testutil::kEmployee), " " + QByteArray::number(mode)};
    };
    MessageBoxHook boxes;
    {
        // 生成薪酬 on two rows for 2024-03-17: the month's first day, mode 1, row after row.
        Select({0, 2});
        // The confirmation comes up during the right click, before the date dialog, so its answer
        // is queued ahead.
        boxes.PushAnswer(IDOK);
        QByteArray title;
        QDateTime preset;
        Dialog::ScopedOpenHook dialog(PickDayAndOk(QDate(2024, 3, 17), &title, &preset));
        const int mark = Mark();
        RightClickChoosing(0, SL::ID_SALARY_MAKE);
        // Makes sure that a box was shown before the first record is read.
        ASSERT_GE(boxes.Count(), 1);
        EXPECT_EQ(boxes.Records()[0].Caption(), QStringLiteral("提示"));
        EXPECT_EQ(boxes.Records()[0].Text(), QStringLiteral("   您正准备生成的薪酬，确定吗？"));
        EXPECT_EQ(FromGbk(title), QStringLiteral("请输入薪酬月份："));
        EXPECT_EQ(preset, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        // Rows 0 and 2 are 301 and 303. The day chosen was the 17th, but both requests carry the
        // 1st, and they go out in row order.
        EXPECT_EQ(Sent(mark, SL::MSG_SALARY_MAKE),
                  (QList<QList<QByteArray>>{step(301, "2024-3-1 0:0:0", 1), step(303, "2024-3-1 0:0:0", 1)}));
        EXPECT_EQ(CodesSince(mark).last(), SL::MSG_STAFF_PAGE);
        EXPECT_EQ(boxes.Count(), 1) << "no message after a good run";
    }
    {
        // 删除薪酬 stays on 63929 with the echoed mode 3.
        Select({1, 3, 4});
        // Drops the boxes of the previous run, so that record 0 below is this run's confirmation.
        boxes.Clear();
        boxes.PushAnswer(IDOK);
        QByteArray title;
        Dialog::ScopedOpenHook dialog(PickDayAndOk(QDate(2024, 3, 17), &title));
        const int mark = Mark();
        RightClickChoosing(1, SL::ID_SALARY_DELETE);
        EXPECT_EQ(boxes.Records()[0].Caption(), QStringLiteral("警告！"));
        EXPECT_EQ(boxes.Records()[0].Text(), QStringLiteral("   您是否删除已生成的薪酬？"));
        EXPECT_EQ(FromGbk(title), QStringLiteral("删除! 请输入薪酬月份："));
        EXPECT_TRUE(RequestsSince(mark, SL::MSG_SALARY_MAKE).isEmpty()) << "a delete run never generates";
        // Rows 1, 3 and 4 are 302, 304 and 305. All three requests use the delete code, so later
        // steps must not fall back to the code for generating.
        EXPECT_EQ(Sent(mark, SL::MSG_SALARY_DELETE),
                  (QList<QList<QByteArray>>{step(302, "2024-3-1 0:0:0", 3), step(304, "2024-3-1 0:0:0", 3),
                                            step(305, "2024-3-1 0:0:0", 3)}));
    }
    {
        // A refusal midway: its message, the first page, the rest left alone.
        client.Server().SetHandler(SL::MSG_SALARY_MAKE, [](const ParsedRequest& r) {
            // The parameter includes its leading blank, so the comparison needs it too. The
            // refusal has -1 in its first column, then the title and text to show.
            if (r.params.value(0) == " 302")
                return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}).AddRow({"-1", "提示", "  已生成!"}));
            // The good answer gives back the mode and the month, with 1 standing for generating.
            return DevReply::Of(ResultSetBuilder(QStringList{"模式", "月份"}).AddRow({"1", "2024-3-1 0:0:0"}));
        });
        Select({0, 1, 2});
        boxes.Clear();
        boxes.PushAnswer(IDOK);
        Dialog::ScopedOpenHook dialog(PickDayAndOk(QDate(2024, 3, 17)));
        const int mark = Mark();
        RightClickChoosing(0, SL::ID_SALARY_MAKE);
        // Three rows are selected, but the run stops at the refusal: 301 and 302 are sent and 303
        // is not.
        EXPECT_EQ(Sent(mark, SL::MSG_SALARY_MAKE).size(), 2);
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  已生成!"));
        EXPECT_EQ(CodesSince(mark).last(), SL::MSG_STAFF_PAGE);
    }
    {
        // A confirmation answered with anything but OK sends nothing.
        Select({0});
        boxes.PushAnswer(IDCANCEL);
        const int mark = Mark();
        // No date dialog is answered in this block: cancelling the confirmation must end the
        // command before a month is asked for.
        RightClickChoosing(0, SL::ID_SALARY_DELETE);
        EXPECT_FALSE(SentSince(mark));
    }
}
