// The recheck page against the stand-in server's sample orders: the five-step chain, the pane
// of thirty-six titles with its four combos chosen by id, and both actions.
#include "RepairFixture.h"

#include "WX_OrderRecheck.h"

using namespace repair_test;

namespace {

using Recheck = WX_OrderRecheck;

// Drives the recheck page by clicks and typing, and compares the requests the server received with
// the exact bytes expected. ShowRecheck has to come first, because the other two helpers go
// through the pointer it stores. A test takes a Mark just before the action it examines and reads
// the requests since then, so traffic from earlier steps stays out of the counts. Where the sample
// orders don't give the wanted answer, the test sets a handler for that request code.
class OrderRecheckTest : public RepairTest {
protected:
    Recheck* ShowRecheck() {
        recheck = ShowPage<Recheck>(Recheck::kFunctionId);
        return recheck;
    }
    void QueryRecheck() {
        Click(*recheck, WX_StepPage::IDC_QUERY);
        WaitIdle();
    }
    void ChooseRecheckRow(int row) {
        ClickRow(recheck->StepList(), row);
        WaitIdle();
    }

    // Null until ShowRecheck succeeds. GoogleTest builds a new fixture for each test, so no page
    // carries over.
    Recheck* recheck = nullptr;
};

}  // namespace

TEST_F(OrderRecheckTest, EveryShowRunsFiveStepsAndASecondAddsNothingAndEmptiesTheRemark) {
    ASSERT_NE(OpenModule(), nullptr);
    // Taken after the module is open, so the five requests counted below come from showing the
    // page alone.
    int mark = Mark();
    ASSERT_NE(ShowRecheck(), nullptr);
    const HWND h = recheck->GetSafeHwnd();
    const QList<ParsedRequest> sent = RequestsSince(mark);
    const uint32_t chain[] = {11234, 10024, 10034, 11464, 11474};
    ASSERT_EQ(sent.size(), 5);
    // The whole block is compared, so a request out of its place in the chain, from another window
    // or for another employee fails with its index.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sent[i].block, RequestBlock::Simple(1, h, chain[i], kEmployee).Bytes()) << i;
    EXPECT_EQ(recheck->Combo(Recheck::IDC_WORKER)->GetCount(), 4);
    EXPECT_EQ(Items(*recheck->Combo(Recheck::IDC_CONSTRUCTOR)), (QStringList{"周工", "吴工", "郑工"}));
    EXPECT_EQ(Items(*recheck->Combo(Recheck::IDC_OLD_METER_BACK)), (QStringList{"已回收", "未回收"}));
    // Data 1 belongs to the first item, 已回收; the next test picks index 1, 未回收, and reads 0.
    EXPECT_EQ(recheck->SelectedData(Recheck::IDC_OLD_METER_BACK), 1);

    QueryRecheck();
    ChooseRecheckRow(0);
    Type(*recheck, Recheck::IDC_REMARK, "check");
    mark = Mark();
    Navigate(Recheck::kFunctionId);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{11234, 10024, 10034, 11464, 11474}));
    // The same counts as after the first show: a second run of the chain that appended would give
    // eight workers instead of four.
    EXPECT_EQ(recheck->OrderTypeCombo().GetCount(), 5);
    EXPECT_EQ(recheck->Combo(Recheck::IDC_WORKER)->GetCount(), 4);
    EXPECT_EQ(recheck->Combo(Recheck::IDC_CONSTRUCTOR)->GetCount(), 3);
    EXPECT_EQ(recheck->Combo(Recheck::IDC_OLD_METER_BACK)->GetCount(), 2);
    EXPECT_EQ(Shown(*recheck, Recheck::IDC_REMARK), QString());
    // Row 0 had put 张三 in this field, so the second show clears the pane and not just the remark.
    EXPECT_EQ(Shown(*recheck, 1002), QString());
}

TEST_F(OrderRecheckTest, ThePaneShowsWhatEveryStepRecordedAndChoosesStaffById) {
    ASSERT_NE(ShowRecheck(), nullptr);
    QueryRecheck();
    ChooseRecheckRow(0);  // 5001
    const struct {
        int id;
        const char* text;
    } fields[] = {
        {1002, "张三"},        {1018, "SB0001"},   {1023, "99999"},       {1097, "1235"},   {1026, "表盘破裂"},
        {1030, "费用已录"},    {1028, "同意"},     {1029, "今日上门"},    {1059, "已换表"}, {1095, "2024-3-4 9:00:00"},
        {1096, "2024-3-5 14:03:09"}, {1063, "SB1001"}, {1094, "99999"}, {1098, "1234"},   {1099, "12"},
        {1100, "12"},          {1103, "坏"},       {1105, "0"},
    };
    for (const auto& f : fields) EXPECT_EQ(Shown(*recheck, f.id), QString::fromUtf8(f.text)) << f.id;
    EXPECT_EQ(Selected(*recheck->Combo(1013)), QStringLiteral("远传水表"));
    EXPECT_EQ(Selected(*recheck->Combo(1024)), QStringLiteral("DN25"));
    EXPECT_EQ(recheck->SelectedData(Recheck::IDC_WORKER), 3);
    EXPECT_EQ(recheck->SelectedData(Recheck::IDC_CONSTRUCTOR), 11);

    // 5005's 派工人 99 and 施工人 88 match nobody: the choices stay; the recovery never follows.
    Choose(*recheck->Combo(Recheck::IDC_OLD_METER_BACK), 1);
    ChooseRecheckRow(1);
    EXPECT_EQ(Shown(*recheck, 1002), QStringLiteral("王芳"));
    EXPECT_EQ(recheck->SelectedData(Recheck::IDC_WORKER), 3);
    EXPECT_EQ(recheck->SelectedData(Recheck::IDC_CONSTRUCTOR), 11);
    EXPECT_EQ(recheck->SelectedData(Recheck::IDC_OLD_METER_BACK), 0);
}

TEST_F(OrderRecheckTest, BothActionsSendFiveParametersWithoutBlanksAndShowEveryAnswer) {
    ASSERT_NE(ShowRecheck(), nullptr);
    QueryRecheck();
    MessageBoxHook boxes;
    const struct {
        int button;
        uint32_t code;
        const char* mode;
        int flag;
    } actions[] = {{Recheck::IDC_PASS, 11504, "1", 1}, {Recheck::IDC_SEND_BACK, 11514, "2", -1}};
    for (const auto& a : actions) {
        // The handler stays on the server after this round of the loop, so it takes a copy of the
        // action.
        client.Server().SetHandler(a.code, [a](const ParsedRequest&) {
            return DevReply::Of(ResultSetBuilder::Outcome(a.flag, "提示", a.flag < 0 ? "  不能发还!" : "  复核通过!"));
        });
        ChooseRecheckRow(1);
        // Marked after the row is chosen, so that nothing the choice itself sends is counted with
        // the action.
        const int mark = Mark();
        Click(*recheck, a.button);
        WaitIdle();
        const QList<ParsedRequest> sent = RequestsSince(mark);
        // A refusal shows the order in hand again: its cost items are asked for after the list.
        ASSERT_EQ(sent.size(), a.flag < 0 ? 3 : 2) << a.code;
        RequestBlock expected(1, recheck->GetSafeHwnd(), a.code);
        // The remark was never typed and still travels, as the empty literal ''. The type is 1000
        // here but " 1000" with a blank in the listing below.
        expected.AddParam("5005").AddParam("1000").AddParam(QByteArray::number(kEmployee)).AddParam("''").AddParam(a.mode);
        EXPECT_EQ(sent[0].block, expected.Bytes()) << a.code;
        EXPECT_EQ(boxes.Last().Text(), a.flag < 0 ? QStringLiteral("  不能发还!") : QStringLiteral("  复核通过!"));
        EXPECT_EQ(sent[1].block, RequestBlock(1, recheck->GetSafeHwnd(), 11494).AddParam(" 1000").Bytes()) << a.code;
        if (a.flag < 0) {
            EXPECT_EQ(sent[2].block, RequestBlock(1, recheck->GetSafeHwnd(), WX_StepPage::MSG_ORDER_COSTS).AddParam(" 5005").Bytes());
            EXPECT_EQ(recheck->ShownOrder(), 5005);
        }
    }
    EXPECT_EQ(boxes.Count(), 2);
}

TEST_F(OrderRecheckTest, WithoutOrderTypesTheTypeIsMinusOne) {
    // An answer with columns and no rows leaves the type combo without a choice.
    client.Server().SetHandler(11234, [](const ParsedRequest&) { return DevReply::Of(ResultSetBuilder(QStringList{"id", "名称"})); });
    // The listing without a type answers the orders of type 1000, whole, so that the one chosen
    // shows in the pane and may be acted on.
    DataSet sample;
    QString error;
    ASSERT_TRUE(LoggedInClient::LoadSampleData(&sample, &error)) << error.toStdString();
    client.Server().SetHandler(11494, [sample](const ParsedRequest& request) {
        // The request arrives const, so a copy gets the parameter replaced: " -1" becomes " 1000"
        // before the sample data answers it.
        ParsedRequest ofType = request;
        ofType.params = {" 1000"};
        return DevReply::Of(sample.Answer(ofType));
    });
    ASSERT_NE(ShowRecheck(), nullptr);
    int mark = Mark();
    QueryRecheck();
    ASSERT_EQ(RequestsSince(mark).size(), 1);
    EXPECT_EQ(RequestsSince(mark)[0].Param(1), QStringLiteral(" -1"));
    ChooseRecheckRow(0);
    Type(*recheck, Recheck::IDC_REMARK, "ok");
    MessageBoxHook boxes;
    mark = Mark();
    Click(*recheck, Recheck::IDC_PASS);
    WaitIdle();
    // Filtered by code, because the page lists the orders again after the action.
    const QList<ParsedRequest> sent = RequestsSince(mark, 11504);
    ASSERT_EQ(sent.size(), 1);
    RequestBlock expected(1, recheck->GetSafeHwnd(), 11504);
    // The missing type goes as -1 in the action too, this time without the blank the listing puts
    // before it.
    expected.AddParam("5001").AddParam("-1").AddParam(QByteArray::number(kEmployee)).AddParam("'ok'").AddParam("1");
    EXPECT_EQ(sent[0].block, expected.Bytes());
}
