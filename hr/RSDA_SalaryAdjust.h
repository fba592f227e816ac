#pragma once
// This month's adjustments of one salary item of one employee (本月薪酬调整明细), opened from
// the salary standard's "编辑明细" with the standard's request kind plus 1.
#include "RSDA_RuleRegister.h"

class RSDA_SalaryAdjust : public RSDA_RuleRegister {
public:
    static const DialogTemplate kTemplate;  // IDD 323
    static const Variant kVariant;

    explicit RSDA_SalaryAdjust(Wnd* parent = nullptr);

    int& ItemId() { return m_third; }
    int& StaffId() { return m_owner; }
};
