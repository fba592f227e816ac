#pragma once
// 维修管理->维修收费登记, the registration dialog: the operator checks a customer number (检测户号
// shows the customer or "该户号不存在!" beside it), picks a repair category (11084), enters the
// amount, a note and the day, and saves (保存, 11114).
#include "WX_FeeDialog.h"

class WX_RepairRegList;

class WX_RepairRegDlg : public WX_FeeDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 183

    static constexpr uint32_t MSG_CATEGORIES = 11084;
    static constexpr uint32_t MSG_CHECK_CUSTOMER = 11104;
    static constexpr uint32_t MSG_SAVE_FEE = 11114;

    static constexpr int IDC_CUSTOMER = 1001;
    static constexpr int IDC_AMOUNT = 1002;
    static constexpr int IDC_SAVE = 1003;
    static constexpr int IDC_CHECK = 1005;
    static constexpr int IDC_DAY = 1013;
    static constexpr int IDC_NOTE = 1015;
    static constexpr int IDC_CUSTOMER_INFO = 1016;

    static constexpr const char* kNoSuchCustomer = "该户号不存在!";

    explicit WX_RepairRegDlg(WX_FeeListPage* owner);
    ~WX_RepairRegDlg() override;

    BOOL CheckCustomer();
    BOOL SaveFee();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code) override;
    void OnDialogReply(uint32_t code, const uint8_t* data, int length) override;
};
