#pragma once
// 票据设置->票据类型 (function id 11534, the module's default node): the table of invoice types
// that the server keeps, each with an id, a name, a value-added-tax flag, a valid flag and an
// order number. A click on a row marks it with ">" and copies it into the fields by the
// columns' titles; 保存 sends the fields as a changed type (the id is listed) or a new one.
// Every table reply empties the fields.
#include "Bill_Page.h"
#include "NumberEdit.h"

class Bill_TypeSet : public Bill_Page {
public:
    static const DialogTemplate kTemplate;  // IDD 187

    static constexpr uint32_t MSG_BILL_TYPE_TABLE = 11574;
    static constexpr uint32_t MSG_BILL_TYPE_SAVE = 11584;

    Bill_TypeSet();

    BOOL RefreshPage() override { return RequestTypeTable(); }
    // The code-only request: no parameter, no employee number.
    BOOL RequestTypeTable();
    void SaveType();
    // The first selected row into the fields (none: the fields empty).
    void ShowSelectedType();
    void ClearTypeFields();

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnListClick() override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    NumberEdit m_idEdit;
    NumberEdit m_orderEdit;
    QByteArray m_typeId;  // 类型ID
    QByteArray m_name;    // 票据类型
    int m_vat = 0;        // 增值税类
    QByteArray m_order;   // 顺序号
    int m_valid = 0;      // 有效
};
