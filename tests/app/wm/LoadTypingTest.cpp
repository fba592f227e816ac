// What a clerk typed for one record and did not save, on a real desktop with the desktop's own
// keys and clicks: the next record found, checked or entered is loaded as it is, and what the
// window then sends is that record's; a void's fields are emptied by its answer; a reload of the
// record on screen keeps the typing.
#include "DesktopFixture.h"
#include "Bill_BuyVoid.h"
#include "CWnd_Bill.h"
#include "CWnd_SFXX.h"
#include "CWnd_WX.h"
#include "MessageBoxHook.h"
#include "ModuleRegistry.h"
#include "PressHold.h"
#include "SFXX_CounterCharge.h"
#include "SFXX_ReadingEntry.h"
#include "WX_OrderCreate.h"
#include "YKBZ_MaterialEdit.h"
#include "YKBZ_Survey.h"

#include <optional>
#include <string>

namespace {

using desktop_test::kDesktopReturnKey;
using desktop_test::WindowManagerTest;
using testutil::FromGbk;
using testutil::Gbk;
using testutil::WaitUntil;

class DesktopLoadTest : public WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        if (HasFatalFailure()) return;
        ModuleWnd::Register(CWnd_SFXX::Table());
        ModuleWnd::Register(CWnd_WX::Table());
        ModuleWnd::Register(CWnd_Bill::Table());
    }
    void TearDown() override {
        for (const ModuleTable* t : {&CWnd_SFXX::Table(), &CWnd_WX::Table(), &CWnd_Bill::Table()}) {
            ModuleRegistry::Unregister(t->number);
        }
        WindowManagerTest::TearDown();
    }
    // The page of node `functionId` of module `number`, shown in the active main window.
    template <class PageClass>
    PageClass* Show(int number, int functionId) {
        if (!WaitUntil([&] { return Active(Main()); }, 10000) || !OpenModule(number)) return nullptr;
        Navigate(functionId);
        auto* page = dynamic_cast<PageClass*>(Module()->Frame().PageForFunction(functionId));
        if (page && !WaitUntil([&] { return page->GetWidget()->isVisible(); }, 5000)) return nullptr;
        return page;
    }
    // Return on the desktop's keyboard, to the control with the focus.
    bool PressReturn() { return probe.PressKey(kDesktopReturnKey); }
    // Waits until a request `code` came since `mark` and the client is idle; its last one.
    std::optional<ParsedRequest> Sent(int mark, uint32_t code) {
        if (!client.Server().WaitForRequest(code, 10000, mark).has_value() || !WaitIdle()) return {};
        return RequestsSince(mark, code).last();
    }
    // What field `id` shows (UTF-8).
    static std::string Text(Wnd& window, int id) { return window.GetDlgItem(id)->GetWindowTextW().toStdString(); }

    MessageBoxHook boxes;
};

}  // namespace

// 窗口收费: 500 typed as 收款金额 for 1001, then 1002 found (due 60.00): 锁定 and 收款 charge 1002
// with 60.00 received and no change.
TEST_F(DesktopLoadTest, TheCounterChargesTheNextCustomerWithItsOwnAmount) {
    using Counter = SFXX_CounterCharge;
    constexpr int kByCustomerNo = 1065, kSearchText = 1023, kSearch = 1003, kReceived = 1018, kChange = 1020,
                  kLock = 1022, kCollect = 1008;
    auto* counter = Show<Counter>(CWnd_SFXX::Table().number, 16034);
    ASSERT_NE(counter, nullptr);
    if (counter->GetDlgItemAs<Button>(kByCustomerNo)->GetCheck() != BST_CHECKED) ASSERT_TRUE(Press(*counter, kByCustomerNo));
    const auto find = [&](const char* customer) {
        ASSERT_TRUE(TypeInto(*counter, kSearchText, customer));
        const int mark = Mark();
        ASSERT_TRUE(Press(*counter, kSearch));
        ASSERT_TRUE(Sent(mark, Counter::MSG_CUSTOMER_BALANCE).has_value()) << "nothing loaded for " << customer;
        ASSERT_EQ(counter->CustomerId(), QByteArray(customer).toInt());
    };
    find("1001");
    ASSERT_TRUE(TypeInto(*counter, kReceived, "500"));
    find("1002");
    EXPECT_EQ(Text(*counter, kReceived), "60.00");
    EXPECT_EQ(Text(*counter, kChange), "0.00");

    if (counter->GetDlgItemAs<Button>(kLock)->GetCheck() != BST_CHECKED) ASSERT_TRUE(Press(*counter, kLock));
    const int mark = Mark();
    ASSERT_TRUE(Press(*counter, kCollect));
    const std::optional<ParsedRequest> charge = Sent(mark, Counter::MSG_COUNTER_CHARGE);
    ASSERT_TRUE(charge.has_value()) << "收款 sent nothing";
    ASSERT_EQ(charge->params.size(), 24);
    EXPECT_EQ(charge->params[8].toStdString(), "1002");
    EXPECT_EQ(charge->params[13].toStdString(), "60.00");  // due
    EXPECT_EQ(charge->params[14].toStdString(), "60.00");  // received
    EXPECT_EQ(charge->params[17].toStdString(), "0.00");   // change
}

// 创建工单: 1001 checked, 联系电话 changed, 1002 checked: the order for 1002 carries 1002's phone.
TEST_F(DesktopLoadTest, AnOrderForTheNextCustomerCarriesItsOwnContactPhone) {
    using Create = WX_OrderCreate;
    auto* create = Show<Create>(CWnd_WX::Table().number, Create::kFunctionId);
    ASSERT_NE(create, nullptr);
    const auto check = [&](const char* customer) {
        ASSERT_TRUE(TypeInto(*create, Create::IDC_CUSTOMER, customer));
        const int mark = Mark();
        ASSERT_TRUE(Press(*create, Create::IDC_CHECK));
        ASSERT_TRUE(Sent(mark, Create::MSG_CHECK_CUSTOMER).has_value()) << customer << " was not checked";
    };
    check("1001");
    const std::string phoneOf1001 = Text(*create, Create::IDC_PHONE);
    ASSERT_TRUE(TypeInto(*create, Create::IDC_PHONE, "99999999"));
    check("1002");
    EXPECT_EQ(Text(*create, Create::IDC_PHONE), "0571-8801232");

    const int mark = Mark();
    ASSERT_TRUE(Press(*create, Create::IDC_CREATE));
    const std::optional<ParsedRequest> order = Sent(mark, Create::MSG_CREATE_ORDER);
    ASSERT_TRUE(order.has_value()) << "创建工单 sent nothing";
    ASSERT_GT(order->params.size(), 8);
    EXPECT_EQ(order->params[1].toStdString(), "1002");
    EXPECT_EQ(order->params[8].toStdString(), "'0571-8801232'") << "1001's phone was " << phoneOf1001;
}

// 抄表录入: 1005 entered, 444 typed as 本期行至 and not saved, 1006 entered: Return, Return saves 1006
// with its own reading.
TEST_F(DesktopLoadTest, TheNextMeterIsSavedWithItsOwnReading) {
    using Entry = SFXX_ReadingEntry;
    auto* entry = Show<Entry>(CWnd_SFXX::Table().number, 16064);
    ASSERT_NE(entry, nullptr);
    const auto enter = [&](const char* customer) {
        ASSERT_TRUE(TypeInto(*entry, Entry::IDC_CUSTOMER, customer));
        const int mark = Mark();
        ASSERT_TRUE(PressReturn());
        ASSERT_TRUE(Sent(mark, Entry::MSG_PENDING_METER_CHANGES).has_value()) << customer << " was not loaded";
        ASSERT_EQ(entry->LoadedCustomer(), QByteArray(customer).toInt());
    };
    enter("1005");
    ASSERT_TRUE(TypeInto(*entry, Entry::IDC_CURRENT, "444"));
    enter("1006");
    EXPECT_EQ(Text(*entry, Entry::IDC_CURRENT), "1500");

    // The focus went to 本期行至: Return proposes the volume, Return in 水量 saves.
    ASSERT_TRUE(WaitUntil([&] { return entry->GetDlgItem(Entry::IDC_CURRENT)->GetWidget()->hasFocus(); }, 5000));
    ASSERT_TRUE(PressReturn());
    ASSERT_TRUE(WaitUntil([&] { return entry->GetDlgItem(Entry::IDC_VOLUME)->GetWidget()->hasFocus(); }, 5000));
    const int mark = Mark();
    ASSERT_TRUE(PressReturn());
    const std::optional<ParsedRequest> save = Sent(mark, 16154);
    ASSERT_TRUE(save.has_value()) << "the reading was not saved";
    ASSERT_EQ(save->params.size(), 22);
    EXPECT_EQ(save->params[1].toStdString(), "1006");
    EXPECT_EQ(save->params[8].toStdString(), "1500");  // 本期行至
}

// 购票作废: the void's answer empties 起始发票号, 终止发票号 and 备注, so a second 作废 does not void
// the same run again.
TEST_F(DesktopLoadTest, ASecondVoidPressDoesNotVoidTheSameRunAgain) {
    constexpr int kStart = 1001, kEnd = 1002, kNote = 1015, kVoid = 1004;
    auto* page = Show<Bill_BuyVoid>(CWnd_Bill::Table().number, 11674);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(TypeInto(*page, kStart, "a1"));
    ASSERT_TRUE(TypeInto(*page, kEnd, "a9"));
    ASSERT_TRUE(TypeInto(*page, kNote, "x"));
    int mark = Mark();
    ASSERT_TRUE(Press(*page, kVoid));
    const std::optional<ParsedRequest> first = Sent(mark, Bill_BuyVoid::MSG_BILL_BUY_VOID_QUERY);
    ASSERT_TRUE(first.has_value()) << "the void was not answered";
    const QList<ParsedRequest> voids = RequestsSince(mark, Bill_BuyVoid::MSG_BILL_BUY_VOID);
    ASSERT_EQ(voids.size(), 1);
    EXPECT_EQ(voids[0].params.value(4).toStdString(), "'a1'");
    for (const int id : {kStart, kEnd, kNote}) EXPECT_EQ(Text(*page, id), "") << id;

    mark = Mark();
    ASSERT_TRUE(Press(*page, kVoid));
    ASSERT_TRUE(WaitIdle());
    // The void emptied the run's fields, and a press without a first number voids nothing.
    EXPECT_TRUE(RequestsSince(mark, Bill_BuyVoid::MSG_BILL_BUY_VOID).isEmpty()) << "the void was sent again";
}

// 业务查勘: 留言 typed and not saved survives the reload that the budget editor's save makes, which
// fills the fields no one typed in.
TEST_F(DesktopLoadTest, TheSurveysMessageSurvivesTheBudgetEditorsSave) {
    ASSERT_TRUE(WaitUntil([&] { return Active(Main()); }, 10000));
    YKBZ_Survey* survey = OpenSurvey();
    ASSERT_NE(survey, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Managed(survey->GetWidget()) && Active(survey->GetWidget()); }, 10000));
    const std::string note = Text(*survey, YKBZ_Survey::IDC_NOTE);
    ASSERT_TRUE(TypeInto(*survey, YKBZ_Survey::IDC_MESSAGE, "call first"));
    // A field the clerk did not type in, changed by the program: the reload shows the record's.
    survey->SetDlgItemText(YKBZ_Survey::IDC_NOTE, "x");
    ASSERT_TRUE(Press(*survey, YKBZ_Survey::IDC_BUDGET_EDIT));
    ASSERT_TRUE(WaitUntil([&] { return survey->BudgetEdit() && Managed(survey->BudgetEdit()->GetWidget()); }, 10000))
        << "the budget editor did not open";
    YKBZ_MaterialEdit* editor = survey->BudgetEdit();
    // 保存 saves the rows the editor shows: on a loaded machine its load may not have gone out
    // yet when the window is up.
    ASSERT_TRUE(WaitUntil([&] { return editor->Grid().GetItemCount() > 0; }, 10000)) << "the budget did not load";
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(WaitUntil([&] { return Active(editor->GetWidget()); }, 10000));
    const int mark = Mark();
    ASSERT_TRUE(Press(*editor, YKBZ_MaterialEdit::IDC_SAVE));
    // A click made while the window manager still places the new editor can land beside its
    // button: once nothing went out, the clerk presses again.
    if (!WaitUntil([&] { return !CodesSince(mark).isEmpty(); }, 3000)) {
        ASSERT_TRUE(Press(*editor, YKBZ_MaterialEdit::IDC_SAVE));
    }
    ASSERT_TRUE(Sent(mark, YKBZ_Survey::MSG_LOAD_SURVEY).has_value())
        << "the survey was not loaded again; sent: " << ::testing::PrintToString(CodesSince(mark));
    EXPECT_EQ(Text(*survey, YKBZ_Survey::IDC_MESSAGE), "call first");
    EXPECT_EQ(Text(*survey, YKBZ_Survey::IDC_NOTE), note);
}
