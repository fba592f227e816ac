/*
 * Reverses the charge of an issued invoice and lists the reversals made in a range of days. The
 * upper half is a cycle: QueryOriginalInvoice asks for the invoice by its number, the answer goes
 * to the base class's OnNamedInvoiceList, ReverseCharge acts on m_charges, and a true result from
 * ShowIssueOutcome starts the query again. The lower half stands alone, with its own dates and
 * list. The queries and the reversal first read the controls into the members with UpdateData, and
 * the answers come back through OnReply.
 */
#include "SFXX_ChargeReverse.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "ResultReader.h"
#include "SkinDialog.h"
#include "SqlLiteral.h"

namespace {

// The two buttons labelled 详情 are told apart only by their ids and places: 1007 serves the upper
// list and 1006 the lower one.
constexpr DlgItemTemplate kReverseItems[] = {
    {1000, CtlKind::Static, "帐务处理->费用冲红", WS_VISIBLE | SS_LEFT, 70, 43, 73, 8},
    {-1, CtlKind::Static, "营业网点:", ItemStyle::kLabelRight, 70, 62, 62, 8},
    {1012, CtlKind::ComboBox, "", ItemStyle::kDropList | WS_DISABLED, 134, 60, 97, 123},
    {-1, CtlKind::Static, "原发票代码:", ItemStyle::kLabelRight, 70, 81, 62, 8},
    {1025, CtlKind::ComboBox, "", ItemStyle::kDropList, 134, 79, 179, 100},
    {-1, CtlKind::Static, "原发票号:", ItemStyle::kLabelRight, 70, 101, 62, 8},
    {1015, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 134, 99, 124, 12},
    {1003, CtlKind::Button, "查询", ItemStyle::kButton, 134, 117, 50, 14},
    {1007, CtlKind::Button, "详情", ItemStyle::kButton, 193, 117, 50, 14},
    {1010, CtlKind::ListCtrl, "", ItemStyle::kReport, 81, 135, 391, 117},
    {-1, CtlKind::Static, "冲红发票代码:", ItemStyle::kLabelRight, 70, 261, 62, 8},
    {1026, CtlKind::ComboBox, "", ItemStyle::kDropList, 134, 259, 179, 103},
    {SFXX_IssuePage::IDC_LOCK, CtlKind::Button, "锁定", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 320, 260, 32, 10},
    {-1, CtlKind::Static, "当前发票号:", ItemStyle::kLabelRight, 70, 282, 62, 8},
    {1024, CtlKind::ComboBox, "", ItemStyle::kDropList | WS_DISABLED, 134, 280, 97, 98},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 70, 302, 62, 8},
    {1002, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 134, 300, 151, 12},
    {1004, CtlKind::Button, "冲红", ItemStyle::kButton, 295, 299, 50, 14},
    {-1, CtlKind::Static, "时间范围:", ItemStyle::kLabelRight, 70, 324, 59, 8},
    {1013, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP, 131, 322, 61, 13},
    {1014, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP, 203, 322, 61, 13},
    {1005, CtlKind::Button, "冲红查询", ItemStyle::kButton, 274, 322, 50, 14},
    {1006, CtlKind::Button, "详情", ItemStyle::kButton, 331, 321, 50, 14},
    {1011, CtlKind::ListCtrl, "", ItemStyle::kReport, 80, 339, 391, 112},
};

}  // namespace

const DialogTemplate SFXX_ChargeReverse::kTemplate{206, WS_CHILD, "宋体", 9, 0, 0, 576, 475, "",
                                                   PackedItems<kReverseItems>};

SFXX_ChargeReverse::SFXX_ChargeReverse()
    // Office, red invoice code, current number; the issued invoice's code is never locked.
    : SFXX_IssuePage(kTemplate, {.office = 1012, .code = 1026, .number = 1024, .otherCode = 1025}),
      m_from(Clock::Now()),
      m_to(Clock::Now()) {
    AddList(m_charges, 1010, {.pickHeader = true});
    AddList(m_reversals, 1011, {.pickHeader = true});
    SetPageList(m_charges);
    SetLook({.paper = true, .outlined = {1002, 1015}, .reselected = {1012, 1025, 1026, 1024}});
}

SFXX_ChargeReverse::~SFXX_ChargeReverse() = default;

void SFXX_ChargeReverse::DoDataExchange(DataExchange& dx) {
    SFXX_IssuePage::DoDataExchange(dx);
    DDX_Text(dx, 1002, m_note);
    DDX_Text(dx, 1015, m_original);
    DDX_DateTimeCtrl(dx, 1013, m_from);
    DDX_DateTimeCtrl(dx, 1014, m_to);
}

void SFXX_ChargeReverse::QueryOriginalInvoice() {
    UpdateData(TRUE);
    m_original = CRuntime::TrimBlanks(m_original);
    // The trimmed number is written back because the next UpdateData(TRUE) reads the field anew
    // and would bring the blanks back into m_original.
    SetDlgItemText(1015, m_original);
    QueryNamedInvoice(MSG_REVERSAL_QUERY, m_original);
}

void SFXX_ChargeReverse::ReverseCharge() {
    // Picks up the note, which may have been typed after the charges were listed.
    UpdateData(TRUE);
    IssueOnNamedInvoice(MSG_REVERSE_CHARGE, m_original, m_charges, m_note);
}

void SFXX_ChargeReverse::QueryReversals() {
    UpdateData(TRUE);
    RequestBlock request = Request(MSG_REVERSAL_LIST);
    // Only the dates count. The constructor sets both ends to the current time, which would
    // otherwise leave almost no range; with the same day in both pickers the request runs from
    // 0:0:1 to 23:59:59 of that day.
    request.AddParam(SqlLiteral::Day(m_from.date(), "0:0:1"));
    request.AddParam(SqlLiteral::Day(m_to.date(), "23:59:59"));
    Send(request);
}

void SFXX_ChargeReverse::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_REVERSAL_QUERY:
        OnNamedInvoiceList(data, length);
        break;
    case MSG_REVERSE_CHARGE:
        // The charges are asked for again so that the list shows the state after the reversal. The
        // query uses the number now in the field, and a false result leaves the list as it is.
        if (ShowIssueOutcome(data, length)) QueryOriginalInvoice();
        break;
    case MSG_REVERSAL_LIST: {
        // The reversal list keeps no current row: each fill starts afresh.
        int fresh = 0;
        ResultReader::FillListFromResult(data, length, &m_reversals, &m_scratch, &fresh);
        break;
    }
    case MSG_CHARGE_DETAIL:
        ShowIssueOutcome(data, length);
        break;
    default:
        // Codes other than the four above are left to the base class.
        OnGroupReply(code, data, length);
        break;
    }
}

BOOL SFXX_ChargeReverse::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case 1003:
            QueryOriginalInvoice();
            return TRUE;
        case 1004:
            ReverseCharge();
            return TRUE;
        case 1005:
            QueryReversals();
            return TRUE;
        case 1007:
            RequestDetail(m_charges);
            return TRUE;
        case 1006:
            RequestDetail(m_reversals);
            return TRUE;
        default:
            break;
        }
    }
    // The lock box has no case above, so its click goes to the base class with the other ids.
    return SFXX_IssuePage::OnCommand(id, code);
}

void SFXX_ChargeReverse::OnSize(UINT type, int cx, int cy) {
    SFXX_IssuePage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !GetDlgItem(kHeadingId) || !m_charges.IsCreated() || !m_reversals.IsCreated()) return;
    StretchToMargins(1010, true, false, cx, cy);
    StretchToMargins(1011, true, true, cx, cy);
    // A list squeezed to 50 pixels or less gets 100 instead.
    const Rect r = SkinDialog::ChildRect(*this, 1011);
    // This must follow the stretching, which sets the height tested here. A height of 50 becomes
    // 100 and 51 stays; a negative height meets the test too.
    if (r.bottom - r.top <= 50) m_reversals.MoveWindow(r.left, r.top, r.Width(), 100, FALSE);
    Invalidate();
}

void SFXX_ChargeReverse::OnMouseMove(UINT flags, Point pt) {
    // A move reaches the page when the pointer is not over an enabled child, so a hover still set
    // on the office box is cleared here. GetHover is asked first so that ClearHover does not run
    // on every move.
    if (Office().IsCreated() && Office().GetHover()) Office().ClearHover();
    SFXX_IssuePage::OnMouseMove(flags, pt);
}
