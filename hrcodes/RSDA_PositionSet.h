#pragma once
// The position settings (系统管理->职务设置), a code-table page of the HR module: the position
// levels (等级, with an order) and the positions (职务, each naming its level). The template
// keeps the position band hidden and disabled; the page loads its table all the same.
#include "CodeTablePage.h"

class RSDA_PositionSet : public CodeTablePage {
public:
    static const DialogTemplate kTemplate;  // IDD 299
    static constexpr int kFunctionId = 61624;

    static const CodeTableSheet& PageSheet();

    RSDA_PositionSet();
};
