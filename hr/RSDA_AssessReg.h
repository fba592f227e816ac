#pragma once
// This month's assessment entries (当月考核登记) of a department (subject flag 0) or of one
// employee (1), the subject line shown above the list.
#include "RSDA_RuleRegister.h"

class RSDA_AssessReg : public RSDA_RuleRegister {
public:
    static const DialogTemplate kTemplate;  // IDD 325
    static const Variant kVariant;

    explicit RSDA_AssessReg(Wnd* parent = nullptr);

    int& OwnerId() { return m_owner; }
    // Any value but 0 is sent as 1.
    void SetSubjectFlag(int flag) { m_subjectFlag = flag; m_third = flag ? 1 : 0; }
    int SubjectFlag() const { return m_subjectFlag; }

private:
    int m_subjectFlag = 0;
};
