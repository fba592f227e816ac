#pragma once
// 票据设置->票据代码 (function id 11724): the table of invoice codes, each of one invoice type,
// with a description, the digits of its numbers (位数) and a valid flag. Showing the page asks
// for the invoice types (the type combo is filled the first time only), then the code table,
// whose reply empties the fields. A row click marks and copies the row by the columns' titles;
// 保存 sends the fields as a changed code (the id is listed) or a new one.
#include "Bill_Page.h"
#include "NumberEdit.h"
#include "SkinComboBox.h"

class Bill_CodeSet : public Bill_Page {
public:
    static const DialogTemplate kTemplate;  // IDD 239

    static constexpr uint32_t MSG_BILL_CODE_TABLE = 11734;
    static constexpr uint32_t MSG_BILL_CODE_SAVE = 11744;

    Bill_CodeSet();

    BOOL RefreshPage() override { return RequestTypeList(); }
    BOOL RequestTypeList();
    BOOL RequestCodeTable();
    void SaveCode();
    void ShowSelectedCode();
    void ClearCodeFields();

    SkinComboBox& TypeCombo() { return m_type; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnListClick() override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    // Every item whose id equals the cell's value is selected in turn: the last match stays,
    // no match keeps the choice.
    void SelectType(const QByteArray& cell);

    SkinComboBox m_type;
    NumberEdit m_idEdit;
    NumberEdit m_digitsEdit;
    QByteArray m_codeId;       // 代码ID
    QByteArray m_code;         // 票据代码
    QByteArray m_description;  // 描述
    QByteArray m_digits;       // 位数
    int m_valid = 0;           // 有效
};
