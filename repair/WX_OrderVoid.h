#pragma once
// 工单管理->工单作废 (function id 11189): an order found by its number (查询), its cost items
// shown when it is clicked, and the application for its void with a remark (申请作废), which
// the void-audit page then passes or refuses. Showing the page loads nothing.
#include "SkinListCtrl.h"
#include "WX_ListPage.h"

#include <QByteArray>

class WX_OrderVoid : public WX_ListPage {
public:
    static const DialogTemplate kTemplate;  // IDD 230
    static constexpr int kFunctionId = 11189;

    static constexpr uint32_t MSG_FIND_ORDER = 11191;
    static constexpr uint32_t MSG_ORDER_COSTS = 11344;
    static constexpr uint32_t MSG_APPLY_VOID = 20524;

    static constexpr int IDC_ORDER_NUMBER = 1001;
    static constexpr int IDC_REMARK = 1002;
    static constexpr int IDC_QUERY = 1003;
    static constexpr int IDC_APPLY = 1004;
    static constexpr int IDC_ORDER_LIST = 1010;
    static constexpr int IDC_COST_LIST = 1014;

    WX_OrderVoid();
    ~WX_OrderVoid() override;

    // 查询: nothing for a number that formats as "0".
    BOOL QueryVoidOrder();
    // 申请作废 for the selected order.
    BOOL ApplyVoid();

    SkinListCtrl& OrderList() { return m_orders; }
    SkinListCtrl& CostList() { return m_costs; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    SkinListCtrl m_orders;
    SkinListCtrl m_costs;
    QByteArray m_orderNumber;
    QByteArray m_remark;
};
