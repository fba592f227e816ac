/*
 * Lays out the receipt page and adds to the shared run page the in-use figures and the cancelling
 * of a receipt. Sending and listing runs are inherited. Each reply is offered to OnRunReply first,
 * and only codes it declines reach the switch here. A cancellation that returns an outcome row
 * leads back to QueryRuns, so the list is read again afterwards.
 */
#include "Bill_Receive.h"

#include "DataExchange.h"
#include "ResultReader.h"
#include "SqlLiteral.h"

#include <QList>

using namespace BillCtl;

namespace {

// Positions are in dialog units, and the ids must agree with those used in the constructors and
// DoDataExchange. Label works back from its control: for 107, 75 and the default width 48 it
// starts at 56, 77 and ends at 104, leaving a gap of 3.
constexpr DlgItemTemplate kReceiveItems[] = {
    {1000, CtlKind::Static, "票据管理->领票", kText, 51, 52, 57, 8},
    Label("领票人:", 107, 75),
    {1012, CtlKind::ComboBox, "", kCombo, 107, 75, 68, 300},
    {-1, CtlKind::GroupBox, "正在使用发票信息:", WS_VISIBLE, 71, 99, 231, 84},
    Label("合计:", 108, 118, 30),
    {1016, CtlKind::Edit, "", kEdit, 108, 118, 68, 12},
    Label("已开出:", 220, 117, 36),
    {1017, CtlKind::Edit, "", kEdit, 220, 117, 55, 12},
    Label("未开出:", 108, 143, 30),
    {1018, CtlKind::Edit, "", kEdit, 108, 143, 68, 12},
    Label("作废:", 219, 141, 36),
    {1019, CtlKind::Edit, "", kEdit, 219, 141, 58, 12},
    {1005, CtlKind::Button, "查询", kButton, 123, 159, 50, 14},
    Label("票据代码:", 125, 192),
    {1014, CtlKind::ComboBox, "", kCombo, 125, 192, 116, 116},
    Label("起始发票号:", 125, 212),
    {1001, CtlKind::Edit, "", kEdit, 125, 212, 96, 12},
    Label("终止发票号:", 125, 230),
    {1002, CtlKind::Edit, "", kEdit, 125, 230, 96, 12},
    Label("备注:", 125, 245),
    {1015, CtlKind::Edit, "", kEdit, 125, 245, 177, 12},
    {1004, CtlKind::Button, "领票", kButton, 125, 263, 50, 14},
    {-1, CtlKind::Static, "", kLine, 70, 293, 234, 1},
    {-1, CtlKind::Static, "领票记录查询:", kText, 71, 300, 53, 8},
    Label("开始时间:", 123, 316),
    {1049, CtlKind::DateTime, "", kDate, 123, 316, 58, 15},
    Label("结束时间:", 229, 316, 40),
    {1050, CtlKind::DateTime, "", kDate, 229, 316, 66, 15},
    {1003, CtlKind::Button, "查询", kButton, 302, 316, 50, 14},
    Label("取消领票:", 125, 339),
    {1020, CtlKind::Edit, "", kEdit, 125, 339, 162, 12},
    {1006, CtlKind::Button, "取消领票", kButton, 302, 337, 50, 14},
    {1010, CtlKind::ListCtrl, "", kList, 75, 360, 303, 105},
};

}  // namespace

const DialogTemplate Bill_Receive::kTemplate{189, WS_CHILD, "宋体", 9, 0, 0, 434, 472, "", PackedItems<kReceiveItems>};

// Buttons 1003 and 1004 and both combos are registered by the base constructor, so only this
// page's own two buttons are added. The final true has the last number upper-cased like the first.
Bill_Receive::Bill_Receive()
    : Bill_RunPage(kTemplate, {1001, 1002, 1015, 1016, 1017, 1018, 1019, 1020},
                   {MSG_BILL_RECEIVE, MSG_BILL_RECEIVE_QUERY}, true) {
    AddButton(1005, [this] { QueryInUse(); });
    AddButton(1006, [this] { CancelReceive(); });
}

void Bill_Receive::DoDataExchange(DataExchange& dx) {
    Bill_RunPage::DoDataExchange(dx);
    DDX_Text(dx, 1016, m_total);
    DDX_Text(dx, 1017, m_issued);
    DDX_Text(dx, 1018, m_notIssued);
    DDX_Text(dx, 1019, m_voided);
    DDX_Text(dx, 1020, m_cancelNote);
}

void Bill_Receive::QueryInUse() {
    UpdateData(TRUE);
    const int receiver = SelectedItemData(m_person);
    RequestBlock block = Request(MSG_BILL_IN_USE);
    for (int i = 0; i < 4; ++i) block.AddInt(receiver);
    Send(block);
}

// Only the last row of the result counts. If it cannot be read or has no cells, the figures
// already shown stay.
void Bill_Receive::OnInUseReply(const uint8_t* data, int length) {
    QList<QByteArray> cells;
    if (!ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch) || cells.isEmpty()) return;
    // A shorter row leaves the figures it lacks empty.
    m_total = cells.value(0);
    // The reply's order differs from the page's: not issued comes before issued. Cells 100, 40,
    // 55, 5 show 55 as 已开出 and 40 as 未开出.
    m_notIssued = cells.value(1);
    m_issued = cells.value(2);
    m_voided = cells.value(3);
    UpdateData(FALSE);
}

void Bill_Receive::CancelReceive() {
    // Brings the note from edit 1020 into m_cancelNote, which is what the request takes.
    UpdateData(TRUE);
    SendForSelectedRow(MSG_BILL_RECEIVE_CANCEL, m_cancelNote, "1");
}

void Bill_Receive::OnReply(uint32_t code, const uint8_t* data, int length) {
    if (OnRunReply(code, data, length)) return;
    switch (code) {
    case MSG_BILL_IN_USE:
        OnInUseReply(data, length);
        break;
    case MSG_BILL_RECEIVE_CANCEL:
        // An outcome row is enough here, whatever its result, so a refused cancellation also
        // reloads the list. QueryRuns reads the date controls again and so uses the range now on
        // the page.
        if (ShowOutcome(data, length).hasRow) QueryRuns();
        break;
    default:
        break;
    }
}
