#pragma once
// The counter page of the charging module (收费管理->窗口收费, function id 16034): the cashier
// finds a customer by one of six categories, the page lists the customer's arrears (all rows
// selected), asks for the balance, sums the selected rows, applies the balance mode and
// proposes the amount received rounded up to the whole yuan; 收款 checks the invoice group and
// the selection and commits the charge (16274), whose answer opens the invoice address, adds
// the cash kept to the running total and searches again.
//
// Amounts are texts in the fields, read and summed exactly (Money) and rounded once to the
// cent where they are shown or sent.
#include "Font.h"
#include "GridListCtrl.h"
#include "InvoiceNumberBlock.h"
#include "ModulePage.h"
#include "NetBuffer.h"
#include "NumberEdit.h"
#include "SkinComboBox.h"
#include "SkinListCtrl.h"

#include <QByteArray>
#include <QList>

class Money;

class SFXX_CounterCharge : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 194

    // Request codes.
    static constexpr uint32_t MSG_SEARCH_CUSTOMER_NO = 16234;
    static constexpr uint32_t MSG_SEARCH_CUSTOMER_NAME = 16235;
    static constexpr uint32_t MSG_SEARCH_METER_ADDRESS = 16236;
    static constexpr uint32_t MSG_SEARCH_MOBILE = 16237;
    static constexpr uint32_t MSG_SEARCH_PHONE = 16238;
    static constexpr uint32_t MSG_SEARCH_ID_CARD = 16239;
    static constexpr uint32_t MSG_CUSTOMER_ARREARS = 16254;
    static constexpr uint32_t MSG_CUSTOMER_BALANCE = 16264;
    static constexpr uint32_t MSG_COUNTER_CHARGE = 16274;
    // Most months on one invoice.
    static constexpr int kMaxMonths = 8;
    // The summary line: the caption over the seven value statics 1029 to 1035.
    static constexpr int kSummaryCaption = 1028;
    static constexpr int kSummaryFirstValue = 1029;
    static constexpr const char* kSummaryWords[] = {"笔数", "户号", "发生水量", "基本水费", "附加费", "违约金", "合计"};
    // How far into its value static a caption word starts, in pixels.
    static constexpr int kSummaryIndent = 2;

    SFXX_CounterCharge();
    ~SFXX_CounterCharge() override;

    BOOL RefreshPage() override;

    void SearchCustomers();
    BOOL SearchByCustomerNo();
    BOOL SearchByText(uint32_t code);
    void SelectCustomer();
    BOOL RequestArrears();
    BOOL RequestBalance();
    void RecomputeTotals();
    void RecomputeChange();
    void ClearCharge();
    void CollectPayment();
    BOOL SendChargeCommit(int flag, const QList<QByteArray>& ids);
    void ResetRunningTotal();

    // State, for the module and its tests.
    int CustomerId() const { return m_customerId; }
    int CurrentSearchRow() const { return m_currentSearchRow; }
    int LockFlag() const { return m_lock; }
    SkinListCtrl& SearchList() { return m_searchList; }
    GridListCtrl& ArrearsGrid() { return m_arrears; }
    SkinComboBox& CategoryCombo() { return m_category; }
    SkinComboBox& BalanceModeCombo() { return m_balanceMode; }
    SkinComboBox& OfficeCombo() { return m_office; }
    SkinComboBox& NumberCombo() { return m_number; }
    SkinComboBox& CodeCombo() { return m_code; }
    InvoiceNumberBlock& Block() { return m_block; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    void OnMouseMove(UINT flags, Point pt) override;

private:
    void OnSearchCategory(int radioId);
    void OnSearchReply(const uint8_t* data, int length);
    void OnArrearsReply(const uint8_t* data, int length);
    void OnBalanceReply(const uint8_t* data, int length);
    void OnChargeReply(const uint8_t* data, int length);
    void OnLockInvoiceCode();
    void PlaceSummaryCaptions();
    void MarkSearchRow(int row, bool mark);
    int FindArrearsColumn(const char* utf8Title);
    QByteArray BalanceModeText() const;
    bool BalanceModeHas(const char* utf8Word) const;
    int SelectedComboData(const ComboBox& combo) const;
    QList<QByteArray> SelectedArrearsIds() const;

    // Controls.
    SkinComboBox m_category;
    SkinComboBox m_balanceMode;
    SkinComboBox m_office;
    SkinComboBox m_number;
    SkinComboBox m_code;
    NumberEdit m_receivedEdit;
    NumberEdit m_runningTotalEdit;
    Font m_bold;
    SkinListCtrl m_searchList;
    GridListCtrl m_arrears;

    int m_customerId = -1;
    int m_currentSearchRow = -1;
    int m_currentArrears = -1;
    int m_lock = 0;
    int m_fuzzy = 0;

    // Fields (GBK texts).
    QByteArray m_searchText;
    QByteArray m_lastBalance;
    QByteArray m_baseFee;
    QByteArray m_surcharge;
    QByteArray m_penalty;
    QByteArray m_amountDue;
    QByteArray m_received;
    QByteArray m_prepayment;
    QByteArray m_change;
    QByteArray m_note;
    QByteArray m_runningTotal;

    InvoiceNumberBlock m_block;
};
