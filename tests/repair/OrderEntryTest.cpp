// The cost-entry page against the stand-in server's sample orders: its chain and step list, the
// cost items it adds and deletes, the field states per order type and the submit.
#include "RepairFixture.h"

#include "WX_OrderEntry.h"

using namespace repair_test;

namespace {

using Entry = WX_OrderEntry;

// Drives the cost-entry page the way a user would and checks both what it displays and the exact
// requests it sends. A test first calls ShowEntry, because the other helpers dereference the
// pointer it sets. It then lists the orders, chooses a row and presses a button, taking a Mark
// just before the action so that only the requests caused by that action are compared. Waiting for
// idle after a click lets the replies, and the requests that follow them, arrive before anything
// is checked.
class OrderEntryTest : public RepairTest {
protected:
    Entry* ShowEntry() {
        entry = ShowPage<Entry>(Entry::kFunctionId);
        return entry;
    }
    void QueryEntry() {
        Click(*entry, WX_StepPage::IDC_QUERY);
        WaitIdle();
    }
    void ChooseEntryRow(int row) {
        ClickRow(entry->StepList(), row);
        WaitIdle();
    }
    void ChooseEntryType(int index) {
        Choose(entry->OrderTypeCombo(), index);
        WaitIdle();
    }
    // The amount as the user leaves it, past the number edit's key filter.
    void SetAmount(const QString& text) { entry->GetDlgItem(Entry::IDC_AMOUNT)->SetWindowTextW(text); }
    // Builds the whole expected request, so a comparison covers parameter order, quoting and the
    // sending window as well as the values. Texts go in single quotes in GBK, while ids, amount
    // and mode go bare. An add uses cost id -1 and mode 1; a delete uses the listed item's id and
    // mode 2.
    RequestBlock CostBlock(uint32_t code, const QByteArray& costId, const QByteArray& order, const QByteArray& customer,
                           const char* name, const QByteArray& amount, int mode) {
        RequestBlock b(1, entry->GetSafeHwnd(), code);
        b.AddParam(costId).AddParam(order).AddParam(customer).AddParam(QByteArray::number(kEmployee));
        b.AddParam("'" + Gbk(name) + "'").AddParam(amount).AddParam("''").AddParam(QByteArray::number(mode));
        return b;
    }
    // Which of the seven new-value fields the user can edit.
    QList<bool> NewValueStates() {
        // The result is positional: the expected lists in the tests follow this id order, so
        // adding or moving an id here means changing every one of them.
        QList<bool> states;
        for (int id : {1023, 1046, 1058, 1026, 1030, 1021, 1024}) states << Enabled(*entry, id);
        return states;
    }

    Entry* entry = nullptr;
};

}  // namespace

TEST_F(OrderEntryTest, TheChainListsNoStaffAndTheCostNamesStartAtTheFirst) {
    ASSERT_NE(OpenModule(), nullptr);
    // Taken after the module is open, so the codes compared below are only those that showing the
    // page sends. The comparison is exact in order and count, and the step listing 11334 is not
    // among them: it waits for the query button.
    const int mark = Mark();
    ASSERT_NE(ShowEntry(), nullptr);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{11234, 10024, 10034}));
    EXPECT_EQ(Items(*entry->Combo(Entry::IDC_COST_NAME)),
              (QStringList{"水表费用", "管材费用", "增容费用", "工人费用", "工本费用", "其他费用"}));
    EXPECT_EQ(Selected(*entry->Combo(Entry::IDC_COST_NAME)), QStringLiteral("水表费用"));
    // The new meter's combos are 1021 and 1024, filled from the meter dictionaries.
    EXPECT_EQ(Items(*entry->Combo(Entry::IDC_NEW_METER_TYPE)), (QStringList{"机械水表", "远传水表", "IC卡水表"}));
    EXPECT_EQ(entry->Combo(Entry::IDC_NEW_METER_MODEL)->GetCount(), 5);
    // Type 1000: only the new meter's type and model.
    EXPECT_EQ(NewValueStates(), (QList<bool>{false, false, false, false, false, true, true}));

    const int listed = Mark();
    QueryEntry();
    const QList<ParsedRequest> sent = RequestsSince(listed);
    ASSERT_EQ(sent.size(), 1);
    // The order type travels with a leading space, as the order id does in the cost listing 11344.
    // The add and delete requests carry the order id without one.
    EXPECT_EQ(sent[0].block, RequestBlock(1, entry->GetSafeHwnd(), 11334).AddParam(" 1000").Bytes());
    EXPECT_EQ(entry->StepList().GetItemCount(), 2);
    ChooseEntryRow(0);
    EXPECT_EQ(Shown(*entry, 1002), QStringLiteral("张三"));
    EXPECT_EQ(Shown(*entry, 1061), QStringLiteral("表盘破裂"));
    EXPECT_EQ(Shown(*entry, 1028), QStringLiteral("坏"));
    EXPECT_EQ(Selected(*entry->Combo(Entry::IDC_NEW_METER_TYPE)), QStringLiteral("远传水表"));
    EXPECT_EQ(Selected(*entry->Combo(Entry::IDC_NEW_METER_MODEL)), QStringLiteral("DN25"));
    EXPECT_EQ(Rows(entry->CostList()), (QList<QStringList>{{"水表费用", "120.00", "0"}, {"工人费用", "30.00", "0"}}));
}

TEST_F(OrderEntryTest, CostsAreAddedWithSixDecimalsAndDeletedWithZeroThenListedAgain) {
    ASSERT_NE(ShowEntry(), nullptr);
    QueryEntry();
    ChooseEntryRow(1);  // 5005, customer 1004
    // Index 3 is the fourth name, 工人费用, which the expected request below must carry.
    Choose(*entry->Combo(Entry::IDC_COST_NAME), 3);
    Type(*entry, Entry::IDC_AMOUNT, "12.5");
    MessageBoxHook boxes;
    int mark = Mark();
    Click(*entry, Entry::IDC_ADD_COST);
    WaitIdle();
    QList<ParsedRequest> sent = RequestsSince(mark);
    // One click gives two requests in a fixed order: the change itself, then the new cost listing,
    // so the list shows the server's state and not a local edit.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].block, CostBlock(11354, "-1", "5005", "1004", "工人费用", "12.500000", 1).Bytes());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  费用已加入!"));
    // Then the order's costs as the server holds them.
    EXPECT_EQ(sent[1].block, RequestBlock(1, entry->GetSafeHwnd(), 11344).AddParam(" 5005").Bytes());

    // The row comes from the listing after the add, so it carries the id the server gave, 90051,
    // and the delete has to send that id where the add sent -1.
    ClickRow(entry->CostList(), 0);
    mark = Mark();
    Click(*entry, Entry::IDC_DELETE_COST);
    WaitIdle();
    sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 2);
    // The amount is zero although the edit still holds 12.5, which the check further down
    // confirms: a delete does not read the amount field.
    EXPECT_EQ(sent[0].block, CostBlock(11355, "90051", "5005", "1004", "工人费用", "0.000000", 2).Bytes());
    EXPECT_EQ(sent[1].code, 11344u);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  费用已删除!"));

    // The amount survives the clearing of a new listing and a new showing; the remark does not.
    Type(*entry, Entry::IDC_REMARK, "abc");
    QueryEntry();
    Navigate(Entry::kFunctionId);
    EXPECT_EQ(Shown(*entry, Entry::IDC_AMOUNT), QStringLiteral("12.5"));
    EXPECT_EQ(Shown(*entry, Entry::IDC_REMARK), QString());
}

TEST_F(OrderEntryTest, CostChangesWithoutWhatTheyNeedSendNothing) {
    ASSERT_NE(ShowEntry(), nullptr);
    MessageBoxHook boxes;
    // No step row yet.
    Type(*entry, Entry::IDC_AMOUNT, "10");
    int mark = Mark();
    Click(*entry, Entry::IDC_ADD_COST);
    EXPECT_TRUE(SentNothingSince(mark));

    QueryEntry();
    ChooseEntryRow(0);
    for (const QString amount : {QString(), QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("-3"), QStringLiteral(".")}) {
        // Set directly because typing could not bring texts such as "-3" or "." into the edit.
        // None of the five is a positive number, and each has to stop the add without a message.
        SetAmount(amount);
        mark = Mark();
        Click(*entry, Entry::IDC_ADD_COST);
        EXPECT_TRUE(SentNothingSince(mark)) << amount.toStdString();
    }
    // No cost row chosen.
    mark = Mark();
    Click(*entry, Entry::IDC_DELETE_COST);
    EXPECT_TRUE(SentNothingSince(mark));
    EXPECT_EQ(boxes.Count(), 0);

    // A list without 户号: nothing, although a row and a cost row are chosen.
    client.Server().SetHandler(11334, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", "用户名称"});
        t.AddRow({"5001", "张三"});
        return DevReply::Of(t);
    });
    // The shortened reply only reaches the page through a new listing, and the row must be chosen
    // again after it.
    QueryEntry();
    ChooseEntryRow(0);
    // Guards the meaning of the silence below: the costs still arrive through the order id 5001,
    // so the missing customer column is what stops both buttons, not an empty cost list.
    ASSERT_EQ(entry->CostList().GetItemCount(), 2);
    ClickRow(entry->CostList(), 0);
    SetAmount("10");
    mark = Mark();
    Click(*entry, Entry::IDC_ADD_COST);
    Click(*entry, Entry::IDC_DELETE_COST);
    EXPECT_TRUE(SentNothingSince(mark));
    EXPECT_EQ(boxes.Count(), 0);
}

// The row a listing highlights is no choice: the cost changes ask for an order and send
// nothing, until the order is chosen.
TEST_F(OrderEntryTest, CostChangesAfterAListingAskForTheOrderToBeChosen) {
    ASSERT_NE(ShowEntry(), nullptr);
    QueryEntry();
    ChooseEntryRow(1);  // 5005, customer 1004
    // A valid amount, so that the refusal below can only come from the order not being chosen.
    SetAmount("8");
    QueryEntry();
    ASSERT_EQ(entry->SelectedStepRow(), 1);
    MessageBoxHook boxes;
    int mark = Mark();
    Click(*entry, Entry::IDC_ADD_COST);
    WaitIdle();
    EXPECT_TRUE(SentNothingSince(mark));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(WX_StepPage::kChooseOrderFirst));
    // Clicking the row that is already highlighted has to count as a choice, although the selected
    // row stays 1.
    ChooseEntryRow(1);
    mark = Mark();
    Click(*entry, Entry::IDC_ADD_COST);
    WaitIdle();
    // Filtered by code because the add is followed by a cost listing. Parameters count from 1, so
    // number 2 is the order id, after the cost id.
    const QList<ParsedRequest> sent = RequestsSince(mark, 11354);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Param(2), QStringLiteral("5005"));
}

TEST_F(OrderEntryTest, ARefusedCostChangeIsShownAndTheCostsAreListedAgain) {
    ASSERT_NE(ShowEntry(), nullptr);
    ChooseEntryType(3);  // 1030: order 5003, whose 工本费用 the server keeps
    QueryEntry();
    ChooseEntryRow(0);
    ClickRow(entry->CostList(), 0);
    MessageBoxHook boxes;
    const int mark = Mark();
    Click(*entry, Entry::IDC_DELETE_COST);
    WaitIdle();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  工本费用不能删除!"));
    // The refused delete still causes one cost listing, and the item is in it, so the page ends up
    // showing what the server kept.
    const QList<ParsedRequest> costs = RequestsSince(mark, 11344);
    ASSERT_EQ(costs.size(), 1);
    EXPECT_EQ(costs[0].Param(1), QStringLiteral(" 5003"));
    EXPECT_EQ(Rows(entry->CostList()), (QList<QStringList>{{"工本费用", "10.00", "0"}}));
}

TEST_F(OrderEntryTest, ATypeChangeEmptiesTheListAtOnceAndSetsTheFieldStates) {
    ASSERT_NE(ShowEntry(), nullptr);
    QueryEntry();
    ChooseEntryRow(0);
    ASSERT_EQ(entry->CostList().GetItemCount(), 2);
    // Type 1000 comes last because the page starts on it; that way each of the five passes is a
    // real change of type. The first pass begins with a chosen row and two cost items, so the
    // emptiness checks have something to clear.
    const struct {
        int index;
        QList<bool> states;  // 1023, 1046, 1058, 1026, 1030, 1021, 1024
    } types[] = {
        {1, {false, false, false, false, true, true, true}},    // 1010
        {2, {false, false, true, true, false, false, false}},   // 1020
        {3, {true, true, false, false, false, false, false}},   // 1030
        {4, {false, false, false, false, false, false, false}}, // 1040
        {0, {false, false, false, false, false, true, true}},   // 1000
    };
    for (const auto& t : types) {
        const int mark = Mark();
        ChooseEntryType(t.index);
        EXPECT_EQ(entry->StepList().GetItemCount(), 0) << t.index;
        EXPECT_EQ(entry->CostList().GetItemCount(), 0) << t.index;
        EXPECT_EQ(Shown(*entry, 1002), QString()) << t.index;
        EXPECT_EQ(NewValueStates(), t.states) << t.index;
        EXPECT_TRUE(SentNothingSince(mark)) << t.index;
        // A listing keeps the states; choosing a row does not run the rule.
        QueryEntry();
        EXPECT_EQ(NewValueStates(), t.states) << t.index;
    }
    // 加入费用 after a change and before 查询 sends nothing.
    ChooseEntryType(1);
    // The amount is valid, so what stops the add is the step list, which the type change has left
    // empty.
    SetAmount("5");
    const int mark = Mark();
    Click(*entry, Entry::IDC_ADD_COST);
    EXPECT_TRUE(SentNothingSince(mark));
}

TEST_F(OrderEntryTest, TheSubmitSendsTheCopiedNewValuesAndTheEntryRemark) {
    ASSERT_NE(ShowEntry(), nullptr);
    MessageBoxHook boxes;
    // 1030: only the names are editable, yet every new value travels as the pane holds it.
    ChooseEntryType(3);
    QueryEntry();
    ChooseEntryRow(0);
    ASSERT_FALSE(Enabled(*entry, 1058));
    Type(*entry, 1023, QStringLiteral("城西一中(新)"));
    Type(*entry, 1059, "Liu");
    Type(*entry, Entry::IDC_REMARK, "it's ok");
    int mark = Mark();
    Click(*entry, Entry::IDC_SUBMIT);
    WaitIdle();
    QList<ParsedRequest> sent = RequestsSince(mark, 11364);
    ASSERT_EQ(sent.size(), 1);
    // Fifteen parameters, with texts quoted and the three meter values near the end bare. The
    // apostrophe in the remark is doubled: it's ok travels as 'it''s ok'.
    RequestBlock expected(1, entry->GetSafeHwnd(), 11364);
    expected.AddParam("5003").AddParam("1030").AddParam(QByteArray::number(kEmployee));
    expected.AddParam("'" + Gbk("城西一中(新)") + "'").AddParam("'" + Gbk("杭州市城西第一中学") + "'");
    expected.AddParam("'" + Gbk("文一路100号") + "'").AddParam("'" + Gbk("校门东侧") + "'");
    expected.AddParam("'Liu'").AddParam("'0571-8804100'").AddParam("'13600000005'");
    expected.AddParam("100").AddParam("2").AddParam("5").AddParam("'it''s ok'").AddParam("1");
    EXPECT_EQ(sent[0].block, expected.Bytes());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  工单已提交审核!"));
    // A successful submit lists the orders again, once, which also empties the remark typed above.
    EXPECT_EQ(RequestsSince(mark, 11334).size(), 1);

    // 1010, order 5004: its model 9 matches no item, so 1024 keeps the user's choice, whose id
    // is sent.
    ChooseEntryType(1);
    QueryEntry();
    // Chosen before the row, because choosing a row copies the order's new values into the pane.
    // The type is overwritten by that copy, while the model stays at index 3, DN50, and goes out
    // as id 4 in parameter 13.
    Choose(*entry->Combo(Entry::IDC_NEW_METER_MODEL), 3);
    ChooseEntryRow(0);
    EXPECT_EQ(Selected(*entry->Combo(Entry::IDC_NEW_METER_MODEL)), QStringLiteral("DN50"));
    EXPECT_EQ(Selected(*entry->Combo(Entry::IDC_NEW_METER_TYPE)), QStringLiteral("IC卡水表"));
    mark = Mark();
    Click(*entry, Entry::IDC_SUBMIT);
    WaitIdle();
    sent = RequestsSince(mark, 11364);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Param(11), QStringLiteral("25"));
    EXPECT_EQ(sent[0].Param(12), QStringLiteral("3"));
    EXPECT_EQ(sent[0].Param(13), QStringLiteral("4"));
    // An empty remark is still sent, as a pair of quotes, so the parameters after it keep their
    // positions.
    EXPECT_EQ(sent[0].Param(14), QStringLiteral("''"));
}
