/*
 * Lets the operator find an issued invoice by code and number and have it issued again on the
 * current number. The query's reply fills the list, and only a filled list lets the re-issue
 * request go out. A re-issue reply that has a row starts the query again, so the list and the
 * current number are loaded anew. Sending, checking and reading outcomes are done by
 * SFXX_IssuePage; this class supplies the controls, the message codes and the order of the steps.
 */
#include "SFXX_InvoiceReissue.h"

#include "CRuntime.h"
#include "DataExchange.h"

namespace {

// The ids here must agree with those in the constructor, DoDataExchange, OnCommand and OnSize. The
// office and number combos start disabled: their content comes from the server's lookups, not from
// the operator.
constexpr DlgItemTemplate kReissueItems[] = {
    {1000, CtlKind::Static, "收费管理->票据重开", WS_VISIBLE | SS_LEFT, 71, 59, 73, 8},
    {-1, CtlKind::Static, "原票据代码：", ItemStyle::kLabelRight, 90, 92, 58, 8},
    {1012, CtlKind::ComboBox, "", ItemStyle::kDropList, 150, 90, 145, 130},
    {-1, CtlKind::Static, "原票据号：", ItemStyle::kLabelRight, 90, 110, 58, 8},
    {1001, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 150, 108, 131, 12},
    {1003, CtlKind::Button, "查询", ItemStyle::kButton, 300, 106, 50, 14},
    {1005, CtlKind::Button, "详情", ItemStyle::kButton, 355, 106, 50, 14},
    {1010, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 100, 126, 246, 141},
    {-1, CtlKind::Static, "营业网点：", ItemStyle::kLabelRight, 90, 279, 58, 8},
    {1014, CtlKind::ComboBox, "", ItemStyle::kDropList | WS_DISABLED, 150, 277, 116, 94},
    {-1, CtlKind::Static, "重开票据代码：", ItemStyle::kLabelRight, 84, 298, 64, 8},
    {1013, CtlKind::ComboBox, "", ItemStyle::kDropList, 150, 296, 153, 107},
    {SFXX_IssuePage::IDC_LOCK, CtlKind::Button, "锁定", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 311, 298, 32, 10},
    {-1, CtlKind::Static, "重开票据号：", ItemStyle::kLabelRight, 90, 315, 58, 8},
    {1021, CtlKind::ComboBox, "", ItemStyle::kDropList | WS_DISABLED, 150, 313, 116, 80},
    {-1, CtlKind::Static, "备注：", ItemStyle::kLabelRight, 90, 334, 58, 8},
    {1002, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 151, 332, 185, 12},
    {1004, CtlKind::Button, "重开", ItemStyle::kButton, 150, 351, 50, 14},
};

}  // namespace

const DialogTemplate SFXX_InvoiceReissue::kTemplate{242, WS_CHILD, "宋体", 9, 0, 0, 466, 459, "",
                                                    PackedItems<kReissueItems>};

SFXX_InvoiceReissue::SFXX_InvoiceReissue()
    // Office, re-issue code, re-issue number; the old invoice's code is never locked.
    : SFXX_IssuePage(kTemplate, {.office = 1014, .code = 1013, .number = 1021, .otherCode = 1012}) {
    AddList(m_list, 1010, {.pickHeader = true});
    SetPageList(m_list);
    SetLook({.paper = true, .outlined = {1001, 1002}, .reselected = {1014, 1012, 1013, 1021}});
}

SFXX_InvoiceReissue::~SFXX_InvoiceReissue() = default;

void SFXX_InvoiceReissue::DoDataExchange(DataExchange& dx) {
    SFXX_IssuePage::DoDataExchange(dx);
    DDX_Text(dx, 1001, m_old);
    DDX_Text(dx, 1002, m_note);
}

// The number is trimmed before QueryNamedInvoice tests it for empty, so a field holding only
// blanks sends nothing. Writing it back puts the trimmed text in the edit, where ReissueInvoice
// will read it again.
void SFXX_InvoiceReissue::QueryOldInvoice() {
    UpdateData(TRUE);
    m_old = CRuntime::TrimBlanks(m_old);
    UpdateData(FALSE);
    QueryNamedInvoice(MSG_REISSUE_QUERY, m_old);
}

void SFXX_InvoiceReissue::ReissueInvoice() {
    // m_old and m_note hold the values of the last exchange, so the controls are read before the
    // request is built.
    UpdateData(TRUE);
    IssueOnNamedInvoice(MSG_REISSUE_INVOICE, m_old, m_list, m_note);
}

void SFXX_InvoiceReissue::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_REISSUE_QUERY:
        OnNamedInvoiceList(data, length);
        break;
    case MSG_REISSUE_INVOICE:
        // A refusal also comes with a row and returns TRUE, so the query is repeated after it too;
        // only a reply without a row ends here.
        if (ShowIssueOutcome(data, length)) QueryOldInvoice();
        break;
    case MSG_CHARGE_DETAIL:
        // Opening the details changes no invoice, so no new query follows.
        ShowIssueOutcome(data, length);
        break;
    default:
        OnGroupReply(code, data, length);
        break;
    }
}

BOOL SFXX_InvoiceReissue::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case 1003:
            QueryOldInvoice();
            return TRUE;
        case 1004:
            ReissueInvoice();
            return TRUE;
        case 1005:
            RequestDetail(m_list);
            return TRUE;
        default:
            break;
        }
    }
    return SFXX_IssuePage::OnCommand(id, code);
}

// The height is fixed because controls lie below the list: it ends at 126 + 141 = 267 dialog units
// and the office row starts at 277. The guard covers a minimised window, whose size is 0, and a
// WM_SIZE that arrives before the controls exist.
void SFXX_InvoiceReissue::OnSize(UINT type, int cx, int cy) {
    SFXX_IssuePage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !GetDlgItem(kHeadingId) || !m_list.IsCreated()) return;
    // The list widens; its height stays.
    StretchToMargins(1010, true, false, cx, cy);
    Invalidate();
}
