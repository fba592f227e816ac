#pragma once
// 票据管理->交票 (function id 11564): a member of staff hands a run of invoice forms back to the
// stock; the hand-ins of a date range. The first number travels upper-cased, the last as typed.
#include "Bill_RunPage.h"

class Bill_HandIn : public Bill_RunPage {
public:
    static const DialogTemplate kTemplate;  // IDD 190

    static constexpr uint32_t MSG_BILL_HANDIN = 11654;
    static constexpr uint32_t MSG_BILL_HANDIN_QUERY = 11664;

    Bill_HandIn();
};
