// The processing page against the stand-in server's sample orders: the field states per order
// type, the seventeen parameters of a processing, what a processing clears and keeps, and the
// page as the user sees it. Also the rule that the two pages sending the pane's own values
// (cost entry's 提交工单, processing's 处理) act only on the order the pane shows.
#include "RepairFixture.h"

#include "Clock.h"
#include "DateTimeCtrl.h"
#include "SkinDialog.h"
#include "WX_OrderEntry.h"
#include "WX_OrderProcess.h"

#include <QDir>

using namespace repair_test;

namespace {

using Process = WX_OrderProcess;

const int kProcessMeterInputs[] = {1062, 1093, 1095, 1096, 1097, 1027, 1105};

class OrderProcessTest : public RepairTest {
protected:
    Process* ShowProcess() {
        process = ShowPage<Process>(Process::kFunctionId);
        return process;
    }
    void QueryProcess() {
        Click(*process, WX_StepPage::IDC_QUERY);
        WaitIdle();
    }
    void ChooseProcessRow(int row) {
        ClickRow(process->StepList(), row);
        WaitIdle();
    }
    // The processing sent for the order now chosen, or an empty request.
    ParsedRequest ProcessOnce() {
        const int mark = Mark();
        Click(*process, Process::IDC_PROCESS);
        WaitIdle();
        const QList<ParsedRequest> sent = RequestsSince(mark, 11454);
        return sent.size() == 1 ? sent[0] : ParsedRequest{};
    }
    QList<bool> MeterInputStates() {
        QList<bool> states;
        for (int id : kProcessMeterInputs) states << Enabled(*process, id);
        return states;
    }
    void SetWorkDay(const QDate& day) {
        auto* picker = process->GetDlgItemAs<DateTimeCtrl>(Process::IDC_WORK_DAY);
        ASSERT_NE(picker, nullptr);
        picker->SetTime(QDateTime(day, QTime(8, 0)));
    }

    MessageBoxHook processBoxes;
    Process* process = nullptr;
};

}  // namespace

TEST_F(OrderProcessTest, TheChainEndsWithTheConstructorsAndTheRecoveryStartsAtRecovered) {
    ASSERT_NE(OpenModule(), nullptr);
    const int mark = Mark();
    ASSERT_NE(ShowProcess(), nullptr);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{11234, 10024, 10034, 11474}));
    // The constructors in the server's order, the first chosen.
    EXPECT_EQ(Items(*process->Combo(Process::IDC_CONSTRUCTOR)), (QStringList{"周工", "吴工", "郑工"}));
    EXPECT_EQ(process->SelectedData(Process::IDC_CONSTRUCTOR), 12);
    EXPECT_EQ(Items(*process->Combo(Process::IDC_OLD_METER_BACK)), (QStringList{"已回收", "未回收"}));
    EXPECT_EQ(process->SelectedData(Process::IDC_OLD_METER_BACK), 1);
    EXPECT_EQ(int(process->Combo(Process::IDC_OLD_METER_BACK)->GetItemData(1)), 0);
}

TEST_F(OrderProcessTest, TheMeterInputsFollowTheOrderTypeAfterAListingAndATypeChange) {
    ASSERT_NE(ShowProcess(), nullptr);
    const QList<bool> on(7, true), off(7, false);
    EXPECT_EQ(MeterInputStates(), on);  // 1000 after the chain
    QueryProcess();
    ChooseProcessRow(0);
    const struct {
        int index;
        bool enabled;
    } types[] = {{2, false}, {1, true}, {3, false}, {4, false}, {0, true}};
    for (const auto& t : types) {
        const int mark = Mark();
        Choose(process->OrderTypeCombo(), t.index);
        WaitIdle();
        EXPECT_EQ(MeterInputStates(), t.enabled ? on : off) << t.index;
        // The list empties at once, and nothing is asked.
        EXPECT_EQ(process->StepList().GetItemCount(), 0) << t.index;
        EXPECT_EQ(process->CostList().GetItemCount(), 0) << t.index;
        EXPECT_TRUE(SentNothingSince(mark)) << t.index;
        QueryProcess();
        EXPECT_EQ(MeterInputStates(), t.enabled ? on : off) << t.index;
        // Choosing an order does not run the rule; the other inputs are always open.
        if (process->StepList().GetItemCount() > 0) ChooseProcessRow(0);
        EXPECT_EQ(MeterInputStates(), t.enabled ? on : off) << t.index;
        for (int id : {1001, 1099, 1100, 1103, 1025, 1049, 1094}) EXPECT_TRUE(Enabled(*process, id)) << id;
        for (int id : {1059, 1063, 1013, 1024}) EXPECT_FALSE(Enabled(*process, id)) << id;
    }
}

TEST_F(OrderProcessTest, NumbersTravelAsTheAbsoluteValueOfTheirLeadingInteger) {
    ASSERT_NE(ShowProcess(), nullptr);
    QueryProcess();
    const struct {
        const char* text;
        const char* sent;
    } cases[] = {
        {"-35", "35"}, {"12.7", "12"}, {"abc", "0"}, {"", "0"}, {" +8x", "8"}, {"-99999999999", "2147483647"}, {"99999999999", "2147483647"},
    };
    for (const auto& c : cases) {
        ChooseProcessRow(0);
        for (int id : {1093, 1095, 1096, 1097, 1105}) Type(*process, id, QString::fromLatin1(c.text));
        const ParsedRequest sent = ProcessOnce();
        ASSERT_EQ(sent.code, 11454u) << c.text;
        for (int n : {5, 9, 10, 11, 15}) EXPECT_EQ(sent.Param(n), QString::fromLatin1(c.sent)) << c.text << " " << n;
    }
}

TEST_F(OrderProcessTest, AProcessingSendsSeventeenParametersWithThePickersDayAndTheTimeOfSending) {
    ASSERT_NE(ShowProcess(), nullptr);
    QueryProcess();
    ChooseProcessRow(0);
    EXPECT_EQ(Shown(*process, Process::IDC_READ_TO), QStringLiteral("1235"));
    EXPECT_EQ(Shown(*process, 1029), QStringLiteral("今日上门"));
    SetWorkDay(QDate(2009, 5, 7));
    Choose(*process->Combo(Process::IDC_CONSTRUCTOR), 1);
    Type(*process, Process::IDC_NEW_METER_NUMBER, "SB9001");
    Type(*process, 1093, "99999");
    Type(*process, 1095, "1234");
    Type(*process, 1096, "12");
    Type(*process, 1097, "11");
    Type(*process, 1105, "3");
    Type(*process, Process::IDC_INFO1, "info1");
    Type(*process, Process::IDC_INFO2, "info2");
    Type(*process, Process::IDC_INFO3, "it's");
    Type(*process, Process::IDC_READ_TO, "7777");
    Type(*process, Process::IDC_NOTE, "done");
    ParsedRequest sent;
    {
        Clock::Fixed at(QDateTime(QDate(2024, 3, 5), QTime(14, 3, 9)));
        sent = ProcessOnce();
    }
    RequestBlock expected(1, process->GetSafeHwnd(), 11454);
    expected.AddParam("5001").AddParam("1000").AddParam(QByteArray::number(kEmployee)).AddParam("'SB9001'").AddParam("99999");
    expected.AddParam("11").AddParam("'2009-5-7 14:3:9'").AddParam("1").AddParam("1234").AddParam("12").AddParam("11");
    expected.AddParam("'info1'").AddParam("'info2'").AddParam("'it''s'").AddParam("3").AddParam("'done'").AddParam("1");
    EXPECT_EQ(sent.block, expected.Bytes());
    ASSERT_EQ(processBoxes.Count(), 1);
    EXPECT_EQ(processBoxes.Last().Text(), QStringLiteral("  处理完成!"));

    // The listing after it emptied the note, the meter inputs and 抄表行至, and kept the
    // processing information, the day and the combos.
    for (int id : {1001, 1062, 1093, 1095, 1096, 1097, 1105, 1094, 1002}) EXPECT_EQ(Shown(*process, id), QString()) << id;
    EXPECT_EQ(Shown(*process, Process::IDC_INFO1), QStringLiteral("info1"));
    EXPECT_EQ(process->SelectedData(Process::IDC_CONSTRUCTOR), 11);
    EXPECT_EQ(process->GetDlgItemAs<DateTimeCtrl>(Process::IDC_WORK_DAY)->GetTime().date(), QDate(2009, 5, 7));

    // A type that keeps its meter still sends every parameter: '' and 0 for the empty inputs,
    // the recovery's 1, the information kept from before.
    Choose(process->OrderTypeCombo(), 2);
    WaitIdle();
    QueryProcess();
    ChooseProcessRow(0);
    EXPECT_FALSE(Enabled(*process, 1062));
    {
        Clock::Fixed at(QDateTime(QDate(2024, 3, 6), QTime(9, 30, 0)));
        sent = ProcessOnce();
    }
    RequestBlock kept(1, process->GetSafeHwnd(), 11454);
    kept.AddParam("5002").AddParam("1020").AddParam(QByteArray::number(kEmployee)).AddParam("''").AddParam("0");
    kept.AddParam("11").AddParam("'2009-5-7 9:30:0'").AddParam("1").AddParam("0").AddParam("0").AddParam("0");
    kept.AddParam("'info1'").AddParam("'info2'").AddParam("'it''s'").AddParam("0").AddParam("''").AddParam("1");
    EXPECT_EQ(sent.block, kept.Bytes());
}

TEST_F(OrderProcessTest, ScreenshotOfAnOrderWithItsCostItems) {
    ASSERT_NE(ShowProcess(), nullptr);
    QueryProcess();
    ChooseProcessRow(0);
    PageSizeAt(820);
    WaitIdle();
    const QImage shot = process->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("repair_order_process.png")));

    // ">" on the chosen row only.
    SkinListCtrl& list = process->StepList();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0, 0), QByteArray(">"));
    EXPECT_EQ(list.GetItemText(1, 0), QByteArray());
    // The order's customer and meter data where the user reads them, inside the page, outlined.
    const struct {
        int id;
        const char* text;
    } fields[] = {{1002, "张三"}, {1016, "解放路12号1单元"}, {1018, "SB0001"}, {1019, "20"}, {1020, "机械"}, {1023, "99999"}};
    for (const auto& f : fields) {
        EXPECT_EQ(Shown(*process, f.id), QString::fromUtf8(f.text)) << f.id;
        const Rect r = SkinDialog::ChildRect(*process, f.id);
        EXPECT_TRUE(QRect(0, 0, shot.width(), shot.height()).contains(QRect(r.left, r.top, r.Width(), r.Height()))) << f.id;
        EXPECT_EQ(shot.pixel(r.left - 1, (r.top + r.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu) << f.id;
        bool ink = false;
        for (int x = r.left + 2; x < r.right - 2 && !ink; ++x) {
            for (int y = r.top + 2; y < r.bottom - 2 && !ink; ++y) ink = qGray(shot.pixel(x, y)) < 100;
        }
        EXPECT_TRUE(ink) << f.id;
    }
    EXPECT_EQ(Selected(*process->Combo(1013)), QStringLiteral("远传水表"));
    // The cost items, below the step list.
    EXPECT_EQ(Rows(process->CostList()), (QList<QStringList>{{"水表费用", "120.00", "0"}, {"工人费用", "30.00", "0"}}));
    EXPECT_GT(SkinDialog::ChildRect(*process, WX_StepPage::IDC_COST_LIST).top, SkinDialog::ChildRect(*process, WX_StepPage::IDC_STEP_LIST).bottom);
    // Type 1000: the meter-change inputs are open.
    EXPECT_EQ(MeterInputStates(), QList<bool>(7, true));
}

// --- the order the pane shows ---------------------------------------------------------------

TEST_F(OrderProcessTest, SubmitAndProcessActOnlyOnTheOrderThePaneShows) {
    const struct {
        int id;
        int button;
        uint32_t code;
        uint32_t list;
    } pages[] = {{WX_OrderEntry::kFunctionId, WX_OrderEntry::IDC_SUBMIT, 11364, 11334},
                 {Process::kFunctionId, Process::IDC_PROCESS, 11454, 11444}};
    for (const auto& p : pages) {
        client.Server().ClearHandler(p.list);
        auto* page = ShowPage<WX_StepPage>(p.id);
        ASSERT_NE(page, nullptr) << p.id;
        MessageBoxHook boxes;
        auto press = [&] {
            const int mark = Mark();
            Click(*page, p.button);
            WaitIdle();
            return RequestsSince(mark, p.code).size();
        };
        auto refused = [&](const char* when) {
            const int shown = boxes.Count();
            const int mark = Mark();
            Click(*page, p.button);
            EXPECT_TRUE(SentNothingSince(mark)) << p.id << " " << when;
            ASSERT_EQ(boxes.Count(), shown + 1) << p.id << " " << when;
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  请先点选工单!"));
        };
        // No row selected: silent.
        Click(*page, WX_StepPage::IDC_QUERY);
        WaitIdle();
        int mark = Mark();
        Click(*page, p.button);
        EXPECT_TRUE(SentNothingSince(mark)) << p.id;
        EXPECT_EQ(boxes.Count(), 0) << p.id;

        // A click: it goes out; the listing after it leaves the row highlighted, the pane empty.
        ClickRow(page->StepList(), 1);
        WaitIdle();
        EXPECT_EQ(press(), 1u) << p.id;
        ASSERT_EQ(page->SelectedStepRow(), 1);
        refused("after an action");
        // A keyboard choice.
        PressKey(page->StepList(), Qt::Key_Up);
        WaitIdle();
        EXPECT_EQ(press(), 1u) << p.id;
        // A second show: ">" stays, the pane is empty.
        ClickRow(page->StepList(), 0);
        WaitIdle();
        Navigate(p.id);
        ASSERT_EQ(page->StepList().GetItemText(0, 0), QByteArray(">"));
        refused("after a second show");
        // A list lacking a title fills no pane.
        client.Server().SetHandler(p.list, [](const ParsedRequest&) {
            ResultSetBuilder t(QStringList{"id", "户号", "用户名称"});
            t.AddRow({"5001", "1001", "张三"});
            return DevReply::Of(t);
        });
        Click(*page, WX_StepPage::IDC_QUERY);
        WaitIdle();
        ClickRow(page->StepList(), 0);
        WaitIdle();
        ASSERT_EQ(page->StepList().GetItemText(0, 0), QByteArray(">"));
        refused("with a title missing");
    }
}
