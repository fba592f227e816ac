#pragma once
// 维修管理->维修收费登记 (function id 11034): the registered repair fees; 登记 opens the
// registration dialog, 删除 deletes the chosen fee (11114, action 2). 查找 does nothing.
#include "WX_FeeListPage.h"

class WX_RepairRegList : public WX_FeeListPage {
public:
    static const DialogTemplate kTemplate;  // IDD 179
    static constexpr int kFunctionId = 11034;

    static constexpr uint32_t MSG_DELETE_FEE = 11114;

    static constexpr int IDC_REGISTER = 1003;
    static constexpr int IDC_DELETE = 1004;
    static constexpr int IDC_FIND = 1005;

    WX_RepairRegList();
    ~WX_RepairRegList() override;

    BOOL OpenRegistration();
    BOOL DeleteFee();

protected:
    void OnFeeReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
};
