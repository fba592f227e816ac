#pragma once
// The personal code tables (系统设置->基本设置1), a code-table page of the HR module. It holds
// the identity table (身份): its list, its record of ID, name, remark and valid flag, and its
// save; the page's other tables join its sheet as further rows.
#include "CodeTablePage.h"

class RSDA_BaseCodes1 : public CodeTablePage {
public:
    static const DialogTemplate kTemplate;
    static constexpr int kFunctionId = 61654;

    // The identity table.
    static constexpr uint32_t MSG_IDENTITY_LIST = 61854;
    static constexpr uint32_t MSG_IDENTITY_SAVE = 61864;
    static constexpr int IDC_IDENTITY_LIST = 1010;
    static constexpr int IDC_IDENTITY_ID = 1001;
    static constexpr int IDC_IDENTITY_NAME = 1002;
    static constexpr int IDC_IDENTITY_REMARK = 1015;
    static constexpr int IDC_IDENTITY_VALID = 1022;
    static constexpr int IDC_IDENTITY_SAVE = 1003;

    static const CodeTableSheet& PageSheet();

    RSDA_BaseCodes1();
};
