#pragma once
// The audit page of document creation orders (工单管理->创建审核): the auditor picks a day range,
// 查询 lists the orders created in it, and 通过 or 不通过 sends the decision for the selected
// order with the remark, then lists again. A right click on an order offers its details, the
// download or the deletion of its file by FTP (with the server's ticket, used once and never
// kept, logged or shown), and a chat or a mail to its creator or publisher. Choosing the page
// sends nothing; the list keeps the last query's orders.
#include "ModulePage.h"
#include "PopupMenu.h"
#include "SkinListCtrl.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>

class Doc_Audit : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 268
    static constexpr int kFunctionId = 22024;

    static constexpr int IDC_REMARK = 1001;
    static constexpr int IDC_QUERY = 1003;
    static constexpr int IDC_APPROVE = 1004;
    static constexpr int IDC_REJECT = 1005;
    static constexpr int IDC_LIST = 1010;
    static constexpr int IDC_START = 1013;
    static constexpr int IDC_END = 1049;

    static constexpr uint32_t MSG_ORDERS = 22094;
    static constexpr uint32_t MSG_DOWNLOAD_TICKET = 22104;
    static constexpr uint32_t MSG_DELETE_TICKET = 22114;
    static constexpr uint32_t MSG_CHAT_CONTACT = 22124;
    static constexpr uint32_t MSG_MAIL_CONTACT = 22134;
    static constexpr uint32_t MSG_DECISION = 22144;

    // Menu 270, on an order.
    static const MenuTemplate kMenu;
    static constexpr UINT ID_DETAILS = 32795;
    static constexpr UINT ID_DOWNLOAD = 32796;
    static constexpr UINT ID_CHAT_CREATOR = 32797;
    static constexpr UINT ID_CHAT_PUBLISHER = 32798;
    static constexpr UINT ID_MAIL_CREATOR = 32799;
    static constexpr UINT ID_MAIL_PUBLISHER = 32800;
    static constexpr UINT ID_DELETE = 32801;

    // The subject of a mail to a creator or publisher (UTF-8).
    static const char* const kMailSubject;

    Doc_Audit();
    ~Doc_Audit() override;

    // 查询, 通过 (1) and 不通过 (2), as the user presses them.
    void QueryOrders();
    void AuditOrder(int decision);
    // A right click on the list at the cursor.
    void OnListRightClick();

    SkinListCtrl& List() { return m_list; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    // A request of this page with the order's document id; nothing for a row not in the list.
    void RequestForRow(uint32_t code, int row);
    // A chat or mail request for the row's creator or publisher, by the column so titled.
    void RequestContact(int row, const char* columnTitle, uint32_t code);
    void OnDownloadTicket(const uint8_t* data, int length);
    void OnDeleteTicket(const uint8_t* data, int length);
    void OnContact(uint32_t code, const uint8_t* data, int length);
    void OnDecision(const uint8_t* data, int length);
    QList<QByteArray> LastRow(const uint8_t* data, int length);

    SkinListCtrl m_list;
    QDateTime m_start;
    QDateTime m_end;
    QByteArray m_remark;
};
