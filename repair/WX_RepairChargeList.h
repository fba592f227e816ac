#pragma once
// 维修管理->维修收费 (function id 11044): the registered repair fees; 收费, or a double click on a
// row, opens the charging dialog for the chosen fee.
#include "WX_FeeListPage.h"

class WX_RepairChargeList : public WX_FeeListPage {
public:
    static const DialogTemplate kTemplate;  // IDD 180
    static constexpr int kFunctionId = 11044;

    static constexpr int IDC_CHARGE = 1003;

    WX_RepairChargeList();
    ~WX_RepairChargeList() override;

    // The dialog for the chosen fee; FALSE without one.
    BOOL OpenCharge();

protected:
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
};
