#pragma once
// The education settings (系统管理->学历设置), a code-table page of the HR module: education
// levels (等级, with an order), majors (专业), categories (类别) and the degrees (学历, naming a
// level and a major). The template keeps the degree band hidden and disabled, and the chain
// passes it by: only its own save answer would load it.
#include "CodeTablePage.h"

class RSDA_EduSet : public CodeTablePage {
public:
    static const DialogTemplate kTemplate;  // IDD 301
    static constexpr int kFunctionId = 61644;

    static const CodeTableSheet& PageSheet();

    RSDA_EduSet();
};
