#pragma once
// 收费管理->水费预收 (function id 16044): water fees taken in advance. The operator looks a
// customer up by number, sees the record and its unpaid items, and books an amount to the own
// business office and a charge category with a note. A customer with unpaid items cannot
// prepay. The server answers a prepayment with a refusal or with the address of its receipt,
// which opens as a web page only.
#include "ModulePage.h"
#include "NumberEdit.h"
#include "SkinComboBox.h"
#include "SkinListCtrl.h"

#include <QByteArray>

class SFXX_Prepay : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 195

    static constexpr uint32_t MSG_PREPAY = 16314;

    enum : int {
        IDC_CUSTOMER = 1001,
        IDC_AMOUNT = 1002,
        IDC_QUERY = 1003,
        IDC_PREPAY = 1004,
        IDC_CUSTOMERS = 1010,
        IDC_ARREARS = 1011,
        IDC_OFFICE = 1012,
        IDC_CATEGORY = 1013,
        IDC_NOTE = 1015,
    };

    SFXX_Prepay();
    ~SFXX_Prepay() override;

    BOOL RefreshPage() override;
    // 查询: 16234 for the typed number above 0.
    BOOL QueryCustomer();
    // 预收, after its checks; only the arrears check speaks.
    BOOL Prepay();

    SkinListCtrl& Customers() { return m_customers; }
    SkinListCtrl& Arrears() { return m_arrears; }
    SkinComboBox& OfficeCombo() { return m_office; }
    SkinComboBox& CategoryCombo() { return m_category; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void OnCustomersReply(const uint8_t* data, int length);
    void OnPrepayReply(const uint8_t* data, int length);

    NumberEdit m_amountEdit;
    SkinComboBox m_office;
    SkinComboBox m_category;
    int m_customerRow = -1;
    int m_arrearsRow = -1;
    SkinListCtrl m_customers;
    SkinListCtrl m_arrears;
    QByteArray m_customer;
    QByteArray m_amount;
    QByteArray m_note;
};
