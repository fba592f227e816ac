#pragma once
// The salary settings (系统设置->薪酬设置), a code-table page of the HR module: salary
// components (组成), salary items (薪酬, each of a component, with an amount), the salary
// standards (a list only, with 修改 to the standard editor) and the adjustment rules (细则, with
// an amount that 扣款 makes negative). The base standards (a list with its own 修改) sit in a
// hidden band of the template, outside the chain.
#include "CodeTablePage.h"
#include "Font.h"
#include "NumberEdit.h"
#include "RSDA_SalaryStdEdit.h"

class RSDA_SalarySet : public CodeTablePage {
public:
    static const DialogTemplate kTemplate;  // IDD 305
    static constexpr int kFunctionId = 62524;

    static constexpr int IDC_COMPONENT_LIST = 1010;
    static constexpr int IDC_ITEM_LIST = 1014;
    static constexpr int IDC_STD_LIST = 1011;
    static constexpr int IDC_BASE_LIST = 1048;
    static constexpr int IDC_RULE_LIST = 1073;
    static constexpr int IDC_ITEM_AMOUNT = 1019;
    static constexpr int IDC_RULE_AMOUNT = 1021;
    static constexpr int IDC_DEDUCT = 1113;
    static constexpr int IDC_MODIFY_STD = 1005;
    static constexpr int IDC_MODIFY_BASE = 1007;

    // The tables, by their index in the sheet.
    static constexpr int kComponents = 0;
    static constexpr int kItems = 1;
    static constexpr int kStandards = 2;
    static constexpr int kRules = 3;
    static constexpr int kBaseStandards = 4;

    static constexpr RSDA_SalaryStdEdit::Codes kStandardCodes{63774, 63779, 63824, 63904};
    static constexpr RSDA_SalaryStdEdit::Codes kBaseCodes{63794, 63799, 63834, 63914};

    static const CodeTableSheet& PageSheet();

    RSDA_SalarySet();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnRowCopied(int table, int row, bool complete) override;
    BOOL OnOtherCommand(int id, int code) override;

private:
    // 修改: the editor on the first selected standard of the table (none: a new one), then the
    // table loaded again, whatever happened in the editor.
    void OpenEditor(int table, const char* nameCaption, const RSDA_SalaryStdEdit::Codes& codes, const char* title);

    NumberEdit m_itemAmount;
    NumberEdit m_ruleAmount;
    Font m_bold;
};
