#pragma once
// The filing (提交备档), workflow step 130, the last one: the charging data of the new customer
// (invoice type, charge method, bank with branch, holder and account, meter book and the place
// in it, reading cycle, tier type, meter reader and collector) and the completion of the
// application. It asks for its seven dictionaries one after the other (7045, 7047, 7052, 7050,
// 7051 for both hidden staff combos, 16104, 8944), then its record (8924).
//
// 保存 (8934) on success only queries the application list again, without a word; 完成 (8935)
// ends the dialog and opens the address the server returns (web addresses only). 表册顺序 is a
// whole number: a text that is not one is refused with the platform's prompt, nothing sent.
#include "SkinComboBox.h"
#include "YKBZ_StepDialog.h"

#include <QByteArray>
#include <QDateTime>

class YKBZ_Filing : public YKBZ_StepDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 176
    static const Config kConfig;

    // Controls.
    static constexpr int IDC_BUSINESS_NUMBER = 1001;
    static constexpr int IDC_BRANCH = 1002;
    static constexpr int IDC_SAVE = 1003;
    static constexpr int IDC_CLOSE = 1004;
    static constexpr int IDC_COMPLETE = 1005;
    static constexpr int IDC_CLOSE_SMALL = 1006;
    static constexpr int IDC_INVOICE_TYPE = 1012;
    static constexpr int IDC_BANK = 1013;
    static constexpr int IDC_CHARGE_METHOD = 1014;
    static constexpr int IDC_HOLDER = 1015;
    static constexpr int IDC_ACCOUNT = 1016;
    static constexpr int IDC_BOOK_ORDER = 1017;
    static constexpr int IDC_CUSTOMER_NUMBER = 1018;
    static constexpr int IDC_NOTE = 1019;
    static constexpr int IDC_MESSAGE = 1020;
    static constexpr int IDC_METER_BOOK = 1021;
    static constexpr int IDC_READER = 1024;
    static constexpr int IDC_COLLECTOR = 1025;
    static constexpr int IDC_READING_CYCLE = 1026;
    static constexpr int IDC_TIER_TYPE = 1027;
    static constexpr int IDC_DATE = 1049;

    // Requests.
    static constexpr uint32_t MSG_LOAD_FILING = 8924;
    static constexpr uint32_t MSG_SAVE_FILING = 8934;
    static constexpr uint32_t MSG_COMPLETE_FILING = 8935;

    YKBZ_Filing();
    ~YKBZ_Filing() override;

    SkinComboBox& Combo(int id);
    const QDateTime& FilingDate() const { return m_date; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL SetupStepControls() override;
    void ReadRecord(const QList<QByteArray>& cells) override;
    bool CheckFields() override;
    void AddActionParams(RequestBlock& block, const Action& action) override;
    void OnOwnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    SkinComboBox m_invoiceType;
    SkinComboBox m_chargeMethod;
    SkinComboBox m_bank;
    SkinComboBox m_meterBook;
    SkinComboBox m_reader;
    SkinComboBox m_collector;
    SkinComboBox m_readingCycle;
    SkinComboBox m_tierType;
    QByteArray m_businessNumberText;
    QByteArray m_branch;
    QByteArray m_holder;
    QByteArray m_account;
    int m_bookOrder = 0;
    QByteArray m_customerNumber;
    QDateTime m_date;
    QByteArray m_note;
    QByteArray m_message;
};
