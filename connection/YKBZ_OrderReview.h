#pragma once
// 流程管理->工单审核 (function id 9124): the flow page of the work orders. See YKBZ_FlowPage.
#include "YKBZ_FlowPage.h"

class YKBZ_OrderReview : public YKBZ_FlowPage {
public:
    YKBZ_OrderReview() : YKBZ_FlowPage(kOrderReview) {}
};
