/*
 * Shows an application's final-accounts materials with their total, and saves, submits or rejects
 * the step with its date, note and message. The base dialog works from kConfig: the material list
 * is requested first and the record after it, since ReadRecord also adds up the rows already in
 * the list. Materials are edited in a separate window that m_edit owns; at most one exists, and it
 * is closed before another opens and when this dialog goes.
 */
#include "YKBZ_FinalAccounts.h"

#include "Button.h"
#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "GbkText.h"
#include "ListSetup.h"
#include "MainLink.h"
#include "Money.h"
#include "ResultReader.h"
#include "YKBZ_EditDialog.h"
#include "YKBZ_MaterialEdit.h"

#include <algorithm>

namespace {

using FA = YKBZ_FinalAccounts;

constexpr DWORD kFinalList = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL;

constexpr DlgItemTemplate kFinalAccountsItems[] = {
    {1000, CtlKind::Static, "工程决算", SS_LEFT, 22, 12, 80, 10},
    {FA::IDC_CLOSE_SMALL, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 522, 8, 13, 13},
    {1030, CtlKind::Static, "业务编号:", ItemStyle::kLabelRight, 14, 42, 48, 9},
    {FA::IDC_BUSINESS_NUMBER, CtlKind::Edit, "", ItemStyle::kEditNoBorder | ES_READONLY, 66, 40, 100, 12},
    {1031, CtlKind::Static, "决算日期:", ItemStyle::kLabelRight, 180, 42, 48, 9},
    {FA::IDC_DATE, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, 232, 40, 100, 12},
    {1032, CtlKind::Static, "业务决算:", ItemStyle::kLabelRight, 14, 62, 48, 9},
    {FA::IDC_EDIT, CtlKind::Button, "决算编辑", ItemStyle::kButton, 66, 60, 60, 14},
    {FA::IDC_TOTAL, CtlKind::Static, "", WS_VISIBLE | SS_LEFT, 136, 63, 260, 10},
    {FA::IDC_MATERIALS, CtlKind::ListCtrl, "", kFinalList, 14, 80, 521, 120},
    {1033, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 14, 210, 48, 9},
    {FA::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 66, 208, 469, 12},
    {1034, CtlKind::Static, "留言:", ItemStyle::kLabelRight, 14, 230, 48, 9},
    {FA::IDC_MESSAGE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 66, 228, 469, 12},
    {FA::IDC_SAVE, CtlKind::Button, "保存", ItemStyle::kButton, 160, 260, 50, 16},
    {FA::IDC_SUBMIT, CtlKind::Button, "提交", ItemStyle::kButton, 220, 260, 50, 16},
    {FA::IDC_REJECT, CtlKind::Button, "驳回", ItemStyle::kButton, 280, 260, 50, 16},
    {FA::IDC_CLOSE, CtlKind::Button, "关闭", ItemStyle::kButton, 340, 260, 50, 16},
};

// Bridges the chain, which calls a free function with a Wnd, to the member function. A dialog of
// another type gives FALSE and nothing is sent.
BOOL FinalAccountsListLink(Wnd* dialog, uint32_t) {
    auto* step = dynamic_cast<YKBZ_FinalAccounts*>(dialog);
    return step ? step->RequestFinalAccountsList() : FALSE;
}

const ListSetup kFinalListSetup{.pickHeader = true, .textBackground = YKBZ_EditDialog::kTextBackground};

}  // namespace

const DialogTemplate YKBZ_FinalAccounts::kTemplate{172, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 549, 289, "",
                                                   PackedItems<kFinalAccountsItems>};

// The only chain link has 0 in place of a combo id, because its answer fills a list, which
// OnOwnReply does.
const YKBZ_StepDialog::Config YKBZ_FinalAccounts::kConfig{
    .stepType = 100,
    .caption = "工程决算",
    .dialogTemplate = &kTemplate,
    .closeId = IDC_CLOSE_SMALL,
    .cancelId = IDC_CLOSE,
    .chain = {{MSG_MATERIAL_LIST, 0, FinalAccountsListLink}},
    .loadCode = MSG_LOAD_FINAL_ACCOUNTS,
    .afterLoad = {},
    .actions = {{IDC_SAVE, 8804, 0, false}, {IDC_SUBMIT, 8805, 3, true}, {IDC_REJECT, 8806, 4, true}},
    .viewOnlyDisabled = {IDC_EDIT, IDC_SAVE, IDC_SUBMIT, IDC_REJECT},
    .combos = {},
    .outlined = {IDC_NOTE, IDC_MESSAGE},
    .dayWithPressTime = true,
};

YKBZ_FinalAccounts::YKBZ_FinalAccounts() : YKBZ_StepDialog(kConfig), m_date(Clock::Now()) {}

// Covers a dialog deleted without passing through OnDestroy; after OnDestroy m_edit is empty and
// the call does nothing.
YKBZ_FinalAccounts::~YKBZ_FinalAccounts() { CloseEditor(); }

void YKBZ_FinalAccounts::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_BUSINESS_NUMBER, m_businessNumberText);
    DDX_DateTimeCtrl(dx, IDC_DATE, m_date);
    DDX_Text(dx, IDC_NOTE, m_note);
    DDX_Text(dx, IDC_MESSAGE, m_message);
}

BOOL YKBZ_FinalAccounts::SetupStepControls() { return kFinalListSetup.SetUp(m_materials, *this, IDC_MATERIALS); }

// The list is asked for by ModuleId, whereas the actions send the business number.
BOOL YKBZ_FinalAccounts::RequestFinalAccountsList() {
    RequestBlock block(kKind, GetSafeHwnd(), MSG_MATERIAL_LIST);
    block.AddInt(ModuleId());
    return MainLink::Send(block);
}

void YKBZ_FinalAccounts::OnOwnReply(uint32_t code, const uint8_t* data, int length) {
    if (code == MSG_MATERIAL_LIST) ResultReader::FillListFromResult(data, length, &m_materials, &m_scratch, &m_materialsRow);
}

void YKBZ_FinalAccounts::ReadRecord(const QList<QByteArray>& cells) {
    // Cell 0 is skipped and cells after 4 are ignored. With 3 cells last is 2: number and date are
    // read, note and message stay as they were.
    const int last = std::min<int>(4, int(cells.size()) - 1);
    for (int i = 1; i <= last; ++i) {
        switch (i) {
        case 1: m_businessNumberText = cells[i]; break;
        case 2: m_date = ReadDate(cells[i]); break;
        case 3: m_note = cells[i]; break;
        case 4: m_message = cells[i]; break;
        default: break;
        }
    }
    // The total of the list as it stands now, exact; without the column the text stays.
    const int column = YKBZ_EditDialog::Column(m_materials, "决算金额");
    // Leaves the whole method, so anything added below would also be skipped when the column is
    // missing.
    if (column < 0) return;
    Money total;
    for (int row = 0; row < m_materials.GetItemCount(); ++row) total += Money::Parse(m_materials.GetItemText(row, column));
    const QByteArray text = total.Format();
    // Pads the amount on the left to at least 12 characters: a text of 7, such as 1234.50, gets 5
    // spaces. A text longer than 12 would give a negative count, which max turns into 0, so it is
    // shown in full.
    SetDlgItemText(IDC_TOTAL, GbkText::FromUtf8("决算金额合计:") + QByteArray(std::max(0, 12 - int(text.size())), ' ') +
                                  text + GbkText::FromUtf8(" (单位:元)"));
}

bool YKBZ_FinalAccounts::CheckFields() { return CheckLength(IDC_NOTE, m_note) && CheckLength(IDC_MESSAGE, m_message); }

// Save, submit and reject send the same parameters, told apart by position alone. The business
// number is parsed from the text that the record's cell 1 supplied, so it is there only once the
// record has been read.
void YKBZ_FinalAccounts::AddActionParams(RequestBlock& block, const Action&) {
    block.AddInt(CRuntime::Atoi(m_businessNumberText));
    block.AddParam(DateLiteral(ActionDate(m_date)));
    block.AddParam(TextLiteral(m_note));
    block.AddParam(OperatorLiteral());
    block.AddParam(TextLiteral(m_message));
}

BOOL YKBZ_FinalAccounts::OnCommand(int id, int code) {
    // Only the edit button is handled here; every other command has to reach the base class, which
    // runs the buttons listed in kConfig.
    if (code == int(BN_CLICKED) && id == IDC_EDIT) {
        OpenFinalAccountsEdit();
        return TRUE;
    }
    return YKBZ_StepDialog::OnCommand(id, code);
}

BOOL YKBZ_FinalAccounts::OpenFinalAccountsEdit() {
    CloseEditor();
    m_edit = std::make_unique<YKBZ_MaterialEdit>(YKBZ_MaterialEdit::kFinalAccounts);
    // Create runs the editor's initialisation, which already sends its first requests, so the ids
    // and the opener must be set before it.
    m_edit->SetStepRecordId(ModuleId());
    m_edit->SetBusinessNumber(BusinessNumber());
    m_edit->SetOpener(this);
    // After a failure m_edit still holds the object without a window; CloseEditor allows for that
    // through IsCreated.
    if (!m_edit->Create(this)) return FALSE;
    // One whose close button could not be set up has ended and stays hidden.
    if (!m_edit->EndedInInit()) m_edit->ShowWindow(SW_SHOW);
    return TRUE;
}

void YKBZ_FinalAccounts::CloseEditor() {
    // The window goes before the object, so that messages sent during its destruction still reach
    // a complete editor and not one whose destructor is running.
    if (m_edit && m_edit->IsCreated()) m_edit->DestroyWindow();
    m_edit.reset();
}

void YKBZ_FinalAccounts::OnDestroy() {
    // The editor is owned by this window and points back to this dialog, so it has to go first.
    CloseEditor();
    YKBZ_StepDialog::OnDestroy();
}
