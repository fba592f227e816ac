#pragma once
// 帐务处理->呆帐处理 (function id 17824): a customer's unpaid water-fee items through the bad-debt
// procedure. An arrears item is put on a bad-debt work order (创建工单), the order is confirmed
// or cancelled, a written-off item is put up for recovery (申请恢复), and the application is
// agreed or refused; every step can be traced over a date range. The page sends one request per
// action, shows the server's message whatever it says and lists the action's block again.
// Nothing loads until the operator queries.
#include "ModulePage.h"
#include "SkinListCtrl.h"

#include <QByteArray>
#include <QDateTime>

class SFXX_BadDebt : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 213

    static constexpr uint32_t MSG_BAD_DEBT_ORDERS = 17834;
    static constexpr uint32_t MSG_BAD_DEBT_CREATE = 17844;
    static constexpr uint32_t MSG_BAD_DEBT_CONFIRM = 17845;
    static constexpr uint32_t MSG_BAD_DEBT_CANCEL = 17846;
    static constexpr uint32_t MSG_RECOVERY_APPLY = 17847;
    static constexpr uint32_t MSG_RECOVERY_AGREE = 17849;
    static constexpr uint32_t MSG_RECOVERY_REFUSE = 17850;
    static constexpr uint32_t MSG_BAD_DEBTS = 17854;
    static constexpr uint32_t MSG_RECOVERY_APPLICATIONS = 17864;
    static constexpr uint32_t MSG_BAD_DEBT_TRACKING = 17874;

    // The five blocks, top to bottom.
    enum Block : int { kArrears = 0, kOrders, kBadDebts, kRecoveries, kTracking, kBlocks };

    enum : int {
        IDC_CUSTOMER = 1001,
        IDC_BAD_DEBT_CUSTOMER = 1002,
        IDC_QUERY_ARREARS = 1003,
        IDC_CREATE = 1004,
        IDC_QUERY_ORDERS = 1005,
        IDC_CONFIRM = 1006,
        IDC_CANCEL = 1007,
        IDC_QUERY_BAD_DEBTS = 1008,
        IDC_APPLY = 1009,
        IDC_ARREARS = 1010,
        IDC_BAD_DEBTS = 1011,
        IDC_QUERY_RECOVERIES = 1012,
        IDC_ORDER_FROM = 1013,
        IDC_ORDERS = 1014,
        IDC_RECOVERY_TO = 1015,
        IDC_CREATE_NOTE = 1016,
        IDC_ORDER_NOTE = 1017,
        IDC_APPLY_NOTE = 1018,
        IDC_RECOVERY_NOTE = 1019,
        IDC_RECOVERIES = 1048,
        IDC_ORDER_TO = 1049,
        IDC_RECOVERY_FROM = 1050,
        IDC_AGREE = 1071,
        IDC_TRACKING = 1073,
        IDC_REFUSE = 1074,
        IDC_QUERY_TRACKING = 1075,
        IDC_TRACK_FROM = 1088,
        IDC_TRACK_TO = 1089,
    };
    static constexpr int kListIds[kBlocks] = {IDC_ARREARS, IDC_ORDERS, IDC_BAD_DEBTS, IDC_RECOVERIES, IDC_TRACKING};

    SFXX_BadDebt();
    ~SFXX_BadDebt() override;

    // 查询 1003 and 1008: the trimmed number above 0, else nothing.
    BOOL QueryArrears();
    BOOL QueryBadDebts();
    // 查询 1005, 查询 1012, 跟踪查询 1075: whole days, not compared.
    BOOL QueryOrders();
    BOOL QueryRecoveries();
    BOOL QueryTracking();
    // The six actions; nothing without a selected row (or, but for 创建工单, a 水ID column).
    BOOL SendAction(uint32_t code, int action);

    SkinListCtrl& List(int block) { return m_lists[block]; }
    int LastAction() const { return m_lastBlock; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    BOOL SendCustomerQuery(uint32_t code, const QByteArray& typed);
    BOOL SendDays(uint32_t code, const QDateTime& from, const QDateTime& to);
    void OnActionReply(const uint8_t* data, int length);

    int m_lastBlock = -1;
    // The customer numbers as 创建工单 and 申请恢复 read them, for the list asked again after.
    QByteArray m_heldArrearsCustomer;
    QByteArray m_heldBadDebtCustomer;

    int m_rows[kBlocks] = {-1, -1, -1, -1, -1};
    SkinListCtrl m_lists[kBlocks];

    QByteArray m_customer;
    QDateTime m_orderTo;
    QDateTime m_orderFrom;
    QByteArray m_createNote;
    QByteArray m_orderNote;
    QByteArray m_applyNote;
    QByteArray m_recoveryNote;
    QByteArray m_badDebtCustomer;
    QDateTime m_recoveryFrom;
    QDateTime m_recoveryTo;
    QDateTime m_trackFrom;
    QDateTime m_trackTo;
};
