// In every window of every module, pages and pop-ups alike, a load of another record fills every
// field it fills whatever the clerk typed there for the record before, and the window's action
// sends the new record's values; a reload of the record on screen keeps the typing
// (ModuleTest::SweepLoads). Lists are driven by a click and by Down; the other ways to a record
// (a search, a check) and the actions that send the fields are listed here, window by window.
#include "ModulePopUps.h"

#include "SFXX_CounterCharge.h"
#include "SFXX_Prepay.h"
#include "SFXX_ReadingEntry.h"
#include "Bill_Receive.h"
#include "ResultSetBuilder.h"
#include "WX_OrderCharge.h"
#include "WX_OrderCreate.h"
#include "WX_StepPage.h"
#include "WX_TrackEntry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

namespace {

class LoadSweepTest : public ModulePopUpsTest {
protected:
    // Types `text` into edit `id` of `window` and presses Enter there, as a clerk does.
    static void TypeAndEnterIn(Dialog& window, int id, const QString& text) {
        Type(window, id, text);
        if (auto* edit = window.GetDlgItemAs<Edit>(id); edit && edit->LineEdit()) {
            edit->LineEdit()->setFocus();
            QTest::keyClick(edit->LineEdit(), Qt::Key_Return);
        }
    }
    // The customers each search finds: the first, then the other.
    static QString Customer(int record, const char* first, const char* other) {
        return QString::fromLatin1(record == 0 ? first : other);
    }

    QList<RecordWay> Ways() {
        return {
            {"户号 and Enter", &SFXX_ReadingEntry::kTemplate,
             [](Dialog& entry, int record) {
                 TypeAndEnterIn(entry, SFXX_ReadingEntry::IDC_CUSTOMER, Customer(record, "1005", "1006"));
             }},
            {"户号 searched", &SFXX_CounterCharge::kTemplate,
             [](Dialog& counter, int record) {
                 constexpr int kByCustomerNo = 1065, kSearchText = 1023, kSearch = 1003;
                 if (auto* radio = counter.GetDlgItemAs<Button>(kByCustomerNo); radio && radio->GetCheck() != BST_CHECKED) {
                     Click(counter, kByCustomerNo);
                 }
                 Type(counter, kSearchText, Customer(record, "1001", "1002"));
                 Click(counter, kSearch);
             }},
            {"户号 queried", &SFXX_Prepay::kTemplate,
             [](Dialog& prepay, int record) {
                 Type(prepay, SFXX_Prepay::IDC_CUSTOMER, Customer(record, "1006", "1005"));
                 Click(prepay, SFXX_Prepay::IDC_QUERY);
             }},
            {"户号 checked", &WX_OrderCreate::kTemplate,
             [](Dialog& create, int record) {
                 Type(create, WX_OrderCreate::IDC_CUSTOMER, Customer(record, "1001", "1002"));
                 Click(create, WX_OrderCreate::IDC_CHECK);
             }},
            {"户号 queried", &WX_TrackEntry::kTemplate,
             [](Dialog& track, int record) {
                 Type(track, WX_TrackEntry::IDC_CUSTOMER, Customer(record, "1001", "1002"));
                 Click(track, WX_TrackEntry::IDC_QUERY_ACCOUNT);
             }},
            // The order in hand, then 查询 lists the step again with an empty pane.
            {"查询 after an order", nullptr,
             [this](Dialog& step, int record) {
                 auto* list = step.GetDlgItemAs<ListCtrl>(WX_StepPage::IDC_STEP_LIST);
                 if (record == 1 || !list || list->GetItemCount() == 0) {
                     Click(step, WX_StepPage::IDC_QUERY);
                     return;
                 }
                 ClickRow(*list, 0);
             },
             false, [](const Dialog& window) { return dynamic_cast<const WX_StepPage*>(&window) != nullptr; }},
            // Another 领票人 chosen, and 查询 shows the invoices in use.
            {"领票人 chosen and 查询", &Bill_Receive::kTemplate,
             [](Dialog& receive, int record) {
                 ComboBox& person = static_cast<Bill_Receive&>(receive).PersonCombo();
                 if (person.GetCount() < 2) return;
                 person.QtCombo()->setFocus();
                 Choose(person, record);
                 Click(receive, 1005);
             }},
            // A refused refund loads the order on screen again.
            {"退款 refused", &WX_OrderCharge::kTemplate,
             [this](Dialog& charge, int record) {
                 if (record == 0) {
                     Type(charge, WX_OrderCharge::IDC_ORDER_NUMBER, "5001");
                     Click(charge, WX_OrderCharge::IDC_QUERY);
                     return;
                 }
                 client.Server().SetHandler(WX_OrderCharge::MSG_REFUND, [](const ParsedRequest&) {
                     return DevReply::Of(ResultSetBuilder::Outcome(-1, "退款失败", "  退款金额超过已收金额!"));
                 });
                 Click(charge, WX_OrderCharge::IDC_REFUND);
                 WaitIdle();
                 client.Server().ClearHandler(WX_OrderCharge::MSG_REFUND);
             },
             true},
            // The survey loads its record again after the budget editor's save.
            {"budget editor saved", &YKBZ_Survey::kTemplate,
             [this](Dialog& survey, int record) {
                 if (record == 0) return;
                 Click(survey, YKBZ_Survey::IDC_BUDGET_EDIT);
                 WaitIdle();
                 if (auto* editor = static_cast<YKBZ_Survey&>(survey).BudgetEdit(); editor && editor->IsWindowVisible()) {
                     Click(*editor, YKBZ_MaterialEdit::IDC_SAVE);
                 }
             },
             true},
        };
    }

    QList<FieldAction> Actions() {
        return {
            // Enter in 本期行至 proposes the volume, Enter in 水量 saves.
            {&SFXX_ReadingEntry::kTemplate, 16154,
             [this](Dialog& entry) {
                 for (const int id : {SFXX_ReadingEntry::IDC_CURRENT, SFXX_ReadingEntry::IDC_VOLUME}) {
                     auto* edit = entry.GetDlgItemAs<Edit>(id);
                     if (!edit || !edit->LineEdit()) return;
                     edit->LineEdit()->setFocus();
                     QTest::keyClick(edit->LineEdit(), Qt::Key_Return);
                     WaitIdle();
                 }
             }},
            // 锁定, then 收款.
            {&SFXX_CounterCharge::kTemplate, SFXX_CounterCharge::MSG_COUNTER_CHARGE,
             [](Dialog& counter) {
                 constexpr int kLock = 1022, kCollect = 1008;
                 if (auto* lock = counter.GetDlgItemAs<Button>(kLock); lock && lock->GetCheck() != BST_CHECKED) {
                     Click(counter, kLock);
                 }
                 if (counter.GetDlgItem(kCollect)->IsWindowEnabled()) Click(counter, kCollect);
             }},
            {&SFXX_Prepay::kTemplate, SFXX_Prepay::MSG_PREPAY,
             [](Dialog& prepay) { Click(prepay, SFXX_Prepay::IDC_PREPAY); }},
            {&WX_OrderCreate::kTemplate, WX_OrderCreate::MSG_CREATE_ORDER,
             [](Dialog& create) { Click(create, WX_OrderCreate::IDC_CREATE); }},
            {&WX_TrackEntry::kTemplate, WX_TrackEntry::MSG_ENTER_READING,
             [](Dialog& track) { Click(track, WX_TrackEntry::IDC_ENTER); }},
        };
    }
};

}  // namespace

TEST_P(LoadSweepTest, ALoadOfAnotherRecordForgetsTheTypingAndAReloadKeepsIt) {
    const QList<ListPopUp> popUps = PopUps();
    const LoadSweep sweep = SweepLoads(popUps, Ways(), Actions());
    std::printf("module %d: %d pages, %d windows, %d pop-ups; %d ways to a record fill %d fields the clerk changes, "
                "%d actions\n",
                Table().number, sweep.pages, sweep.windows, sweep.popUps, sweep.ways, sweep.fields, sweep.actions);
    for (const QString& line : sweep.checked) std::printf("  %s\n", qPrintable(line));
    EXPECT_EQ(sweep.pages, ListedPageIds().size());
    EXPECT_EQ(sweep.popUps, popUps.size());
    for (const QString& fault : sweep.faults) ADD_FAILURE() << fault.toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllModules, LoadSweepTest, ::testing::Range<size_t>(0, Modules::All().size()),
                         ModuleParamName);
