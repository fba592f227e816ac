#pragma once
// 帐务处理->帐务工单复核 (function id 17724): the accounting work orders passed on for review in
// the upper half (复核 or 发还) and for confirmation in the lower half (确定 or 发还), each half
// with its date range and note. A click on an order shows the order's water types and, beside
// them, the customer's. Nothing loads until the operator queries; each action is answered with
// an outcome row that is shown whatever it says, and both halves are listed again.
#include "ModulePage.h"
#include "SkinListCtrl.h"

#include <QByteArray>
#include <QDateTime>

class SFXX_AcctOrderReview : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 212

    static constexpr uint32_t MSG_REVIEW_ORDERS = 17734;
    static constexpr uint32_t MSG_REVIEW_WATER_TYPES = 17744;
    static constexpr uint32_t MSG_CONFIRM_ORDERS = 17754;
    static constexpr uint32_t MSG_REVIEW_PASS = 17547;
    static constexpr uint32_t MSG_REVIEW_RETURN = 17548;
    static constexpr uint32_t MSG_CONFIRM_PASS = 17549;
    static constexpr uint32_t MSG_CONFIRM_RETURN = 17550;
    // Review actions go with this request kind.
    static constexpr uint32_t kActionKind = 2;

    enum : int {
        IDC_REVIEW_NOTE = 1001,
        IDC_CONFIRM_NOTE = 1002,
        IDC_REVIEW_QUERY = 1003,
        IDC_REVIEW_PASS = 1004,
        IDC_REVIEW_RETURN = 1005,
        IDC_CONFIRM_QUERY = 1006,
        IDC_CONFIRM_PASS = 1007,
        IDC_CONFIRM_RETURN = 1008,
        IDC_REVIEW_LIST = 1010,
        IDC_REVIEW_ORDER_TYPES = 1011,
        IDC_REVIEW_FROM = 1013,
        IDC_REVIEW_CUSTOMER_TYPES = 1014,
        IDC_CONFIRM_TO = 1015,
        IDC_CONFIRM_LIST = 1048,
        IDC_REVIEW_TO = 1049,
        IDC_CONFIRM_FROM = 1050,
        IDC_CONFIRM_CUSTOMER_TYPES = 1073,
        IDC_CONFIRM_ORDER_TYPES = 1081,
    };

    SFXX_AcctOrderReview();
    ~SFXX_AcctOrderReview() override;

    // 查询 of each half: 17734 (whose reply brings 17754) and 17754.
    BOOL QueryReviewOrders();
    BOOL QueryConfirmOrders();
    // 工单复核, 工单发还 (upper), 工单确定, 工单发还 (lower), kind 2.
    BOOL ReviewPass();
    BOOL ReviewReturn();
    BOOL ConfirmPass();
    BOOL ConfirmReturn();

    // State, for the module and its tests.
    SkinListCtrl& ReviewList() { return m_reviewList; }
    SkinListCtrl& ReviewOrderTypes() { return m_reviewOrderTypes; }
    SkinListCtrl& ReviewCustomerTypes() { return m_reviewCustomerTypes; }
    SkinListCtrl& ConfirmList() { return m_confirmList; }
    SkinListCtrl& ConfirmOrderTypes() { return m_confirmOrderTypes; }
    SkinListCtrl& ConfirmCustomerTypes() { return m_confirmCustomerTypes; }
    int CurrentHalf() const { return m_half; }
    int CurrentReview() const { return m_reviewRow; }
    int CurrentConfirm() const { return m_confirmRow; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    // A click in the half's order list: ">" on the chosen order, its water types asked for.
    void OnOrderClick(int half);
    BOOL SendReviewAction(uint32_t code, int half, int mode);
    void OnActionReply(const uint8_t* data, int length);
    void OnOrderTypesReply(const uint8_t* data, int length);
    SkinListCtrl& OrderList(int half) { return half == 1 ? m_reviewList : m_confirmList; }
    int& OrderRow(int half) { return half == 1 ? m_reviewRow : m_confirmRow; }

    int m_half = -1;

    int m_reviewRow = -1;
    int m_reviewCustomerTypeRow = -1;
    int m_reviewOrderTypeRow = -1;
    int m_confirmRow = -1;
    int m_confirmCustomerTypeRow = -1;
    int m_confirmOrderTypeRow = -1;

    SkinListCtrl m_reviewList;
    SkinListCtrl m_reviewOrderTypes;
    SkinListCtrl m_confirmCustomerTypes;
    SkinListCtrl m_confirmOrderTypes;
    SkinListCtrl m_reviewCustomerTypes;
    SkinListCtrl m_confirmList;

    QDateTime m_reviewFrom;
    QDateTime m_reviewTo;
    QByteArray m_reviewNote;
    QDateTime m_confirmFrom;
    QDateTime m_confirmTo;
    QByteArray m_confirmNote;
};
