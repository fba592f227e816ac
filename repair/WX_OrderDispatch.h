#pragma once
// 日常维护->派工 (function id 11404): the audited orders. The dispatcher picks an order, reads
// its data, the notes of creation, cost entry and audit and its cost items, and dispatches it
// to the member of staff chosen in 派工 (the staff list 11464, sorted by name) with a note. An
// accepted dispatch opens the dispatch sheet the server names (a web address); a refusal is
// shown.
#include "WX_StepPage.h"

class WX_OrderDispatch : public WX_StepPage {
public:
    static const DialogTemplate kTemplate;  // IDD 223
    static constexpr int kFunctionId = 11404;

    static constexpr uint32_t MSG_STEP_LIST = 11414;
    static constexpr uint32_t MSG_DISPATCH = 11424;

    static constexpr int IDC_NOTE = 1001;
    static constexpr int IDC_DISPATCH = 1004;
    static constexpr int IDC_STAFF = 1025;

    WX_OrderDispatch();
    ~WX_OrderDispatch() override;
};
