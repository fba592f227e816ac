#pragma once
// The address and status code tables (系统设置->基本设置2), a code-table page of the HR
// module: employee states (状态, with the work-history flag), rewards and penalties (奖惩, with
// a level and the reward flag), archive material types (类型) and archive media (载体), loaded
// in that order. The three address tables (省份, 城市, 区乡镇) sit in hidden, disabled bands
// after the chain; only a province save answer would load them, and then the chain after them.
#include "CodeTablePage.h"

class RSDA_BaseCodes2 : public CodeTablePage {
public:
    static const DialogTemplate kTemplate;  // IDD 303
    static constexpr int kFunctionId = 61664;

    static const CodeTableSheet& PageSheet();

    RSDA_BaseCodes2();
};
