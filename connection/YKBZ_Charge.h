#pragma once
// The two charge steps, one dialog configured by its twin row: the budget charge (预算收费, step
// 80) and the final-accounts charge (决算收费, step 120). It shows the application's cost details
// with their total and what has been charged, and offers 收费 (charge), 驳回 (reject) and 打印明细
// (print the details).
//
// It asks for the charge categories (8744), then its record, then the cost details {"%d"
// business number}. 收费 and 驳回 send the total of the amount column, read exactly and rounded
// once to the cent; without that column or a chosen category they silently send nothing. 收费
// holds its button until its answer, so one press charges once; its success ends the dialog and
// opens the address the server returns (web addresses only). 打印明细 sends the business number
// and opens the page the server names, without ending.
#include "SkinComboBox.h"
#include "SkinListCtrl.h"
#include "YKBZ_StepDialog.h"

#include <QByteArray>
#include <QDateTime>

class Money;

class YKBZ_Charge : public YKBZ_StepDialog {
public:
    // What differs between the twins besides the step configuration.
    struct Twin {
        const Config* config;
        uint32_t detailsCode;     // {"%d" business number}
        const char* amountTitle;  // UTF-8
        const char* totalLabel;   // UTF-8, before the "%12.2f" total
    };
    static const DialogTemplate kBudgetChargeTemplate;  // IDD 170
    static const DialogTemplate kFinalChargeTemplate;   // IDD 175
    static const Config kBudgetChargeConfig;
    static const Config kFinalChargeConfig;
    static const Twin kBudgetCharge;
    static const Twin kFinalCharge;

    // Controls.
    static constexpr int IDC_BUSINESS_NUMBER = 1001;
    static constexpr int IDC_NOTE = 1002;
    static constexpr int IDC_CHARGE = 1003;
    static constexpr int IDC_CLOSE = 1004;
    static constexpr int IDC_REJECT = 1005;
    static constexpr int IDC_PRINT = 1006;
    static constexpr int IDC_CLOSE_SMALL = 1007;
    static constexpr int IDC_DETAILS = 1010;
    static constexpr int IDC_TOTAL = 1011;
    static constexpr int IDC_CATEGORY = 1012;
    static constexpr int IDC_DATE = 1013;
    static constexpr int IDC_MESSAGE = 1015;
    static constexpr int IDC_CHARGED = 1028;

    explicit YKBZ_Charge(const Twin& twin);
    ~YKBZ_Charge() override;

    const Twin& ChargeTwin() const { return m_twin; }
    SkinComboBox& CategoryCombo() { return m_category; }
    SkinListCtrl& Details() { return m_details; }
    const QDateTime& ChargeDate() const { return m_date; }

    // The cost details {"%d" business number}.
    BOOL RequestDetails();

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL SetupStepControls() override;
    void ReadRecord(const QList<QByteArray>& cells) override;
    bool CheckFields() override;
    void AddActionParams(RequestBlock& block, const Action& action) override;
    void OnOwnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    // The amount column's total, exact; false without the column.
    bool Total(Money* total) const;

    const Twin& m_twin;
    SkinComboBox m_category;
    SkinListCtrl m_details;
    int m_detailsRow = -1;
    QByteArray m_businessNumberText;
    QDateTime m_date;
    QByteArray m_note;
    QByteArray m_message;
};
