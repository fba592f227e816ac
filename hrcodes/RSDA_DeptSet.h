#pragma once
// The department settings (系统管理->部门设置), a code-table page of the HR module: the
// departments (部门, loaded with the code alone, with the flags 有效, 标签 and 应用; the
// clicked row shows "->") and their assessment rules (细则, with a category and a score that
// 扣分 makes negative).
#include "CodeTablePage.h"
#include "Font.h"
#include "NumberEdit.h"

class RSDA_DeptSet : public CodeTablePage {
public:
    static const DialogTemplate kTemplate;  // IDD 274
    static constexpr int kFunctionId = 61044;

    static constexpr int IDC_DEPT_ID = 1001;
    static constexpr int IDC_DEPT_LIST = 1010;
    static constexpr int IDC_RULE_LIST = 1014;
    static constexpr int IDC_SCORE = 1019;
    static constexpr int IDC_DEDUCT = 1062;

    static const CodeTableSheet& PageSheet();

    RSDA_DeptSet();

    // The department row that shows the arrow (-1: none yet).
    int ArrowRow() const { return m_arrowRow; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnRowCopied(int table, int row, bool complete) override;

private:
    NumberEdit m_scoreEdit;
    NumberEdit m_idEdit;
    Font m_bold;
    int m_arrowRow = -1;
};
