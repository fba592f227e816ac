// The audit and dispatch pages against the stand-in server's sample orders: their step lists,
// actions on the order chosen and result forms, the audit note that goes with its order and the
// dispatch staff list.
#include "RepairFixture.h"

#include "WX_OrderAudit.h"
#include "WX_OrderDispatch.h"

#include <QComboBox>
#include <QLineEdit>

using namespace repair_test;

namespace {

using Audit = WX_OrderAudit;
using Dispatch = WX_OrderDispatch;

// Drives one step page at a time: ShowStep remembers the page it showed, and the other helpers act
// on that one. A test therefore calls ShowStep before them, and checks the page it returned.
class AuditDispatchTest : public RepairTest {
protected:
    // Hands back the page under its own type, for the constants and combos of that step, and keeps
    // it as the common base, which is all the helpers need.
    template <class StepClass>
    StepClass* ShowStep(int id) {
        StepClass* page = ShowPage<StepClass>(id);
        step = page;
        return page;
    }
    // Waits until idle after the click, as the helpers below do, so that a test can read the
    // requests and the refreshed page straight afterwards.
    void QueryStep() {
        Click(*step, WX_StepPage::IDC_QUERY);
        WaitIdle();
    }
    void ChooseStepRow(int row) {
        ClickRow(step->StepList(), row);
        WaitIdle();
    }
    void Press(int button) {
        Click(*step, button);
        WaitIdle();
    }

    // Null until ShowStep has run; the helpers dereference it unchecked.
    WX_StepPage* step = nullptr;
};

}  // namespace

TEST_F(AuditDispatchTest, AuditPassAndSendBackDifferOnlyInCodeAndModeAndActOnlyOnTheOrderChosen) {
    ASSERT_NE(OpenModule(), nullptr);
    // Taken after the module is open, so that its own requests stay out of the list of codes
    // expected for showing the step.
    int mark = Mark();
    Audit* audit = ShowStep<Audit>(Audit::kFunctionId);
    ASSERT_NE(audit, nullptr);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{11234, 10024, 10034}));
    mark = Mark();
    QueryStep();
    const QList<ParsedRequest> listed = RequestsSince(mark);
    ASSERT_EQ(listed.size(), 1);
    // The whole block is compared, page handle included; the space before 1000 is part of the
    // parameter.
    EXPECT_EQ(listed[0].block, RequestBlock(1, audit->GetSafeHwnd(), 11384).AddParam(" 1000").Bytes());
    ChooseStepRow(0);
    // The pane by title: both earlier notes, the reason, the new meter by id.
    EXPECT_EQ(Shown(*audit, 1001), QStringLiteral("张三"));
    EXPECT_EQ(Shown(*audit, 1046), QStringLiteral("表盘破裂"));
    EXPECT_EQ(Shown(*audit, 1058), QStringLiteral("费用已录"));
    EXPECT_EQ(Shown(*audit, 1057), QStringLiteral("坏"));
    EXPECT_EQ(Selected(*audit->Combo(1013)), QStringLiteral("远传水表"));

    // A quote doubled, cut at 48 bytes without splitting a character.
    const QByteArray note = "'o''k" + QByteArray(44, 'x') + "'";
    MessageBoxHook boxes;
    const struct {
        int button;
        uint32_t code;
        const char* mode;
        const char* message;
    } actions[] = {{Audit::IDC_PASS, 11394, "1", "  审核通过!"}, {Audit::IDC_SEND_BACK, 11395, "2", "  工单已发还!"}};
    // Both actions run the same steps on the same row, so code, mode and message are all that may
    // differ between the rounds.
    for (const auto& a : actions) {
        ChooseStepRow(1);
        // The doubled quote makes o''k 4 bytes, and the 44 x's bring it to 48, so the last
        // character no longer fits and is dropped whole. The outer quotes are not counted in the
        // 48: the parameter is 50 bytes long.
        Type(*audit, Audit::IDC_NOTE, "o'k" + QString(44, 'x') + QStringLiteral("好"));
        mark = Mark();
        Press(a.button);
        const QList<ParsedRequest> sent = RequestsSince(mark);
        ASSERT_EQ(sent.size(), 2) << a.code;
        RequestBlock expected(1, audit->GetSafeHwnd(), a.code);
        expected.AddParam("5005").AddParam("1000").AddParam(QByteArray::number(kEmployee)).AddParam(note).AddParam(a.mode);
        EXPECT_EQ(sent[0].block, expected.Bytes()) << a.code;
        EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(a.message));
        EXPECT_EQ(sent[1].code, 11384u);
        // The note went with its order, and the row the listing highlights is nobody's choice:
        // a second press sends nothing and asks for an order.
        EXPECT_EQ(Shown(*audit, Audit::IDC_NOTE), QString());
        // Row 1 is still highlighted here, which shows that the press below is turned down for
        // want of a chosen order, not of a selected row.
        ASSERT_EQ(audit->SelectedStepRow(), 1);
        mark = Mark();
        Press(a.button);
        EXPECT_TRUE(RequestsSince(mark).isEmpty()) << a.code;
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  请先点选工单!"));
    }
    // Two boxes for each of the two actions: its result, then the request to choose an order.
    EXPECT_EQ(boxes.Count(), 4);
    // A refusal is shown too, and the step listed again.
    client.Server().SetHandler(11394, [](const ParsedRequest&) { return DevReply::Of(ResultSetBuilder::Outcome(-1, "提示", "  不能审核!")); });
    // The row has to be clicked again, since the last round left no order chosen.
    ChooseStepRow(1);
    mark = Mark();
    Press(Audit::IDC_PASS);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  不能审核!"));
    EXPECT_EQ(RequestsSince(mark, 11384).size(), 1);
}

TEST_F(AuditDispatchTest, DispatchStaffAreSortedWithTheirIdsAndTheFirstIsChosen) {
    ASSERT_NE(OpenModule(), nullptr);
    const int mark = Mark();
    Dispatch* dispatch = ShowStep<Dispatch>(Dispatch::kFunctionId);
    ASSERT_NE(dispatch, nullptr);
    // The same three requests as for the audit step, then 11464, which fetches the staff.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{11234, 10024, 10034, 11464}));
    SkinComboBox& staff = *dispatch->Combo(Dispatch::IDC_STAFF);
    // The names stand in pinyin order (chen, li, wang, zhao). Plain Unicode order would put 陈
    // last, so a simple string sort fails here.
    EXPECT_EQ(Items(staff), (QStringList{"陈师傅", "李师傅", "王师傅", "赵师傅"}));
    std::vector<int> ids;
    for (int i = 0; i < staff.GetCount(); ++i) ids.push_back(int(staff.GetItemData(i)));
    // The ids are in no order of their own, so this fails if the names are sorted without their
    // ids.
    EXPECT_EQ(ids, (std::vector<int>{9, 3, 7, 5}));
    EXPECT_EQ(Selected(staff), QStringLiteral("陈师傅"));
    // A second show keeps the user's choice.
    Choose(staff, 2);
    Navigate(Dispatch::kFunctionId);
    // Still four: showing the step again must not append the staff a second time.
    EXPECT_EQ(staff.GetCount(), 4);
    EXPECT_EQ(Selected(staff), QStringLiteral("王师傅"));
}

TEST_F(AuditDispatchTest, AnAcceptedDispatchOpensItsSheetAndARefusalIsShown) {
    Dispatch* dispatch = ShowStep<Dispatch>(Dispatch::kFunctionId);
    ASSERT_NE(dispatch, nullptr);
    QueryStep();
    ChooseStepRow(0);
    EXPECT_EQ(Shown(*dispatch, 1030), QStringLiteral("同意"));
    // Entry 1 of the sorted list is 李师傅 with id 3, the "3" in the block expected below.
    Choose(*dispatch->Combo(Dispatch::IDC_STAFF), 1);
    Type(*dispatch, Dispatch::IDC_NOTE, "today");
    MessageBoxHook boxes;
    int mark = Mark();
    Press(Dispatch::IDC_DISPATCH);
    QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 2);
    RequestBlock expected(1, dispatch->GetSafeHwnd(), 11424);
    expected.AddParam("5001").AddParam("1000").AddParam(QByteArray::number(kEmployee)).AddParam("3").AddParam("'today'").AddParam("1");
    EXPECT_EQ(sent[0].block, expected.Bytes());
    EXPECT_EQ(sent[1].block, RequestBlock(1, dispatch->GetSafeHwnd(), 11414).AddParam(" 1000").Bytes());
    // Polled, because the sheet may be opened after the page has gone idle.
    ASSERT_TRUE(testutil::WaitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0], QStringLiteral("http://127.0.0.1:8080/wx/dispatch.aspx"));
    EXPECT_EQ(boxes.Count(), 0);
    // The listing cleared the note; the staff choice stays.
    EXPECT_EQ(Shown(*dispatch, Dispatch::IDC_NOTE), QString());
    EXPECT_EQ(dispatch->SelectedData(Dispatch::IDC_STAFF), 3);

    // Order 5004 is refused: the message, nothing opened, listed again.
    Choose(dispatch->OrderTypeCombo(), 1);
    // The list has to be queried again for the other order type before row 0 is order 5004.
    QueryStep();
    ChooseStepRow(0);
    mark = Mark();
    Press(Dispatch::IDC_DISPATCH);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该工单的管材未到,不能派工!"));
    // Still the one sheet from the accepted dispatch.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(RequestsSince(mark, 11414).size(), 1);
}

TEST_F(AuditDispatchTest, NoStaffOrANameTypedAfterAChoiceSendsMinusOne) {
    Dispatch* dispatch = ShowStep<Dispatch>(Dispatch::kFunctionId);
    ASSERT_NE(dispatch, nullptr);
    QueryStep();
    ChooseStepRow(0);
    SkinComboBox& staff = *dispatch->Combo(Dispatch::IDC_STAFF);
    // Id 9 is selected at this point, so the -1 sent later can only come from the typing.
    ASSERT_EQ(dispatch->SelectedData(Dispatch::IDC_STAFF), 9);
    // The user types a name into the box after the chain chose the first.
    QLineEdit* edit = staff.QtCombo()->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "Zhou");
    EXPECT_EQ(staff.GetWindowTextW(), QStringLiteral("Zhou"));
    MessageBoxHook boxes;
    int mark = Mark();
    Press(Dispatch::IDC_DISPATCH);
    QList<ParsedRequest> sent = RequestsSince(mark, 11424);
    ASSERT_EQ(sent.size(), 1);
    // Param counts from 1: order, 1000, employee, then the staff id as the fourth.
    EXPECT_EQ(sent[0].Param(4), QStringLiteral("-1"));
    EXPECT_EQ(sent[0].Param(1), QStringLiteral("5001"));
}

TEST_F(AuditDispatchTest, AnEmptyStaffListSendsMinusOne) {
    // Set before the step is shown, because showing it is what requests the staff. The reply has
    // its columns but no rows.
    client.Server().SetHandler(11464, [](const ParsedRequest&) { return DevReply::Of(ResultSetBuilder(QStringList{"id", "姓名"})); });
    Dispatch* dispatch = ShowStep<Dispatch>(Dispatch::kFunctionId);
    ASSERT_NE(dispatch, nullptr);
    EXPECT_EQ(dispatch->Combo(Dispatch::IDC_STAFF)->GetCount(), 0);
    QueryStep();
    ChooseStepRow(1);
    MessageBoxHook boxes;
    const int mark = Mark();
    Press(Dispatch::IDC_DISPATCH);
    const QList<ParsedRequest> sent = RequestsSince(mark, 11424);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Param(1), QStringLiteral("5005"));
    // An empty list does not hold the dispatch back: the request still goes out, with -1 in place
    // of a staff id.
    EXPECT_EQ(sent[0].Param(4), QStringLiteral("-1"));
}
