#pragma once
// 流程管理->流程中止 (function id 9024): the flow page of the applications. See YKBZ_FlowPage.
#include "YKBZ_FlowPage.h"

class YKBZ_FlowAbort : public YKBZ_FlowPage {
public:
    YKBZ_FlowAbort() : YKBZ_FlowPage(kFlowAbort) {}
};
