#pragma once
// 日常维护->创建工单 (function id 11224, the module's default node): a work order is born
// here. The user picks the order type, checks a customer number (检测户号, 11244: the server
// fills in the customer's current data and the page proposes the new values, the new meter's
// type and model chosen by the old ones' names), states the new values the order type allows,
// contacts, a reason and a remark, and sends the order (创建工单, 11254); the server's answer
// is shown as its message. Below, 查询 lists the orders created between two days (11264).
//
// Every showing runs the order-type, meter-type and meter-model chain and ends with an empty
// form (the dates, the combos and the list stay). A check is a load of that customer: the
// fields it fills forget what was typed in them, the number and the remark are the order's and
// stay; a check that finds nobody empties those fields and shows the new meter's first items
// (a load of nobody). A refused order empties the form, typing and all.
#include "SkinListCtrl.h"
#include "WX_OrderPage.h"

#include <QByteArray>

#include <array>
#include <cstdint>

class WX_OrderCreate : public WX_OrderPage {
public:
    static const DialogTemplate kTemplate;  // IDD 219
    static constexpr int kFunctionId = 11224;

    static constexpr uint32_t MSG_CHECK_CUSTOMER = 11244;
    static constexpr uint32_t MSG_CREATE_ORDER = 11254;
    static constexpr uint32_t MSG_CREATED_ORDERS = 11264;

    // Controls.
    static constexpr int IDC_CUSTOMER = 1001;
    static constexpr int IDC_CONTACT = 1002;
    static constexpr int IDC_CHECK = 1003;
    static constexpr int IDC_CREATE = 1004;
    static constexpr int IDC_QUERY = 1005;
    static constexpr int IDC_ORDER_LIST = 1010;
    static constexpr int IDC_FIRST_DAY = 1013;
    static constexpr int IDC_NEW_METER_TYPE = 1014;
    static constexpr int IDC_PHONE = 1015;
    static constexpr int IDC_MOBILE = 1016;
    static constexpr int IDC_REMARK = 1017;
    static constexpr int IDC_DESCRIPTION = 1018;
    static constexpr int IDC_USER_NAME = 1019;
    static constexpr int IDC_FULL_NAME = 1020;
    static constexpr int IDC_OLD_METER_TYPE = 1021;
    static constexpr int IDC_ADDRESS = 1022;
    static constexpr int IDC_POSITION = 1023;
    static constexpr int IDC_NEW_METER_MODEL = 1024;
    static constexpr int IDC_REASON = 1025;
    static constexpr int IDC_OLD_METER_MODEL = 1026;
    static constexpr int IDC_NEW_METER_SIZE = 1030;
    static constexpr int IDC_OLD_METER_NUMBER = 1046;
    static constexpr int IDC_LAST_DAY = 1049;
    static constexpr int IDC_NEW_FULL_NAME = 1057;
    static constexpr int IDC_OLD_METER_SIZE = 1058;
    static constexpr int IDC_NEW_USER_NAME = 1059;
    static constexpr int IDC_NEW_ADDRESS = 1060;
    static constexpr int IDC_NEW_POSITION = 1061;

    // The reasons of combo 1025, in their order; the first is chosen at set-up.
    static constexpr int kReasonCount = 17;
    static const std::array<const char*, kReasonCount> kReasons;

    // The text the description shows when the server knows no such customer.
    static constexpr const char* kNoSuchCustomer = "该户号不存在!";

    WX_OrderCreate();
    ~WX_OrderCreate() override;

    // 检测户号: the customer's data, for a number of at least 1.
    void CheckCustomer();
    // 创建工单: the order with the sixteen parameters, unchecked.
    BOOL SendCreateOrder();
    // 查询: the orders created from the first day's 0:0:0 to the last day's 23:59:59.
    BOOL QueryCreatedOrders();
    // A new order type: the form empties and the new-value fields follow the type.
    void OnOrderTypeChange();
    // Empties the nineteen texts and shows them; the dates, combos and list stay.
    void ClearCreateForm();
    void UpdateCreateFieldStates();

    SkinListCtrl& OrderList() { return m_orderList; }

protected:
    BOOL OnInitDialog() override;
    void OnChainEnd() override;
    void OnPageReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void OnCustomerCheckReply(const uint8_t* data, int length);
    void OnCreateOrderReply(const uint8_t* data, int length);

    SkinListCtrl m_orderList;
};
