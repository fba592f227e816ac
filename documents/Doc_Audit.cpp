/*
 * Lets an auditor list document orders by day range, decide on the selected one and act on a row
 * through its context menu. Each action sends a request, and OnReply hands the answer to its
 * handler by message code. The order id travels as the row's item data, while creator and
 * publisher ids are read from columns found by title. Apart from the order list, the handlers use
 * only the reply's last row, read by LastRow. A decision answer leads to a new query, so the list
 * then shows the server's current state.
 */
#include "Doc_Audit.h"

#include "Button.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "FtpTransfers.h"
#include "GbkText.h"
#include "MessageBoxHook.h"
#include "ResultReader.h"
#include "ServerAddress.h"
#include "SqlLiteral.h"

namespace {

constexpr DWORD kDocAuditDay = WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT | DTS_RIGHTALIGN;

using DocA = Doc_Audit;

constexpr DlgItemTemplate kDocAuditItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "工单管理->创建审核", ItemStyle::kLabel, 47, 30, 200, 12},
    {IDC_STATIC, CtlKind::Static, "时间范围：", ItemStyle::kLabel, 47, 50, 42, 10},
    {DocA::IDC_START, CtlKind::DateTime, "", kDocAuditDay, 90, 47, 64, 14},
    {DocA::IDC_END, CtlKind::DateTime, "", kDocAuditDay, 158, 47, 64, 14},
    {DocA::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 228, 47, 40, 14},
    {IDC_STATIC, CtlKind::Static, "备注：", ItemStyle::kLabel, 280, 50, 26, 10},
    {DocA::IDC_REMARK, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 306, 48, 90, 12},
    {DocA::IDC_APPROVE, CtlKind::Button, "通过", ItemStyle::kButton, 402, 47, 34, 14},
    {DocA::IDC_REJECT, CtlKind::Button, "不通过", ItemStyle::kButton, 440, 47, 36, 14},
    {DocA::IDC_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
     47, 68, 429, 180},
};

const MenuItemTemplate kDocAuditMenuItems[] = {
    {DocA::ID_DETAILS, "详情"},
    kMenuSeparator,
    {DocA::ID_DOWNLOAD, "下载  "},
    {DocA::ID_DELETE, "删除"},
    kMenuSeparator,
    {DocA::ID_CHAT_CREATOR, "与创建人会话"},
    {DocA::ID_CHAT_PUBLISHER, "与发布人会话"},
    kMenuSeparator,
    {DocA::ID_MAIL_CREATOR, "向创建人发送邮件"},
    {DocA::ID_MAIL_PUBLISHER, "向发布人发送邮件"},
};
const SubMenuTemplate kDocAuditMenuBar[] = {{"文档创建审核右击", kDocAuditMenuItems}};

// These titles are compared with the list's headings when a contact is requested. They must match
// the heading text, or RequestContact finds no column and sends nothing.
const char* const kCreatorColumn = "创建人ID";
const char* const kPublisherColumn = "发布人ID";

}  // namespace

const DialogTemplate Doc_Audit::kTemplate{268, WS_CHILD, "宋体", 9, 0, 0, 477, 261, "", PackedItems<kDocAuditItems>};
const MenuTemplate Doc_Audit::kMenu{270, kDocAuditMenuBar};
const char* const Doc_Audit::kMailSubject = "文档中心->工单管理->创建审核:";

Doc_Audit::Doc_Audit() : ModulePage(kTemplate) {
    // The list starts with one blank column, so until an order list has brought its own headings
    // the contact commands have no column to read.
    AddList(m_list, IDC_LIST, {.columns = {20}, .titles = {" "}});
    SetPageList(m_list);
    SetLook({.paper = true, .outlined = {IDC_REMARK}});
    m_start = m_end = Clock::Now();
}

Doc_Audit::~Doc_Audit() = default;

void Doc_Audit::DoDataExchange(DataExchange& dx) {
    DDX_DateTimeCtrl(dx, IDC_START, m_start);
    DDX_DateTimeCtrl(dx, IDC_END, m_end);
    DDX_Text(dx, IDC_REMARK, m_remark);
}

void Doc_Audit::QueryOrders() {
    UpdateData(TRUE);
    RequestBlock block = Request(MSG_ORDERS);
    // Whole days are asked for: the start day counts from 0:0:0 and the end day up to 23:59:59, so
    // equal dates cover one full day.
    block.AddParam(SqlLiteral::Day(m_start.date(), "0:0:0")).AddParam(SqlLiteral::Day(m_end.date(), "23:59:59"));
    Send(block);
}

// Sends one decision, 1 to approve and 2 to reject, for the selected order. The list is
// single-select, so one row is all there can be; the outcome arrives later in OnDecision.
void Doc_Audit::AuditOrder(int decision) {
    UpdateData(TRUE);
    // Searching from -1 includes row 0. The result is negative when nothing is selected, and then
    // no request goes out.
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    RequestBlock block = Request(MSG_DECISION);
    block.AddInt(int(m_list.GetItemData(row))).AddInt(EmployeeNumber()).AddParam(SqlQuote(m_remark)).AddInt(decision);
    Send(block);
}

void Doc_Audit::OnListRightClick() {
    Point screen;
    GetCursorPos(&screen);
    // Two points are needed: the menu opens at screen coordinates, while the hit test wants them
    // relative to the list. Converting the only copy would put the menu in the wrong place.
    Point inList = screen;
    m_list.ScreenToClient(&inList);
    const int row = m_list.HitTest(inList);
    if (row < 0) return;
    UINT command = 0;
    {
        // The inner block limits the hold to the time the menu is open. It ends before the switch
        // runs, so the message box of a command is not opened under it.
        ModalFlagHold hold;
        // A menu closed without a choice leaves the command at 0, which matches no case below and
        // ends in the default branch.
        command = Menu::TrackSubMenu(kMenu, 0, screen.x, screen.y, this);
    }
    switch (command) {
    case ID_DETAILS:
        AfxMessageBox(GbkText::FromUtf8("详情"));
        break;
    case ID_DOWNLOAD:
        RequestForRow(MSG_DOWNLOAD_TICKET, row);
        break;
    case ID_DELETE:
        UpdateData(TRUE);
        RequestForRow(MSG_DELETE_TICKET, row);
        break;
    case ID_CHAT_CREATOR:
        RequestContact(row, kCreatorColumn, MSG_CHAT_CONTACT);
        break;
    case ID_CHAT_PUBLISHER:
        RequestContact(row, kPublisherColumn, MSG_CHAT_CONTACT);
        break;
    case ID_MAIL_CREATOR:
        RequestContact(row, kCreatorColumn, MSG_MAIL_CONTACT);
        break;
    case ID_MAIL_PUBLISHER:
        RequestContact(row, kPublisherColumn, MSG_MAIL_CONTACT);
        break;
    default:
        break;
    }
}

void Doc_Audit::RequestForRow(uint32_t code, int row) {
    // The row was found before the menu opened, so it is compared with the present row count
    // before its item data is read.
    if (row < 0 || row >= m_list.GetItemCount()) return;
    RequestBlock block = Request(code);
    block.AddInt(int(m_list.GetItemData(row)));
    Send(block);
}

void Doc_Audit::RequestContact(int row, const char* columnTitle, uint32_t code) {
    UpdateData(TRUE);
    if (row < 0 || row >= m_list.GetItemCount()) return;
    // The column is looked up by title at each request because the columns can change with the
    // list's contents; a fixed index could send another cell as the employee id.
    const int column = FindColumn(m_list, columnTitle);
    if (column < 0) return;
    RequestBlock block = Request(code);
    block.AddParam(m_list.GetItemText(row, column));
    Send(block);
}

void Doc_Audit::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_ORDERS:
        FillPageList(data, length);
        break;
    case MSG_DOWNLOAD_TICKET:
        OnDownloadTicket(data, length);
        break;
    case MSG_DELETE_TICKET:
        OnDeleteTicket(data, length);
        break;
    case MSG_CHAT_CONTACT:
    case MSG_MAIL_CONTACT:
        OnContact(code, data, length);
        break;
    case MSG_DECISION:
        OnDecision(data, length);
        break;
    default:
        break;
    }
}

// The cells are returned by value, and an empty list means that the reply held no usable row.
// Callers test for that first, since QList::value gives an empty text for an index past the end
// and would hide a missing row.
QList<QByteArray> Doc_Audit::LastRow(const uint8_t* data, int length) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    return cells;
}

void Doc_Audit::OnDownloadTicket(const uint8_t* data, int length) {
    const QList<QByteArray> cells = LastRow(data, length);
    if (cells.isEmpty()) {
        ShowMessage(GbkText::FromUtf8("配置异常"), GbkText::FromUtf8("  服务器配置出错，请联系开发者. (代码:0x0052)"));
        return;
    }
    // User, password, host, port, folder; the file on the server and the name proposed for it.
    FtpTransfers::DownloadFileAs(cells.value(0), cells.value(1), cells.value(2), cells.value(3), cells.value(4),
                                 cells.value(6), cells.value(7), GbkText::FromUtf8("文档中心->文档下载 "), FALSE);
}

void Doc_Audit::OnDeleteTicket(const uint8_t* data, int length) {
    const QList<QByteArray> cells = LastRow(data, length);
    // A reply without a row ends here without a message, and no deletion is attempted.
    if (cells.isEmpty()) return;
    // Here the file comes first, then the ticket.
    const BOOL deleted = FtpTransfers::DeleteFtpFile(cells.value(1), cells.value(2), cells.value(3), cells.value(4),
                                                     cells.value(5), cells.value(0));
    if (deleted) {
        ShowMessage(GbkText::FromUtf8("成功"), GbkText::FromUtf8("  删除成功"));
    } else {
        ShowMessage(GbkText::FromUtf8("失败"), GbkText::FromUtf8("  删除失败"));
    }
}

// Serves both contact kinds, since their replies have the same shape: cell 2 holds the chat number
// or the mail address. The message code decides which link is built and which text is shown when
// there is none.
void Doc_Audit::OnContact(uint32_t code, const uint8_t* data, int length) {
    const bool chat = code == MSG_CHAT_CONTACT;
    const QByteArray missing = GbkText::FromUtf8(chat ? "  该员工没有留下QQ号码." : "  该员工没有留下E_Mail.");
    const QList<QByteArray> cells = LastRow(data, length);
    // A default QUrl is not valid, so a reply without a row and a cell that yields no link both
    // end at the one check below.
    const QUrl link = cells.isEmpty() ? QUrl()
                      : chat          ? ServerAddress::ChatLink(cells.value(2))
                                      : ServerAddress::MailLink(cells.value(2), GbkText::FromUtf8(kMailSubject));
    // A number that is not one is as good as none.
    if (!link.isValid()) {
        ShowMessage(GbkText::FromUtf8("信息不全"), missing);
        return;
    }
    ServerAddress::OpenLink(link);
}

void Doc_Audit::OnDecision(const uint8_t* data, int length) {
    const QList<QByteArray> cells = LastRow(data, length);
    if (cells.isEmpty()) {
        ShowMessage(GbkText::FromUtf8("异常"), GbkText::FromUtf8("  数据异常"));
        return;
    }
    // Cells 1 and 2 are the server's own title and text for the outcome. They are shown as they
    // come, and the list is queried again whether the decision was accepted or not.
    ShowMessage(cells.value(1), cells.value(2));
    QueryOrders();
}

BOOL Doc_Audit::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_QUERY: QueryOrders(); return TRUE;
        case IDC_APPROVE: AuditOrder(1); return TRUE;
        case IDC_REJECT: AuditOrder(2); return TRUE;
        default: break;
        }
    }
    // Commands other than the three buttons, and notifications other than a click, still have to
    // reach the base page.
    return ModulePage::OnCommand(id, code);
}

BOOL Doc_Audit::OnNotify(int id, NMHDR* header, LRESULT* result) {
    // The header may be null and is tested before its code is read. Only a right click in the list
    // is taken; the rest goes to the base class.
    if (header && id == IDC_LIST && header->code == NM_RCLICK) {
        OnListRightClick();
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void Doc_Audit::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // The list may not exist yet when the first size message comes, so stretching waits until it
    // does.
    if (cx < 1 || cy < 1 || !m_list.IsCreated()) return;
    StretchToMargins(IDC_LIST, true, true, cx, cy);
    Invalidate();
}
