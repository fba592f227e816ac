/*
 * Edits or adds one bank record in steps driven by replies: StartEditor asks for the banks, their
 * arrival fills the combo box and, in edit mode, triggers the copy of the record's row, and the
 * answer to a save closes the editor if it is accepted. The caption map built in SetupEditor links
 * the table's column titles to the controls. m_copied joins the two halves: CopyFromViews sets it
 * and OnSave relies on it.
 */
#include "SF_DA_BankEdit.h"

#include "B.h"
#include "CRuntime.h"
#include "DictRequests.h"
#include "GbkText.h"
#include "MainLink.h"
#include "ResultReader.h"
#include "SF_DA_Clause.h"
#include "SF_DA_InfoPage.h"
#include "SF_DA_Requests.h"
#include "SkinComboBox.h"

namespace {

using BankEd = SF_DA_BankEdit;

constexpr int kBankLabelX = 8, kBankLabelW = 66, kBankFieldX = 78, kBankFieldW = 160;

// The top of form row i, 17 units apart: row 0 is at 40 and row 6 at 142. Labels sit 2 units lower
// because they are 9 high beside fields of 12.
constexpr int BankRow(int i) { return 40 + 17 * i; }

constexpr DlgItemTemplate kBankEditItems[] = {
    {1000, CtlKind::Static, "银行名称:", ItemStyle::kLabelRight, kBankLabelX, BankRow(0) + 2, kBankLabelW, 9},
    {BankEd::IDC_BANK, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kBankFieldX,
     BankRow(0), kBankFieldW, 120},
    {1011, CtlKind::Static, "银行分理处:", ItemStyle::kLabelRight, kBankLabelX, BankRow(1) + 2, kBankLabelW, 9},
    {BankEd::IDC_BRANCH, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kBankFieldX, BankRow(1), kBankFieldW, 12},
    {1028, CtlKind::Static, "开户名:", ItemStyle::kLabelRight, kBankLabelX, BankRow(2) + 2, kBankLabelW, 9},
    {BankEd::IDC_HOLDER, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kBankFieldX, BankRow(2), kBankFieldW, 12},
    {1029, CtlKind::Static, "银行帐号:", ItemStyle::kLabelRight, kBankLabelX, BankRow(3) + 2, kBankLabelW, 9},
    {BankEd::IDC_ACCOUNT, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kBankFieldX, BankRow(3), kBankFieldW, 12},
    {1030, CtlKind::Static, "银行分理处电话:", ItemStyle::kLabelRight, kBankLabelX, BankRow(4) + 2, kBankLabelW, 9},
    {BankEd::IDC_BRANCH_PHONE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kBankFieldX, BankRow(4), kBankFieldW, 12},
    {1031, CtlKind::Static, "银行分理处手机:", ItemStyle::kLabelRight, kBankLabelX, BankRow(5) + 2, kBankLabelW, 9},
    {BankEd::IDC_BRANCH_MOBILE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kBankFieldX, BankRow(5), kBankFieldW, 12},
    {1032, CtlKind::Static, "备注:", ItemStyle::kLabelRight, kBankLabelX, BankRow(6) + 2, kBankLabelW, 9},
    {BankEd::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kBankFieldX, BankRow(6), kBankFieldW, 12},
    {BankEd::IDC_SAVE, CtlKind::Button, "Button2", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 70, 166, 50, 14},
    {BankEd::IDC_CLOSE, CtlKind::Button, "Button3", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 140, 166, 50, 14},
};

// Links a column title of the bank table to the control that shows its value. The titles have no
// ":", unlike the labels on the form.
struct BankCaption {
    const char* caption;
    int id;
};
const BankCaption kBankCaptions[] = {
    {"银行名称", BankEd::IDC_BANK},           {"银行分理处", BankEd::IDC_BRANCH},
    {"开户名", BankEd::IDC_HOLDER},           {"银行帐号", BankEd::IDC_ACCOUNT},
    {"银行分理处电话", BankEd::IDC_BRANCH_PHONE}, {"银行分理处手机", BankEd::IDC_BRANCH_MOBILE},
    {"备注", BankEd::IDC_NOTE},
};

}  // namespace

const DialogTemplate SF_DA_BankEdit::kTemplate{151, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 256, 192, "",
                                               PackedItems<kBankEditItems>};

// The edits are created without a border, so each is listed under outlined; a new edit belongs
// there too, and a new combo box under combos.
const SF_DA_Editor::Config SF_DA_BankEdit::kConfig{
    .dialogTemplate = &SF_DA_BankEdit::kTemplate,
    .inset = 5,
    .saveId = IDC_SAVE,
    .closeId = IDC_CLOSE,
    .outlined = {IDC_BRANCH, IDC_HOLDER, IDC_BRANCH_PHONE, IDC_BRANCH_MOBILE, IDC_NOTE, IDC_ACCOUNT},
    .combos = {IDC_BANK},
};

SF_DA_BankEdit::SF_DA_BankEdit() : SF_DA_Editor(kConfig) {}

SF_DA_BankEdit::~SF_DA_BankEdit() = default;

BOOL SF_DA_BankEdit::SetupEditor() {
    // The source text is UTF-8 while the list's titles are compared as GBK bytes, so the captions
    // are converted before they become keys.
    for (const auto& c : kBankCaptions) m_captions.insert(GbkText::FromUtf8(c.caption), c.id);
    return TRUE;
}

void SF_DA_BankEdit::StartEditor() { DictRequests::RequestBankList(this, SF_DA_Requests::kDictKind); }

void SF_DA_BankEdit::OnEditorReply(uint32_t code, const uint8_t* data, int length) {
    if (code == DictRequests::MSG_BANK_LIST) {
        // The banks go in before the row is copied, so that the record's bank name has an entry to
        // be matched with. In add mode there is no row to copy and the fields stay empty.
        ResultReader::FillComboFromResult(data, length, Combo(IDC_BANK), &m_scratch);
        if (m_mode == kEdit) CopyFromViews();
        return;
    }
    if (code == SF_DA_Requests::MSG_SAVE_BANK) {
        // A save that TakeAnswer does not accept leaves the editor open with the entries still in
        // it.
        if (TakeAnswer(data, length)) Finish();
    }
}

// Finds the row by its item data and copies it column by column. Columns are matched by title, so
// their order in the table does not matter. Without a page or a matching row m_copied stays false,
// and OnSave goes on refusing.
void SF_DA_BankEdit::CopyFromViews() {
    SF_DA_InfoPage* page = Page();
    if (!page) return;
    ListCtrl& list = page->CurrentList();
    const LVFINDINFO record{LVFI_PARAM, LPARAM(m_recordId)};
    // The body returns after its first pass, so only the first row with this record id is used.
    for (int row = list.FindItem(&record); row >= 0; row = list.FindItem(&record, row)) {
        for (int c = 0; c < list.GetColumnCount(); ++c) {
            LVCOLUMN column;
            column.mask = LVCF_TEXT;
            if (!list.GetColumn(c, &column)) continue;
            const QByteArray title = CRuntime::TrimBlanks(column.text);
            if (title.isEmpty()) continue;
            const int id = ControlOf(title);
            // ControlOf gives 0 for a title that has no field here, and that column is passed
            // over.
            if (id != 0) CopyValue(id, list.GetItemText(row, c));
        }
        m_copied = true;
        return;
    }
}

// Builds one of two clauses, a SET list for an existing record or a value list for a new one, and
// sends it in a block of the same shape for both.
void SF_DA_BankEdit::OnSave() {
    B* container = Page() ? Page()->Container() : nullptr;
    const int customer = container ? container->Customer() : -1;
    auto text = [this](int id) { return GetDlgItemText(id); };
    int bank = 0;
    // Kept apart from the value because the two modes treat a missing bank differently: edit
    // leaves the column out, add refuses to save.
    const bool bankChosen = SelectedData(Combo(IDC_BANK), &bank);
    SF_DA_Clause clause;
    if (m_mode == kEdit) {
        if (m_recordId < 0) return;
        // Before its row is copied every field is empty: a save would wipe the record.
        if (!m_copied) {
            Tell("  资料尚未读完,请稍后保存.");
            return;
        }
        // This part is written in every edit and has no leading comma, so each later part can
        // start with one, and leaving out the bank still gives a well-formed list.
        clause.Number(" u_hh = %d ", customer);
        if (bankChosen) clause.Number(" ,U_BankID = %d ", bank);
        clause.Text(" ,u_FLC = ''%s'' ", text(IDC_BRANCH))
            .Text(" ,u_KHM = ''%s'' ", text(IDC_HOLDER))
            .Text(" ,u_ZH = ''%s'' ", text(IDC_ACCOUNT))
            .Text(" ,u_FLCPhone = ''%s'' ", text(IDC_BRANCH_PHONE))
            .Text(" ,u_FLCHandPhone = ''%s'' ", text(IDC_BRANCH_MOBILE))
            .Text(" ,u_Remark = ''%s'' ", text(IDC_NOTE))
            .Number(" where u_id = %d ", m_recordId);
    } else {
        // Without the bank every later value would land one place early.
        if (!bankChosen) {
            Tell("  请选择银行名称.");
            return;
        }
        // These values carry no column names, so their order is fixed: customer, bank, account,
        // holder, branch, note, phone, mobile, 1. It differs from the order on the form and in the
        // SET list above.
        clause.Number(" ,%d ", customer)
            .Number(" ,%d ", bank)
            .Text(" ,''%s'' ", text(IDC_ACCOUNT))
            .Text(" ,''%s'' ", text(IDC_HOLDER))
            .Text(" ,''%s'' ", text(IDC_BRANCH))
            .Text(" ,''%s'' ", text(IDC_NOTE))
            .Text(" ,''%s'' ", text(IDC_BRANCH_PHONE))
            .Text(" ,''%s'' ", text(IDC_BRANCH_MOBILE))
            .Fixed(" ,1");
    }
    RequestBlock block = Request(SF_DA_Requests::MSG_SAVE_BANK, SF_DA_Requests::kSaveKind);
    // The parameters go by position: clause, user name, note, record id, mode. The note goes
    // twice, inside the clause and as a parameter of its own.
    block.AddParam(clause.Carried());
    block.AddParam(SF_DA_Clause::Literal(MainLink::UserName()));
    block.AddParam(SF_DA_Clause::Literal(text(IDC_NOTE)));
    block.AddInt(m_mode == kAdd ? -1 : m_recordId);
    block.AddInt(int(m_mode));
    SendSave(block);
}
