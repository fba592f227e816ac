/*
 * Edits a table of invoice types through a set of fields that act as a working copy of one row. A
 * table reply fills the list and empties the fields, a click copies the row into them, and a save
 * sends them with a mode taken from the listed ids. The outcome of a save requests the table
 * again, which starts the round anew.
 */
#include "Bill_TypeSet.h"

#include "CRuntime.h"
#include "DataExchange.h"
#include "GbkText.h"
#include "SqlLiteral.h"

using namespace BillCtl;

namespace {

// The two check boxes have BS_LEFTTEXT, which puts their caption left of the box, so they need no
// separate Label.
constexpr DlgItemTemplate kTypeSetItems[] = {
    {1000, CtlKind::Static, "票据设置->票据类型", kText, 51, 46, 73, 8},
    {1010, CtlKind::ListCtrl, "", kList, 55, 74, 221, 112},
    Label("类型ID：", 111, 197),
    {1001, CtlKind::Edit, "", kEdit, 111, 197, 64, 12},
    Label("票据类型：", 111, 219),
    {1002, CtlKind::Edit, "", kEdit, 111, 219, 97, 12},
    {1022, CtlKind::Button, "增值税类：", kCheck | BS_LEFTTEXT, 61, 240, 56, 10},
    {1059, CtlKind::Button, "有效：", kCheck | BS_LEFTTEXT, 145, 240, 40, 10},
    Label("顺序号：", 111, 260),
    {1015, CtlKind::Edit, "", kEdit, 111, 260, 64, 12},
    {1008, CtlKind::Button, "保存", kButton, 109, 279, 50, 14},
};

}  // namespace

const DialogTemplate Bill_TypeSet::kTemplate{187, WS_CHILD, "宋体", 9, 0, 0, 414, 389, "", PackedItems<kTypeSetItems>};

// The id and the order number are number edits because SaveType turns both into integers.
Bill_TypeSet::Bill_TypeSet() : Bill_Page(kTemplate, {.layout = Layout::Widen}, {1001, 1002, 1015}) {
    AddNumberEdit(m_idEdit, 1001);
    AddNumberEdit(m_orderEdit, 1015);
    AddButton(1008, [this] { SaveType(); });
}

void Bill_TypeSet::DoDataExchange(DataExchange& dx) {
    Bill_Page::DoDataExchange(dx);
    DDX_Text(dx, 1001, m_typeId);
    DDX_Text(dx, 1002, m_name);
    DDX_Check(dx, 1022, m_vat);
    DDX_Text(dx, 1015, m_order);
    DDX_Check(dx, 1059, m_valid);
}

BOOL Bill_TypeSet::RequestTypeTable() { return SendCodeOnly(MSG_BILL_TYPE_TABLE); }

void Bill_TypeSet::ClearTypeFields() {
    m_typeId.clear();
    m_name.clear();
    m_order.clear();
    m_vat = 0;
    m_valid = 0;
    UpdateData(FALSE);
}

void Bill_TypeSet::ShowSelectedType() {
    const int row = FirstSelectedRow();
    if (row < 0) {
        ClearTypeFields();
        return;
    }
    // The titles must match the list's columns. The flags are compared as GBK text: 是 gives m_vat
    // 1 and any other text 0, and likewise 有效 for m_valid.
    const bool whole = CopyRow(row, {
        {"类型ID", [this](const QByteArray& cell) { m_typeId = cell; }},
        {"票据类型", [this](const QByteArray& cell) { m_name = cell; }},
        {"增值税类", [this](const QByteArray& cell) { m_vat = cell == GbkText::FromUtf8("是") ? 1 : 0; }},
        {"标志", [this](const QByteArray& cell) { m_valid = cell == GbkText::FromUtf8("有效") ? 1 : 0; }},
        {"顺序号", [this](const QByteArray& cell) { m_order = cell; }},
    });
    // After a missing column the controls keep their old contents, and the next UpdateData(TRUE)
    // overwrites the members already copied.
    if (whole) UpdateData(FALSE);
}

void Bill_TypeSet::SaveType() {
    UpdateData(TRUE);
    // Trimming comes before the test so that an id of blanks alone counts as empty and sends
    // nothing.
    m_typeId = TrimBlanks(m_typeId);
    if (m_typeId.isEmpty()) return;
    // The same number is sent and looked up in the list: " 7 " becomes 7, and the mode is "1" if
    // row id 7 is listed, otherwise "2".
    const int id = CRuntime::Atoi(m_typeId);
    RequestBlock block = Request(MSG_BILL_TYPE_SAVE);
    block.AddInt(id);
    block.AddParam(SqlQuote(m_name));
    block.AddInt(m_vat);
    block.AddInt(m_valid);
    block.AddInt(CRuntime::Atoi(m_order));
    block.AddParam(SaveMode(id));
    Send(block);
}

void Bill_TypeSet::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_BILL_TYPE_TABLE:
        FillPageList(data, length);
        ClearTypeFields();
        break;
    // Without an outcome row nothing is requested, and the list and fields stay as they are.
    case MSG_BILL_TYPE_SAVE:
        // Saved or refused, the table is read again.
        if (ShowOutcome(data, length).hasRow) RequestTypeTable();
        break;
    default:
        break;
    }
}

void Bill_TypeSet::OnListClick() {
    // The returned row is not needed, as ShowSelectedType looks up the selection itself; a click
    // that leaves no row selected clears the fields.
    MoveRowSign();
    ShowSelectedType();
}
