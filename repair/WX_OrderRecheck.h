#pragma once
// 日常维护->复核 (function id 11484): the processed orders. The rechecker reads everything the
// earlier steps recorded for an order (the customer and meters, the new values, dispatcher and
// constructor with their dates, readings and volumes, the notes of all five steps) and its cost
// items, and passes it (复核通过) or sends it back (发还) with a remark.
#include "WX_StepPage.h"

class WX_OrderRecheck : public WX_StepPage {
public:
    static const DialogTemplate kTemplate;  // IDD 226
    static constexpr int kFunctionId = 11484;

    static constexpr uint32_t MSG_STEP_LIST = 11494;
    static constexpr uint32_t MSG_PASS = 11504;
    static constexpr uint32_t MSG_SEND_BACK = 11514;

    static constexpr int IDC_REMARK = 1001;
    static constexpr int IDC_PASS = 1004;
    static constexpr int IDC_SEND_BACK = 1005;
    static constexpr int IDC_WORKER = 1025;
    static constexpr int IDC_CONSTRUCTOR = 1027;
    static constexpr int IDC_OLD_METER_BACK = 1090;

    WX_OrderRecheck();
    ~WX_OrderRecheck() override;

protected:
    BOOL OnInitDialog() override;
};
