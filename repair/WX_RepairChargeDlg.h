#pragma once
// 维修管理->维修收费, the charging dialog: the chosen fee as the list showed it when the dialog
// opened (all read-only), the charge category (8744) and a note; 收费 sends the charge (11124).
// The charge date is shown only.
#include "WX_FeeDialog.h"

class WX_RepairChargeDlg : public WX_FeeDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 184

    static constexpr uint32_t MSG_CHARGE_FEE = 11124;

    static constexpr int IDC_NOTE = 1001;
    static constexpr int IDC_FEE_ID = 1002;
    static constexpr int IDC_CHARGE = 1003;
    static constexpr int IDC_CHARGE_DAY = 1013;
    static constexpr int IDC_AMOUNT = 1015;
    static constexpr int IDC_CUSTOMER = 1016;
    static constexpr int IDC_NAME = 1017;
    static constexpr int IDC_KIND = 1018;
    static constexpr int IDC_REGISTERED = 1019;

    explicit WX_RepairChargeDlg(WX_FeeListPage* owner);
    ~WX_RepairChargeDlg() override;

    BOOL ChargeFee();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code) override;
    void OnDialogReply(uint32_t code, const uint8_t* data, int length) override;
};
