/*
 * Builds tables of closures that drive real windows by clicks and keys; the sweeps run them later,
 * so building a table opens nothing. A module's number picks its list of pop-ups, and each entry
 * ties a name and a dialog template to a function that navigates to the right page, chooses a row
 * and presses the button. Where another dialog comes up on the way, a further function answers it.
 * Two more tables, keyed by template, tell how to bring a record into a window and how to send its
 * fields. The closures capture the fixture or plain values, so they must run while the test that
 * built them is alive.
 */
#pragma once
// The suite's fixture for the sweeps that open every module's pop-ups as a clerk does: the module
// of Modules::All() the parameter names, and its pop-ups with lists, each with the way a clerk
// opens it against the sample data.
#include "CWnd_SF_DA.h"
#include "CWnd_YKBZ.h"
#include "DA_Frame.h"
#include "DXPT_SmsCreate.h"
#include "DXPT_SmsImport.h"
#include "Dlg_Input.h"
#include "Doc_Right.h"
#include "FileDialog.h"
#include "ModalFlagHold.h"
#include "ModuleDialogs.h"
#include "ModuleTest.h"
#include "Modules.h"
#include "Perm_Period.h"
#include "Perm_PeriodAdd.h"
#include "Perm_RoleAssign.h"
#include "Perm_StaffPick.h"
#include "PopupMenu.h"
#include "RSDA_AssessReg.h"
#include "RSDA_FilterDlg.h"
#include "RSDA_RelatedList.h"
#include "RSDA_SalaryAdjust.h"
#include "RSDA_SalarySet.h"
#include "RSDA_SalaryStd.h"
#include "RSDA_SalaryStdEdit.h"
#include "RSDA_StaffList.h"
#include "SF_DA_BatchEdit.h"
#include "SF_DA_CustList.h"
#include "SF_DA_InfoPage.h"
#include "SF_DA_QueryBar.h"
#include "SF_DA_ReductionEdit.h"
#include "SF_DA_WaterTypeEdit.h"
#include "TestUtil.h"
#include "YKBZ_Charge.h"
#include "YKBZ_FinalAccounts.h"
#include "YKBZ_Filing.h"
#include "YKBZ_Installation.h"
#include "YKBZ_MaterialEdit.h"
#include "YKBZ_MaterialKindSet.h"
#include "YKBZ_MaterialSpecSet.h"
#include "YKBZ_StaffSet.h"
#include "YKBZ_Survey.h"
#include "YKBZ_WaterTypeEdit.h"

#include "B.h"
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

#include <gtest/gtest.h>

#include <string>

// The parameter is an index into Modules::All(), not a module number; the number comes from
// Table().number. Helpers here report a missing page or window with EXPECT and then return, as
// EXPECT does not stop the test and the next line would use a null pointer.
class ModulePopUpsTest : public ModuleTest, public ::testing::WithParamInterface<size_t> {
protected:
    // GetParam() may be called this early because googletest sets the parameter before it
    // constructs the fixture. The suites draw it from 0 up to the size of Modules::All(), which
    // keeps both subscripts in range.
    ModulePopUpsTest() : ModuleTest(Modules::All()[GetParam()].table(), Modules::All()[GetParam()].registerTable) {}

    // The page of the module's table that is a `PageClass`, shown; nullptr without one.
    template <class PageClass>
    PageClass* ShowPageOf() {
        // Each id is navigated to before its page is asked for and tested by type, so a page found
        // is the one on screen when this returns. Without a match the module is left on the last
        // id listed.
        for (int id : ListedPageIds()) {
            Navigate(id);
            if (auto* page = dynamic_cast<PageClass*>(Module()->Frame().PageForFunction(id))) return page;
        }
        return nullptr;
    }

    // --- the module's pop-ups with lists, each opened as a clerk opens it -----------------------
    QList<ListPopUp> PopUps() {
        // The case labels are module numbers. A module not named here gets an empty list, and the
        // suites then expect a count of zero pop-ups rather than failing.
        switch (Table().number) {
        case 3: return PermissionPopUps();
        case 6: return DocumentPopUps();
        case 7: return SmsPopUps();
        case 9: return HrPopUps();
        case 1: return ArchivePopUps();
        case 2: return ConnectionPopUps();
        default: return {};
        }
    }

    // 增加 on the role assignment page, a role clicked.
    QList<ListPopUp> PermissionPopUps() {
        return {{"staff pick", &Perm_StaffPick::kTemplate, [this] {
                     auto* page = ShowPageOf<Perm_RoleAssign>();
                     EXPECT_NE(page, nullptr);
                     // With an empty role list the opener ends here without a failure of its own,
                     // and 增加 is not pressed.
                     if (!page || page->RoleList().GetItemCount() == 0) return;
                     ClickRow(page->RoleList(), 0);
                     // Whatever the click on the role sets off has to settle first, since 增加 works
                     // on the role chosen.
                     WaitIdle();
                     Click(*page, 1003);
                 }}};
    }

    // The rights of a new document, made as the creation window makes it.
    QList<ListPopUp> DocumentPopUps() {
        return {{"document rights", &Doc_Right::kTemplate, [this] {
                     // The dialog object lives on the stack for the length of its modal run, so
                     // anything done to the pop-up has to happen before DoModal returns.
                     Doc_Right rights(Module());
                     ModalFlagHold::DoModal(rights);
                 }}};
    }

    // EXCEL导入 on the order page with the sample workbook, its column and sheet as offered.
    QList<ListPopUp> SmsPopUps() {
        return {{"phone-list import", &DXPT_SmsImport::kTemplate,
                 [this] {
                     auto* page = ShowPageOf<DXPT_SmsCreate>();
                     EXPECT_NE(page, nullptr);
                     if (!page) return;
                     // The file name is queued before the click because the click is what asks for
                     // it. The hook is a local, so it lasts until the click has returned and does
                     // not reach the next opener.
                     FileDialog::Hook files;
                     files.PushFileName(testutil::RunDir() + QStringLiteral("/sms-phone-list.xls"));
                     Click(*page, DXPT_SmsCreate::IDC_IMPORT_EXCEL);
                 },
                 [](Dialog& d) {
                     // Returning false leaves a dialog of another class, such as the import
                     // itself, to the caller; returning true tells that this one has been dealt
                     // with. The prompt is accepted with what it already holds.
                     if (!dynamic_cast<Dlg_Input*>(&d)) return false;
                     Click(d, IDOK);
                     return true;
                 }}};
    }

    // The roster with 营业所 listed and its row `row` chosen (0: 张伟, 1: 王静).
    RSDA_StaffList* Roster(int row) {
        // Rows count from 0, so row 1 needs at least two rows in the list. A missing page or
        // department fails the test, while a list that is too short gives nullptr without a
        // failure, and callers must check for it.
        auto* roster = ShowPage<RSDA_StaffList>(RSDA_StaffList::kFunctionId);
        EXPECT_NE(roster, nullptr);
        if (!roster) return nullptr;
        HTREEITEM dept = FindTreeItem(roster->Tree(), QStringLiteral("营业所"));
        EXPECT_NE(dept, nullptr);
        if (!dept) return nullptr;
        // The department is clicked and the window left to settle before the rows are counted, as
        // the list is filled by that click.
        ClickTreeItem(roster->Tree(), dept);
        WaitIdle();
        if (roster->List().GetItemCount() <= row) return nullptr;
        ClickRow(roster->List(), row);
        WaitIdle();
        return roster;
    }
    // An action of the roster's menu on its row `row`.
    std::function<void()> RosterAction(UINT command, int row = 0) {
        // Command and row are captured by value, because the closure runs long after this call has
        // returned.
        return [this, command, row] {
            if (RSDA_StaffList* roster = Roster(row)) {
                // The menu's answer is queued before the right click that opens the menu. The row
                // has been chosen by Roster() already, so the command acts on the same row that is
                // clicked here.
                PopupMenuHook menu;
                menu.PushAnswer(command);
                ClickRow(roster->List(), row, Qt::NoModifier, Qt::RightButton);
            }
        };
    }
    QList<ListPopUp> HrPopUps() {
        return {
            {"staff history list", &RSDA_RelatedList::kTemplate, RosterAction(RSDA_StaffList::ID_WORK_HISTORY)},
            {"salary standards", &RSDA_SalaryStd::kTemplate, RosterAction(RSDA_StaffList::ID_ADJUST)},
            // 编辑明细 on 绩效工资 of 张伟's salary standards.
            {"salary adjustment register", &RSDA_SalaryAdjust::kTemplate, RosterAction(RSDA_StaffList::ID_ADJUST),
             [this](Dialog& d) {
                 // This runs on the standards dialog that ID_ADJUST opens first; any other dialog
                 // gets false and is left alone. The wait lets its list fill before the rows are
                 // counted.
                 auto* standards = dynamic_cast<RSDA_SalaryStd*>(&d);
                 if (!standards) return false;
                 WaitIdle();
                 PopupMenuHook menu;
                 menu.PushAnswer(RSDA_SalaryStd::ID_EDIT_DETAILS);
                 // Index 1 is the second row, hence the test for more than one. With fewer rows no
                 // menu opens and the register does not come up.
                 if (standards->List().GetItemCount() > 1) ClickRow(standards->List(), 1, Qt::NoModifier, Qt::RightButton);
                 // The standards dialog is closed whether or not a row was clicked; left open, it
                 // would keep the roster's menu action from coming to its end.
                 d.EndDialog(IDCANCEL);
                 return true;
             }},
            {"assessment register", &RSDA_AssessReg::kTemplate, RosterAction(RSDA_StaffList::ID_ASSESS_PERSON, 1)},
            // 筛选 with two conditions added.
            {"staff filter", &RSDA_FilterDlg::kTemplate,
             [this] {
                 if (RSDA_StaffList* roster = Roster(0)) Click(*roster, RSDA_StaffList::IDC_FILTER);
             },
             {},
             [](Dialog& d) {
                 // This function works on the filter itself once it is open, unlike the one before
                 // it in the entry, which is for dialogs on the way and is empty here. Two presses
                 // give two conditions to move between.
                 Click(d, RSDA_FilterDlg::IDC_ADD);
                 Click(d, RSDA_FilterDlg::IDC_ADD);
             }},
            // 修改 on the salary standards' settings, the first standard chosen.
            {"salary standard items", &RSDA_SalaryStdEdit::kTemplate,
             [this] {
                 auto* page = ShowPage<RSDA_SalarySet>(RSDA_SalarySet::kFunctionId);
                 EXPECT_NE(page, nullptr);
                 if (!page) return;
                 // A missing or empty list skips the choice but not the button below, which is
                 // then pressed with no row chosen.
                 if (auto* standards = page->GetDlgItemAs<ListCtrl>(RSDA_SalarySet::IDC_STD_LIST);
                     standards && standards->GetItemCount() > 0) {
                     ClickRow(*standards, 0);
                     WaitIdle();
                 }
                 Click(*page, RSDA_SalarySet::IDC_MODIFY_STD);
             }},
        };
    }

    // The customer archive with the sample customers found and the one in `row` chosen (0: 1001
    // ... 4: 1005).
    CWnd_SF_DA* Archive(int row) {
        // The search text "1" finds the sample customers, and the row is an index into what was
        // found: Archive(2) needs at least three rows and chooses 1003. Too few rows give nullptr
        // without a failure, a module of another class fails the test.
        auto* archive = dynamic_cast<CWnd_SF_DA*>(Module());
        EXPECT_NE(archive, nullptr);
        if (!archive) return nullptr;
        SF_DA_QueryBar& bar = archive->WorkArea().QueryBar();
        bar.SetDlgItemText(SF_DA_QueryBar::IDC_SEARCH_TEXT, "1");
        Click(bar, SF_DA_QueryBar::IDC_FIND);
        WaitIdle();
        ListCtrl& customers = archive->WorkArea().CustList().List();
        if (customers.GetItemCount() <= row) return nullptr;
        ClickRow(customers, row);
        WaitIdle();
        return archive;
    }
    QList<ListPopUp> ArchivePopUps() {
        return {
            // 编辑 on the water-use types of 1003, who has two of each.
            {"archive water-use editor", &SF_DA_WaterTypeEdit::kTemplate,
             [this] {
                 if (CWnd_SF_DA* archive = Archive(2)) {
                     // The customer is chosen first and the view opened after it. InfoPage() is
                     // asked for once Navigate has run, so that the button pressed belongs to the
                     // view just shown.
                     Navigate(7154);
                     if (SF_DA_InfoPage* views = archive->WorkArea().InfoContainer().InfoPage()) {
                         Click(*views, SF_DA_InfoPage::IDC_EDIT);
                     }
                 }
             }},
            // The tool button over the customers found.
            {"archive batch editor", &SF_DA_BatchEdit::kTemplate,
             [this] {
                 if (CWnd_SF_DA* archive = Archive(0)) Click(*archive, CWnd_SF_DA::kToolButtonId);
             }},
        };
    }

    // The module window's tool buttons and its step dialogs with their editors.
    std::function<void()> ToolButton(int id) {
        // The id is captured by value and Module() is looked up when the closure runs, not when
        // the table is built.
        return [this, id] { Click(*Module(), id); };
    }
    // Opens a business's step, and with a nonzero editButton goes on to press that button in it.
    // Step(60, 2024002, 201) stops at the survey; the same call with IDC_BUDGET_EDIT as its last
    // argument brings up the budget editor over it.
    std::function<void()> Step(int type, int businessNumber, int moduleId, int editButton = 0) {
        return [this, type, businessNumber, moduleId, editButton] {
            auto* module = dynamic_cast<CWnd_YKBZ*>(Module());
            EXPECT_NE(module, nullptr);
            if (!module) return;
            // The survey has an opening call of its own, which takes no type; the other steps
            // share OpenStep.
            if (type == 60) {
                module->OpenSurvey(businessNumber, 1, moduleId);
            } else {
                module->OpenStep(type, businessNumber, 1, moduleId);
            }
            WaitIdle();
            // The dialog is fetched from its slot after the wait, when the step has been opened.
            // If the slot is empty the button is skipped without a failure.
            Dialog* step = module->SlotDialog(CWnd_YKBZ::SlotOfStep(type));
            if (editButton && step) Click(*step, editButton);
        };
    }
    QList<ListPopUp> ConnectionPopUps() {
        return {
            {"surveyor settings", &YKBZ_StaffSet::kSurveyorTemplate, ToolButton(CWnd_YKBZ::IDC_SURVEYOR)},
            {"constructor settings", &YKBZ_StaffSet::kConstructorTemplate, ToolButton(CWnd_YKBZ::IDC_CONSTRUCTOR)},
            {"material category settings", &YKBZ_MaterialKindSet::kTemplate, ToolButton(CWnd_YKBZ::IDC_MATERIAL_KIND)},
            {"material size settings", &YKBZ_MaterialSpecSet::kTemplate, ToolButton(CWnd_YKBZ::IDC_MATERIAL_SPEC)},
            {"survey step", &YKBZ_Survey::kTemplate, Step(60, 2024002, 201)},
            {"budget editor", &YKBZ_MaterialEdit::kBudgetTemplate, Step(60, 2024002, 201, YKBZ_Survey::IDC_BUDGET_EDIT)},
            {"water-use split editor", &YKBZ_WaterTypeEdit::kTemplate,
             Step(60, 2024002, 201, YKBZ_Survey::IDC_WATER_TYPE_EDIT)},
            {"budget charge step", &YKBZ_Charge::kBudgetChargeTemplate, Step(80, 2024007, 403)},
            {"final-accounts step", &YKBZ_FinalAccounts::kTemplate, Step(100, 2024008, 602)},
            {"final-accounts editor", &YKBZ_MaterialEdit::kFinalAccountsTemplate,
             Step(100, 2024008, 602, YKBZ_FinalAccounts::IDC_EDIT)},
            {"final-accounts charge step", &YKBZ_Charge::kFinalChargeTemplate, Step(120, 2024010, 802)},
        };
    }

    // --- the ways to a record and the actions that send a record, window by window -----------
    // Types `text` into edit `id` of `window` and presses Enter there, as a clerk does.
    static void TypeAndEnterIn(Dialog& window, int id, const QString& text) {
        // The text goes in before Enter, since Enter acts on what the edit holds. If the edit or
        // its Qt line edit is missing, the key press is left out.
        Type(window, id, text);
        if (auto* edit = window.GetDlgItemAs<Edit>(id); edit && edit->LineEdit()) {
            edit->LineEdit()->setFocus();
            QTest::keyClick(edit->LineEdit(), Qt::Key_Return);
        }
    }
    // The customers each search finds: the first, then the other; record 2 is a number nobody has.
    static QString Customer(int record, const char* first, const char* other) {
        // Customer(0, "1005", "1006") gives 1005, record 1 gives 1006 and record 2 gives 9999. A
        // number other than 0 and 2 is taken as the other customer.
        return record == 2 ? QStringLiteral("9999") : QString::fromLatin1(record == 0 ? first : other);
    }

    // Each function gets the window and a record number: 0 for the first record, 1 for the other,
    // 2 for nobody where the entry allows it. The flag after the function is true for the ways
    // that load the record on screen again. The ids at the end of an entry are fields exempt when
    // nobody is found.
    QList<RecordWay> RecordWays() {
        return {
            // Nobody keeps the readings, their dates and 存在拆换信息, as the page's own rule says.
            {"户号 and Enter", &SFXX_ReadingEntry::kTemplate,
             [](Dialog& entry, int record) {
                 TypeAndEnterIn(entry, SFXX_ReadingEntry::IDC_CUSTOMER, Customer(record, "1005", "1006"));
             },
             false, {}, true,
             {1026, 1023, 1046, 1021, 1058, 1057, 1060, 1062, 1061, SFXX_ReadingEntry::IDC_CURRENT, 1059,
              SFXX_ReadingEntry::IDC_VOLUME, 1063, 1064}},
            {"户号 searched", &SFXX_CounterCharge::kTemplate,
             [](Dialog& counter, int record) {
                 constexpr int kByCustomerNo = 1065, kSearchText = 1023, kSearch = 1003;
                 // The search kind is settled before the text is typed and searched, so that the
                 // number is looked up as a customer number. A radio button already checked is not
                 // clicked again.
                 if (auto* radio = counter.GetDlgItemAs<Button>(kByCustomerNo); radio && radio->GetCheck() != BST_CHECKED) {
                     Click(counter, kByCustomerNo);
                 }
                 Type(counter, kSearchText, Customer(record, "1001", "1002"));
                 Click(counter, kSearch);
             },
             false, {}, true},
            {"户号 queried", &SFXX_Prepay::kTemplate,
             [](Dialog& prepay, int record) {
                 Type(prepay, SFXX_Prepay::IDC_CUSTOMER, Customer(record, "1006", "1005"));
                 Click(prepay, SFXX_Prepay::IDC_QUERY);
             },
             false, {}, true},
            {"户号 checked", &WX_OrderCreate::kTemplate,
             [](Dialog& create, int record) {
                 Type(create, WX_OrderCreate::IDC_CUSTOMER, Customer(record, "1001", "1002"));
                 Click(create, WX_OrderCreate::IDC_CHECK);
             },
             false, {}, true},
            {"户号 queried", &WX_TrackEntry::kTemplate,
             [](Dialog& track, int record) {
                 Type(track, WX_TrackEntry::IDC_CUSTOMER, Customer(record, "1001", "1002"));
                 Click(track, WX_TrackEntry::IDC_QUERY_ACCOUNT);
             },
             // 查询户号 names the readings listed below it, which nobody's account leaves.
             false, {}, true, {WX_TrackEntry::IDC_QUERY_CUSTOMER}},
            // The order in hand, then 查询 lists the step again with an empty pane.
            {"查询 after an order", nullptr,
             [this](Dialog& step, int record) {
                 // This entry has no template; its predicate takes in every window derived from
                 // WX_StepPage. Record 0 clicks the first order, record 1 presses 查询. An empty
                 // list, or a window without one, also falls back to 查询.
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
                 // The cast is unchecked and rests on the entry's template, which ties this
                 // function to Bill_Receive windows. The record number serves as the index in the
                 // combo box: 0 is the first person, 1 the second. With fewer than two there is no
                 // other record to load, so nothing is pressed.
                 ComboBox& person = static_cast<Bill_Receive&>(receive).PersonCombo();
                 if (person.GetCount() < 2) return;
                 person.QtCombo()->setFocus();
                 Choose(person, record);
                 Click(receive, 1005);
             }},
            // A refused refund loads the order on screen again.
            {"退款 refused", &WX_OrderCharge::kTemplate,
             [this](Dialog& charge, int record) {
                 // Record 0 brings order 5001 on screen. A later record keeps that order and has a
                 // refund refused, so it must come after record 0, or there would be no order to
                 // load again.
                 if (record == 0) {
                     Type(charge, WX_OrderCharge::IDC_ORDER_NUMBER, "5001");
                     Click(charge, WX_OrderCharge::IDC_QUERY);
                     return;
                 }
                 // The refusal is made by a handler set for this one request, with -1 as its
                 // outcome, so it does not depend on the amounts in the sample data.
                 client.Server().SetHandler(WX_OrderCharge::MSG_REFUND, [](const ParsedRequest&) {
                     return DevReply::Of(ResultSetBuilder::Outcome(-1, "退款失败", "  退款金额超过已收金额!"));
                 });
                 Click(charge, WX_OrderCharge::IDC_REFUND);
                 // The reply has to arrive before the handler is cleared, or the refund could be
                 // answered by the server's usual handling. Clearing it keeps the refusal from
                 // reaching later refunds in the same test.
                 WaitIdle();
                 client.Server().ClearHandler(WX_OrderCharge::MSG_REFUND);
             },
             true},
            // The survey loads its record again after the budget editor's save.
            {"budget editor saved", &YKBZ_Survey::kTemplate,
             [this](Dialog& survey, int record) {
                 // Record 0 needs no step: the survey already shows its record when it is opened
                 // from the pop-up table.
                 if (record == 0) return;
                 Click(survey, YKBZ_Survey::IDC_BUDGET_EDIT);
                 WaitIdle();
                 // The editor stays open beside the survey after the click, so it is reached
                 // through the survey and saved if it is visible. The cast relies on the entry's
                 // template, as for the invoices above.
                 if (auto* editor = static_cast<YKBZ_Survey&>(survey).BudgetEdit(); editor && editor->IsWindowVisible()) {
                     Click(*editor, YKBZ_MaterialEdit::IDC_SAVE);
                 }
             },
             true},
        };
    }

    // Each entry names a window's template, the number of the request its action sends, and the
    // steps that send it. The steps type nothing, so the request carries what the fields hold at
    // that moment.
    QList<FieldAction> FieldActions() {
        return {
            // Enter in 本期行至 proposes the volume, Enter in 水量 saves.
            {&SFXX_ReadingEntry::kTemplate, 16154,
             [this](Dialog& entry) {
                 // The order matters: the first Enter fills in the volume that the second one
                 // saves, and the wait between them lets the proposal arrive. A missing edit ends
                 // the whole action, so 水量 is not saved without the step before it.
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
                 // A lock already on is left as it is, since clicking a checked box could release
                 // it. 收款 is then pressed if it is enabled; otherwise the action ends without a
                 // charge.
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

    // The pop-ups with number fields, each opened as a clerk opens it.
    QList<ListPopUp> NumberPopUps() {
        // Kept apart from PopUps(), so the sweeps over lists do not open these. The period entry
        // depends on the module having such a page, whatever its number; the others go by module
        // number, and a module can get both kinds.
        QList<ListPopUp> popUps;
        // 增加 on the permission periods, on the first node of the tree below its root.
        if (const int periods = PeriodPageId()) {
            // The page id is captured by value, as the variable ends with this if statement while
            // the closure runs later.
            popUps << ListPopUp{"period add", &Perm_PeriodAdd::kTemplate, [this, periods] {
                                    auto* page = ShowPage<Perm_Period>(periods);
                                    EXPECT_NE(page, nullptr);
                                    if (!page) return;
                                    TreeCtrl& tree = page->PermTree();
                                    HTREEITEM root = tree.GetRootItem();
                                    // The root's first child is taken, or the root itself when it
                                    // has no children. An empty tree ends the opener before
                                    // anything is clicked.
                                    HTREEITEM node = root ? tree.GetChildItem(root) : nullptr;
                                    if (!node) node = root;
                                    if (!node) return;
                                    ClickTreeItem(tree, node);
                                    WaitIdle();
                                    Click(*page, 1003);
                                }};
        }
        switch (Table().number) {
        case 1:
            // 增加 on the reductions of 1001.
            popUps << ListPopUp{"archive reduction editor", &SF_DA_ReductionEdit::kTemplate, [this] {
                                    // The steps run as in the water-use editor above: customer,
                                    // view, then the button of the view now shown.
                                    if (CWnd_SF_DA* archive = Archive(0)) {
                                        Navigate(7164);
                                        if (SF_DA_InfoPage* views = archive->WorkArea().InfoContainer().InfoPage()) {
                                            Click(*views, SF_DA_InfoPage::IDC_ADD);
                                        }
                                    }
                                }};
            break;
        case 2:
            // No edit button is given, so both closures stop at the step dialog itself.
            popUps << ListPopUp{"installation step", &YKBZ_Installation::kTemplate, Step(90, 2024004, 501)};
            popUps << ListPopUp{"filing step", &YKBZ_Filing::kTemplate, Step(130, 2024005, 901)};
            break;
        default: break;
        }
        return popUps;
    }

    // The first function id of the module's permission-period page, 0 without one.
    int PeriodPageId() const {
        // Pages of the right kind but without function ids are passed over, so front() is not
        // called on an empty list. The caller tests the result as a condition, which makes 0 mean
        // that there is no such page.
        for (const ModuleTable::Page& page : Table().pages) {
            if (page.kind == ModuleTable::Page::Kind::Period && !page.functionIds.empty()) {
                return page.functionIds.front();
            }
        }
        return 0;
    }
};

// "Module<number>", for the suites' test names.
inline std::string ModuleParamName(const ::testing::TestParamInfo<size_t>& info) {
    // The index is turned into the module's own number, so a test keeps its name when the order of
    // Modules::All() changes. googletest wants these names unique within a suite and made of
    // letters, digits and underscores, so two modules must not share a number.
    return "Module" + std::to_string(Modules::All()[info.param].table().number);
}
