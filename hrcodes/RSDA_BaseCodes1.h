#pragma once
// The personal code tables (系统设置->基本设置1), a code-table page of the HR module: identity
// (身份), political party (党派), marital status (婚况, its band says 婚姻状况), ethnic group
// (民族), country (国家) and post (岗位), loaded in that order.
#include "CodeTablePage.h"

class RSDA_BaseCodes1 : public CodeTablePage {
public:
    static const DialogTemplate kTemplate;  // IDD 302
    static constexpr int kFunctionId = 61654;

    static const CodeTableSheet& PageSheet();

    RSDA_BaseCodes1();

    // The identity table's codes and controls; the other tables' are in the sheet.
    static constexpr uint32_t MSG_IDENTITY_LIST = 61854;
    static constexpr uint32_t MSG_IDENTITY_SAVE = 61864;
    static constexpr int IDC_IDENTITY_LIST = 1010;
    static constexpr int IDC_IDENTITY_ID = 1001;
    static constexpr int IDC_IDENTITY_NAME = 1002;
    static constexpr int IDC_IDENTITY_REMARK = 1015;
    static constexpr int IDC_IDENTITY_VALID = 1022;
    static constexpr int IDC_IDENTITY_SAVE = 1003;
};
