#pragma once
// What the charging module's bank pages share (银行代扣, and 银行托收 and 人工托收, which
// configure it with their own controls and codes): three blocks stacked under the heading, each
// a meter-book combo, a 刷新 button and a list (candidates 1010, lists 1011, write-off 1048), a
// note per block and the write-off totals (amount and count of the selected rows).
//
// Dictionary chain, run on every showing: meter books 7050 -> employees 7051 -> charge
// categories 8744 -> banks 7052 -> collection accounts 17044; each reply fills its combos only
// while they are empty (the operator's choice stays) and sends the next request regardless. A
// page may end the chain differently after the categories (RequestAfterCategories).
//
// Row loop of every action button: nothing for an empty list; else one request per selected
// row in list order, the next sent only from the reply to the previous one; a refusal (cell 0
// of the reply's last row below 0) shows the server's title and text and queries the block's
// list, ending the loop; a reply without a row ends it silently; after the last row the list
// is queried. No selection: the list query alone.
//
// Derived pages give their template, the combos' control ids by role, the block queries and
// the action table; the page's own buttons and replies come on top:
//
//   SFXX_BankDebit() : SFXX_BankPage(kTemplate, {1012, 1013, 1025, 1024, 1027, 1026, 1021, 1014}) {
//       SetQueries({{{17224, {Book(kCandidates), Text("2"), MonthStart()}}, {17244, {Book(kLists)}}, ...}});
//       SetActions({{1004, kCandidates, 17234, {ComboId(kBank), Employee(), RowId(), Note(kCandidates), Text("1")}},
//                   ...});
//   }
#include "ModulePage.h"
#include "SkinComboBox.h"
#include "SkinListCtrl.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

class SFXX_BankPage : public ModulePage {
public:
    static constexpr uint32_t MSG_BANK_ACCOUNT_LIST = 17044;  // the company's collection accounts

    // The blocks, top to bottom.
    enum BlockIndex { kCandidates = 0, kLists = 1, kWriteOff = 2 };
    static constexpr int kBlocks = 3;
    // The lists, the same on every bank page.
    static constexpr int kListIds[kBlocks] = {1010, 1011, 1048};

    // The combos by role, in the pages' member order.
    enum ComboRole { kBook1, kBook2, kBook3, kHandler2, kHandler3, kCategory, kAccount, kBank, kComboCount };
    // On the page that issues invoices, the invoice code and the current number take the places
    // of the account and the bank.
    static constexpr ComboRole kInvoiceCode = kAccount;
    static constexpr ComboRole kInvoiceNumber = kBank;
    using ComboIds = std::array<int, kComboCount>;

    // What the pages' templates and lists differ in; the defaults are the direct-debit page's.
    struct Setup {
        // The collection list 1011 takes one row only.
        bool singleSelectLists = false;
        std::array<int, kBlocks> refreshIds{1003, 1005, 1008};
        std::array<int, kBlocks> noteIds{1001, 1016, 1019};
        int amountId = 1017;
        int countId = 1018;
        // The write-off list's column that the amount sums.
        const char* totalColumn = "销帐金额";
    };

    // The bank pages' refresh step (the manual-collection page's too): the meter-book list for
    // `page`, whose reply starts a bank page's chain. TRUE.
    static BOOL RefreshBankPage(Wnd* page);
    // The collection-account list 17044 for `page` (simple request, kind 1).
    static BOOL RequestBankAccountList(Wnd* page);

    BOOL RefreshPage() override;
    // The chain's step after the charge categories: the banks (then the collection accounts).
    virtual BOOL RequestAfterCategories();

    // Sum of the total column over the selected write-off rows and their count into the two
    // total edits; nothing when the list has no rows or no such column.
    void RecomputeWriteOffTotals();
    // The block's list query, with its meter book as chosen now (and the current month).
    BOOL QueryList(int block);
    // What the action button `id` does (its row loop); FALSE when `id` is no action button.
    BOOL RunAction(int id);

    // State, for the pages and their tests.
    int RefreshId(int block) const { return m_setup.refreshIds[size_t(block)]; }
    SkinListCtrl& List(int block) { return m_lists[size_t(block)]; }
    SkinComboBox& Combo(ComboRole role) { return m_combos[size_t(role)]; }
    int Cursor(int block) const { return m_cursors[size_t(block)]; }
    int CurrentRowOf(int block) const { return m_current[size_t(block)]; }
    const QByteArray& AmountText() const { return m_amount; }
    const QByteArray& CountText() const { return m_count; }

protected:
    // One parameter of a request.
    struct Param {
        enum class Kind { Combo, Employee, RowId, Note, Text, MonthStart };
        Kind kind = Kind::Text;
        int index = 0;             // the combo role, the note's block
        const char* text = "";     // Text
    };
    static Param Book(int block) { return {Param::Kind::Combo, kBook1 + block}; }
    static Param ComboId(ComboRole role) { return {Param::Kind::Combo, role}; }
    static Param Employee() { return {Param::Kind::Employee}; }
    static Param RowId() { return {Param::Kind::RowId}; }
    static Param Note(int block) { return {Param::Kind::Note, block}; }
    static Param Text(const char* text) { return {Param::Kind::Text, 0, text}; }
    // The first day of the current month, "'%d-%d-1 0:0:0'".
    static Param MonthStart() { return {Param::Kind::MonthStart}; }

    struct Query {
        uint32_t code = 0;
        std::vector<Param> params;
    };
    struct Action {
        int button = 0;
        int block = 0;
        uint32_t code = 0;
        std::vector<Param> params;
        // Before the loop, selected write-off rows whose 代扣结果 is 0 or less are deselected.
        bool debitedOnly = false;
    };

    SFXX_BankPage(const DialogTemplate& tpl, const ComboIds& comboIds);
    SFXX_BankPage(const DialogTemplate& tpl, const ComboIds& comboIds, const Setup& setup);
    ~SFXX_BankPage() override;

    void SetQueries(std::array<Query, kBlocks> queries) { m_queries = std::move(queries); }
    void SetActions(std::vector<Action> actions) { m_actions = std::move(actions); }

    // The row loop's parts, for loops with replies of their own (the debit page's export).
    // The block's cursor at the first selected row (0: none).
    void StartCursor(int block);
    // With the cursor at 0: the list query. Else the action's request for the cursor's row,
    // the cursor moving on to the next selected row.
    void RowStep(const Action& action);
    // The list column captioned `utf8Caption`, -1 for none.
    int FindColumn(int block, const char* utf8Caption);
    // Clears every state of the selected rows of `block` whose cell in `column` reads (atoi)
    // above 0 (aboveZero) or at most 0 (!aboveZero).
    void DeselectRows(int block, int column, bool aboveZero);
    // The reply's table into the block's list, with the page's scratch buffer and the list's
    // current-row index.
    void FillList(int block, const uint8_t* data, int length);
    // The id of the combo's selected item, -1 with none.
    int SelectedId(ComboRole role) const;

    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

    std::array<QByteArray, kBlocks> m_notes;

private:
    // The chain step after the one whose reply this is: fills its combos while empty and sends
    // the next request.
    void OnChainReply(uint32_t code, const uint8_t* data, int length);
    void OnActionReply(const Action& action, const uint8_t* data, int length);
    void StartLoop(const Action& action);
    BOOL SendRow(const Action& action, int row);
    QByteArray ParamText(const Param& param, int block, int row) const;

    ComboIds m_comboIds;
    Setup m_setup;
    std::array<SkinComboBox, kComboCount> m_combos;
    std::array<int, kBlocks> m_current{-1, -1, -1};
    std::array<int, kBlocks> m_cursors{0, 0, 0};
    std::array<SkinListCtrl, kBlocks> m_lists;
    QByteArray m_amount;
    QByteArray m_count;

    std::array<Query, kBlocks> m_queries;
    std::vector<Action> m_actions;
};
