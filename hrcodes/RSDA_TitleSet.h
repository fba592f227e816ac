#pragma once
// The professional title settings (系统管理->职称设置), a code-table page of the HR module:
// title levels (等级, with an order), categories (类别), specialities (专业) and the titles
// (职称, naming one of each). The template keeps the title band hidden and disabled; the
// chain loads its list all the same.
#include "CodeTablePage.h"

class RSDA_TitleSet : public CodeTablePage {
public:
    static const DialogTemplate kTemplate;  // IDD 300
    static constexpr int kFunctionId = 61634;

    static const CodeTableSheet& PageSheet();

    RSDA_TitleSet();
};
