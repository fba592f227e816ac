#pragma once
// The customer information page of the customer-service module: staff search customers by one
// of seven conditions, exactly or fuzzily; the page lists the customers found, shows the
// selected one's fields as caption/value pairs (codes translated into names through eleven
// hidden dictionary combo boxes) and lists the customer's water-use types and bank records.
//
// Every showing reloads the dictionaries as a chain: each dictionary's reply fills its combo
// box and sends the next request, so only one of them is ever in flight.
//
// A right click on a customer opens the menu "档案变更": its entries raise archive change
// orders (51304) for one field of the customer under the cursor, the old value and the new one
// typed or chosen from a dictionary; the server keeps each order for review and the page
// searches again after its answer. "GPS定位" opens the customer's place on the web map.
#include "ComboBox.h"
#include "Font.h"
#include "ModulePage.h"
#include "PopupMenu.h"
#include "SkinComboBox.h"
#include "SkinListCtrl.h"

#include <QByteArray>

#include <array>
#include <cstdint>

class DA_CustomerInfo : public ModulePage {
public:
    static const DialogTemplate kTemplate;
    static constexpr int kFunctionId = 51124;

    // Controls.
    static constexpr int IDC_TITLE = 1000;
    static constexpr int IDC_SEARCH_TEXT = 1001;
    static constexpr int IDC_SEARCH = 1003;
    static constexpr int IDC_RESULT_LIST = 1010;
    static constexpr int IDC_WATER_LIST = 1011;
    static constexpr int IDC_CONDITION = 1012;
    static constexpr int IDC_DETAIL_LIST = 1014;
    static constexpr int IDC_FUZZY = 1022;
    static constexpr int IDC_BANK_LIST = 1048;

    // Replies after a customer was selected.
    static constexpr uint32_t MSG_WATER_USE_TYPES = 7154;
    static constexpr uint32_t MSG_BANK_INFO = 7144;

    // The customer's lock types, a dictionary of this page alone.
    static constexpr uint32_t MSG_LOCK_TYPES = 51294;
    // An archive change order; its answer is an outcome row.
    static constexpr uint32_t MSG_CHANGE_ORDER = 51304;

    // The result list's menu (resource 258; its first submenu is the one shown).
    static const MenuTemplate kMenu;
    static constexpr UINT ID_CHANGE_WATER_TYPES = 32787;  // no action
    static constexpr UINT ID_CHANGE_BANK = 32788;         // no action
    static constexpr UINT ID_MAP = 32858;

    // One field a change order may change: the menu entry, the field code the server knows,
    // the caption of the result list's column that holds the current value, the prompt of the
    // dialog, the order text (sent as it stands, quotes included) and, for a coded field, the
    // dictionary combo box whose items are the choices (0: the value is typed).
    struct ChangeField {
        UINT menuId;
        int fieldCode;
        const char* caption;    // UTF-8
        const char* title;      // UTF-8
        const char* orderText;  // UTF-8
        int dictionary;
    };
    static constexpr int kChangeFieldCount = 13;
    static const std::array<ChangeField, kChangeFieldCount> kChangeFields;

    // One link of the dictionary chain: the request, the combo box its reply fills and the
    // routine that sends it.
    struct DictStep {
        uint32_t code;
        int comboId;
        BOOL (*request)(Wnd* page, uint32_t kind);
    };
    static constexpr int kDictCount = 11;
    static const std::array<DictStep, kDictCount> kDictChain;

    // The search conditions of combo 1012, in their order; the item data is the request code.
    struct Condition {
        const char* text;  // UTF-8
        uint32_t code;
    };
    static constexpr int kConditionCount = 7;
    static const std::array<Condition, kConditionCount> kConditions;

    DA_CustomerInfo();
    ~DA_CustomerInfo() override;

    // The frame's refresh step: starts the dictionary chain (result 1).
    BOOL RefreshPage() override;
    // 查询 and the Enter key.
    void OnSearch();
    // The selected customer's fields into the detail list (nothing without a selected row).
    void ShowCustomerDetails();
    // Empties the water-use list and asks for the selected customer's water-use types.
    void RequestWaterUseTypes();
    // Empties the bank list and asks for the selected customer's bank records.
    void RequestBankInfo();
    // A field's value as the detail list shows it: dictionary codes as names, flags as 是/否.
    QByteArray TranslateCustomerCell(const QByteArray& caption, const QByteArray& text) const;

    // The result list's right click: the menu for the customer under the cursor (none beside
    // the rows); the modal flag is held until the chosen entry's dialog has closed.
    void OnResultRightClick();
    // A menu command for a row of the result list (other commands do nothing).
    void RunMenuCommand(UINT command, int row);
    // The change-order dialogs of a typed and a coded field; OK sends the order.
    void RaiseTextChangeOrder(int fieldCode, int row, const QByteArray& caption, const QByteArray& title,
                              const QByteArray& orderText);
    void RaiseDictionaryChangeOrder(int fieldCode, int row, const QByteArray& caption, const QByteArray& title,
                                    const QByteArray& orderText, ComboBox& dictionary);

    SkinListCtrl& ResultList() { return m_resultList; }
    SkinListCtrl& DetailList() { return m_detailList; }
    SkinListCtrl& WaterList() { return m_waterList; }
    SkinListCtrl& BankList() { return m_bankList; }
    SkinComboBox& ConditionCombo() { return m_condition; }
    // The dictionary combo box with the control id (nullptr for another id).
    ComboBox* Dictionary(int comboId);
    const ComboBox* Dictionary(int comboId) const;

    BOOL PreTranslateMessage(MSG& msg) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void SendDictStep(int step);
    // The row's cell under the column titled `caption` (empty when no column has it).
    QByteArray CellUnderCaption(int row, const QByteArray& caption);
    void SendChangeOrder(int customer, int fieldCode, const QByteArray& oldValue, const QByteArray& newValue,
                         const QByteArray& oldText, const QByteArray& newText, const QByteArray& orderText);
    void OnChangeOrderReply(const uint8_t* data, int length);
    void OnCustomerSearchReply(const uint8_t* data, int length);
    void OnCustomerRowClick();
    void ClearDetailLists();
    int SelectedCustomerRow() const;

    SkinComboBox m_condition;
    Font m_detailFont;
    int m_curResult = -1;
    int m_curWater = -1;
    int m_curBank = -1;
    SkinListCtrl m_resultList;
    SkinListCtrl m_detailList;
    SkinListCtrl m_waterList;
    SkinListCtrl m_bankList;
    std::array<ComboBox, kDictCount> m_dicts;
    int m_fuzzy = 0;
    QByteArray m_searchText;
};
