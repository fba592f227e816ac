#pragma once
// 维护收费管理->费用冲红 (function id 11184): the fee-reversal form. It has its layout and its
// paint only: its combo boxes stay empty, 查询 and 冲红 do nothing and nothing is ever sent.
#include "SkinComboBox.h"
#include "SkinListCtrl.h"
#include "ModulePage.h"

class WX_FeeReversal : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 229
    static constexpr int kFunctionId = 11184;

    static constexpr int IDC_INVOICE = 1001;
    static constexpr int IDC_REMARK = 1002;
    static constexpr int IDC_QUERY = 1003;
    static constexpr int IDC_REVERSE = 1004;
    static constexpr int IDC_LIST = 1010;

    WX_FeeReversal();
    ~WX_FeeReversal() override;

    SkinListCtrl& List() { return m_list; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    SkinComboBox m_office;
    SkinComboBox m_feeType;
    SkinComboBox m_invoice;
    SkinComboBox m_format;
    SkinListCtrl m_list;
};
