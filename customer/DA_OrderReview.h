#pragma once
// The change-order review page of the customer-service module (档案工单->工单审核): it lists
// the archive change orders raised in a period, as the server returns them, and approves
// ("通过") or stops ("中止") the selected order with a note. After each answer the server's
// words are shown and the period is listed again, so a handled order goes when the server no
// longer lists it. Showing the page sends nothing: the list fills on "查询".
#include "ModulePage.h"
#include "SkinListCtrl.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>

class DA_OrderReview : public ModulePage {
public:
    static const DialogTemplate kTemplate;
    static constexpr int kFunctionId = 51524;

    // Controls.
    static constexpr int IDC_TITLE = 1000;
    static constexpr int IDC_NOTE = 1001;
    static constexpr int IDC_QUERY = 1003;
    static constexpr int IDC_APPROVE = 1004;
    static constexpr int IDC_STOP = 1005;
    static constexpr int IDC_ORDER_LIST = 1010;
    static constexpr int IDC_FIRST_DAY = 1013;
    static constexpr int IDC_LAST_DAY = 1049;

    static constexpr uint32_t MSG_QUERY_ORDERS = 51534;
    static constexpr uint32_t MSG_APPROVE_ORDER = 51544;
    static constexpr uint32_t MSG_STOP_ORDER = 51554;

    DA_OrderReview();
    ~DA_OrderReview() override;

    // 查询: the orders from the first day's 0:0:0 to the last day's 23:59:59 (the order of the
    // two days is the server's business).
    void QueryOrders();
    // 通过 and 中止: the first selected order with the employee and the note; nothing without one.
    void ApproveOrder() { ActOnOrder(MSG_APPROVE_ORDER); }
    void StopOrder() { ActOnOrder(MSG_STOP_ORDER); }

    SkinListCtrl& OrderList() { return m_list; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void ActOnOrder(uint32_t code);
    void OnOrderActionReply(const uint8_t* data, int length);

    SkinListCtrl m_list;
    QDateTime m_firstDay;
    QDateTime m_lastDay;
    QByteArray m_note;
};
