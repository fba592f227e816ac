#pragma once
// 日常维护->处理 (function id 11434): the dispatched orders. The processor records the outcome
// of the order the pane shows: who did the work (施工人, the staff list 11474) and on which day,
// and for the types that change the meter (1000, 1010) the new meter's number and maximum
// reading, whether the old meter came back, the old meter's final reading, the change volumes
// and the new meter's start reading, with three lines of processing information (kept from
// order to order) and a note.
#include "WX_StepPage.h"

class WX_OrderProcess : public WX_StepPage {
public:
    static const DialogTemplate kTemplate;  // IDD 224
    static constexpr int kFunctionId = 11434;

    static constexpr uint32_t MSG_STEP_LIST = 11444;
    static constexpr uint32_t MSG_PROCESS = 11454;

    static constexpr int IDC_NOTE = 1001;
    static constexpr int IDC_PROCESS = 1004;
    static constexpr int IDC_CONSTRUCTOR = 1025;
    static constexpr int IDC_OLD_METER_BACK = 1027;
    static constexpr int IDC_WORK_DAY = 1049;
    static constexpr int IDC_NEW_METER_NUMBER = 1062;
    static constexpr int IDC_NEW_METER_MAX = 1093;
    static constexpr int IDC_READ_TO = 1094;
    static constexpr int IDC_OLD_METER_LAST = 1095;
    static constexpr int IDC_CHANGE_VOLUME = 1096;
    static constexpr int IDC_CONFIRMED_VOLUME = 1097;
    static constexpr int IDC_INFO1 = 1099;
    static constexpr int IDC_INFO2 = 1100;
    static constexpr int IDC_INFO3 = 1103;
    static constexpr int IDC_NEW_METER_START = 1105;

    // "%d" of the absolute value of the integer the edit's stored text begins with (0 without
    // one); the lowest integer gives the highest.
    static Value AbsNumber(int editId);

    WX_OrderProcess();
    ~WX_OrderProcess() override;

protected:
    BOOL OnInitDialog() override;
    // The meter-change inputs are enabled only for the types 1000 and 1010.
    void UpdateFieldStates() override;
};
