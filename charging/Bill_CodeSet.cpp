/*
 * Maintains the table of invoice codes through one list and one set of fields. The invoice types
 * are requested first and the code table only when their reply is in, so the type combo has its
 * items before a row can be copied into the form. A click copies the selected row into the fields,
 * SaveCode sends them back, and an outcome row leads to a fresh table, whose reply clears the
 * form.
 */
#include "Bill_CodeSet.h"

#include "CRuntime.h"
#include "DataExchange.h"
#include "DictRequests.h"
#include "GbkText.h"
#include "SqlLiteral.h"

using namespace BillCtl;

namespace {

constexpr DlgItemTemplate kCodeSetItems[] = {
    {1000, CtlKind::Static, "票据设置->票据代码", kText, 71, 49, 73, 8},
    {1010, CtlKind::ListCtrl, "", kList, 85, 75, 253, 102},
    Label("代码ID：", 134, 191),
    {1001, CtlKind::Edit, "", kEdit, 134, 191, 56, 12},
    Label("票据代码：", 134, 212),
    {1002, CtlKind::Edit, "", kEdit, 134, 212, 120, 12},
    Label("票据类型：", 133, 233),
    {1012, CtlKind::ComboBox, "", kCombo, 133, 233, 83, 125},
    Label("描述：", 134, 254),
    {1015, CtlKind::Edit, "", kEdit, 134, 254, 118, 12},
    Label("位数：", 134, 277),
    {1016, CtlKind::Edit, "", kEdit, 134, 277, 56, 12},
    {1022, CtlKind::Button, "有效：", kCheck | BS_LEFTTEXT, 102, 298, 40, 10},
    {1003, CtlKind::Button, "保存", kButton, 133, 319, 50, 14},
};

}  // namespace

const DialogTemplate Bill_CodeSet::kTemplate{239, WS_CHILD, "宋体", 9, 0, 0, 392, 407, "", PackedItems<kCodeSetItems>};

// The number edits sit on the same ids that DoDataExchange binds as text, so id and digits stay
// strings in the members and become integers only in SaveCode.
Bill_CodeSet::Bill_CodeSet() : Bill_Page(kTemplate, {.layout = Layout::Widen}, {1001, 1002, 1015, 1016}) {
    AddCombo(m_type, 1012);
    AddNumberEdit(m_idEdit, 1001);
    AddNumberEdit(m_digitsEdit, 1016);
    AddButton(1003, [this] { SaveCode(); });
}

void Bill_CodeSet::DoDataExchange(DataExchange& dx) {
    Bill_Page::DoDataExchange(dx);
    DDX_Text(dx, 1001, m_codeId);
    DDX_Text(dx, 1002, m_code);
    DDX_Text(dx, 1015, m_description);
    DDX_Text(dx, 1016, m_digits);
    DDX_Check(dx, 1022, m_valid);
}

BOOL Bill_CodeSet::RequestTypeList() { return DictRequests::RequestInvoiceTypeList(this); }

BOOL Bill_CodeSet::RequestCodeTable() { return SendSimple(MSG_BILL_CODE_TABLE); }

// Clears the texts and the valid flag and writes them to the screen. The type combo is not
// touched, so its choice carries over to the next entry.
void Bill_CodeSet::ClearCodeFields() {
    m_codeId.clear();
    m_code.clear();
    m_description.clear();
    m_digits.clear();
    m_valid = 0;
    UpdateData(FALSE);
}

void Bill_CodeSet::SelectType(const QByteArray& cell) {
    const int id = CRuntime::Atoi(cell);
    for (int i = 0; i < m_type.GetCount(); ++i) {
        // The item data is narrowed to int, the type of the parsed id, so both sides compare at
        // the same width. With item ids 1, 3, 3 and a cell of 3, the selection ends on index 2.
        if (int(LPARAM(m_type.GetItemData(i))) == id) m_type.SetCurSel(i);
    }
}

void Bill_CodeSet::ShowSelectedCode() {
    const int row = FirstSelectedRow();
    if (row < 0) {
        ClearCodeFields();
        return;
    }
    // Each cell is handed over by its column title, so these titles must match those of the reply.
    // The flag text is converted to GBK before the comparison, because the cells hold GBK bytes.
    // SelectType acts on the combo at once; the other values wait for UpdateData.
    const bool whole = CopyRow(row, {
        {"代码ID", [this](const QByteArray& cell) { m_codeId = cell; }},
        {"票据代码", [this](const QByteArray& cell) { m_code = cell; }},
        {"票据类型ID", [this](const QByteArray& cell) { SelectType(cell); }},
        {"描述", [this](const QByteArray& cell) { m_description = cell; }},
        {"位数", [this](const QByteArray& cell) { m_digits = cell; }},
        {"标志", [this](const QByteArray& cell) { m_valid = cell == GbkText::FromUtf8("有效") ? 1 : 0; }},
    });
    if (whole) UpdateData(FALSE);
}

void Bill_CodeSet::SaveCode() {
    UpdateData(TRUE);
    m_codeId = TrimBlanks(m_codeId);
    // Without an id nothing is sent, and the fields stay as typed.
    if (m_codeId.isEmpty()) return;
    const int id = CRuntime::Atoi(m_codeId);
    RequestBlock block = Request(MSG_BILL_CODE_SAVE);
    block.AddInt(id);
    block.AddParam(SqlQuote(m_code));
    block.AddInt(SelectedItemData(m_type));
    block.AddParam(SqlQuote(m_description));
    block.AddInt(CRuntime::Atoi(m_digits));
    block.AddInt(m_valid);
    block.AddInt(EmployeeNumber());
    // The mode is derived from the id alone, so typing another id over a copied row decides
    // whether the save changes a code or adds one.
    block.AddParam(SaveMode(id));
    Send(block);
}

void Bill_CodeSet::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case DictRequests::MSG_INVOICE_TYPE_LIST:
        FillComboOnce(m_type, data, length);
        RequestCodeTable();
        break;
    case MSG_BILL_CODE_TABLE:
        FillPageList(data, length);
        // Emptied after each table reply, so the fields never keep showing a row of the previous
        // table.
        ClearCodeFields();
        break;
    case MSG_BILL_CODE_SAVE:
        // Saved or refused, the table is read again.
        if (ShowOutcome(data, length).hasRow) RequestCodeTable();
        break;
    default:
        break;
    }
}

void Bill_CodeSet::OnListClick() {
    MoveRowSign();
    ShowSelectedCode();
}
