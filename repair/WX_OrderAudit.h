#pragma once
// 日常维护->审核 (function id 11374): the orders whose costs are entered. The auditor picks an
// order, reads its data, the notes of creation and cost entry and its cost items, and passes
// it (通过) or sends it back (发还) with a note, which stays for the next order.
#include "WX_StepPage.h"

class WX_OrderAudit : public WX_StepPage {
public:
    static const DialogTemplate kTemplate;  // IDD 222
    static constexpr int kFunctionId = 11374;

    static constexpr uint32_t MSG_STEP_LIST = 11384;
    static constexpr uint32_t MSG_PASS = 11394;
    static constexpr uint32_t MSG_SEND_BACK = 11395;

    static constexpr int IDC_SEND_BACK = 1004;
    static constexpr int IDC_PASS = 1005;
    static constexpr int IDC_NOTE = 1061;

    WX_OrderAudit();
    ~WX_OrderAudit() override;
};
