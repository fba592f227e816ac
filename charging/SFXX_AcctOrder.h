#pragma once
// 帐务处理->帐务工单 (function id 17524): accounting work orders that correct one water-fee record
// of a customer. The operator looks a customer's records up (查询) and creates an order of the
// chosen type for one of them; lists the own orders of a date range as entries, edits an entry's
// four amounts in place, adds or deletes an entry, submits or cancels its order; assigns the water
// types and price items of the current entry's order from the two catalogues; and lists the
// orders of a second range for tracking.
//
// The server applies every rule: each change is answered with an outcome row and the list
// concerned is asked for again. Showing the page asks for the order types (kept once filled),
// then the water-type catalogue, then the price-item catalogue.
#include "GridListCtrl.h"
#include "ModulePage.h"
#include "SkinComboBox.h"
#include "SkinListCtrl.h"

#include <QByteArray>
#include <QDateTime>

class SFXX_AcctOrder : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 210

    static constexpr uint32_t MSG_ORDER_TYPES = 17534;
    static constexpr uint32_t MSG_ORDER_CREATE = 17544;
    static constexpr uint32_t MSG_ORDER_SUBMIT = 17545;
    static constexpr uint32_t MSG_ORDER_CANCEL = 17546;
    static constexpr uint32_t MSG_ORDER_ENTRIES = 17554;
    static constexpr uint32_t MSG_ORDER_WATER_TYPES = 17564;
    static constexpr uint32_t MSG_ORDER_PRICE_ITEMS = 17574;
    static constexpr uint32_t MSG_WATER_TYPE_EDIT = 17584;
    static constexpr uint32_t MSG_WATER_TYPE_ADD = 17585;
    static constexpr uint32_t MSG_WATER_TYPE_REMOVE = 17586;
    static constexpr uint32_t MSG_PRICE_ITEM_EDIT = 17594;
    static constexpr uint32_t MSG_PRICE_ITEM_ADD = 17595;
    static constexpr uint32_t MSG_PRICE_ITEM_REMOVE = 17596;
    static constexpr uint32_t MSG_ENTRY_ADD = 17604;
    static constexpr uint32_t MSG_ENTRY_DELETE = 17605;
    static constexpr uint32_t MSG_ENTRY_EDIT = 17606;
    static constexpr uint32_t MSG_ORDER_TRACKING = 17614;
    // Order actions go with this request kind.
    static constexpr uint32_t kActionKind = 2;

    enum : int {
        IDC_CUSTOMER = 1001,
        IDC_CREATE_NOTE = 1002,
        IDC_QUERY = 1003,
        IDC_CREATE = 1004,
        IDC_ENTRY_QUERY = 1005,
        IDC_TYPE_IN = 1006,
        IDC_TYPE_OUT = 1007,
        IDC_ITEM_IN = 1008,
        IDC_ITEM_OUT = 1009,
        IDC_ARREARS = 1010,
        IDC_TYPE_CATALOGUE = 1011,
        IDC_ORDER_TYPE = 1012,
        IDC_ENTRY_FROM = 1013,
        IDC_ENTRIES = 1014,
        IDC_TRACK_FROM = 1015,
        IDC_ACTION_NOTE = 1016,
        IDC_ORDER_TYPES = 1048,
        IDC_ENTRY_TO = 1049,
        IDC_TRACK_TO = 1050,
        IDC_SUBMIT = 1071,
        IDC_TRACKING = 1073,
        IDC_TRACK_QUERY = 1074,
        IDC_ENTRY_ADD = 1075,
        IDC_ENTRY_DELETE = 1079,
        IDC_CANCEL = 1080,
        IDC_ITEM_CATALOGUE = 1081,
        IDC_ORDER_ITEMS = 1082,
    };

    SFXX_AcctOrder();
    ~SFXX_AcctOrder() override;

    BOOL RefreshPage() override;

    // 查询: 16254 for the trimmed customer number; nothing below 1.
    BOOL QueryCustomer();
    // 工单查询, and after the arrears and every entry change: 17554 for the entry range.
    BOOL QueryOrderEntries();
    // 跟踪查询: 17614 for the tracking range.
    BOOL QueryTracking();
    // The water types (17564) and price items (17574) of the current entry's order; nothing
    // while the current entry is no row of the list.
    BOOL RequestOrderWaterTypes();
    BOOL RequestOrderPriceItems();

    // 创建工单, 提交工单, 撤消工单 (kind 2).
    BOOL CreateOrder();
    BOOL SubmitOrder();
    BOOL CancelOrder();
    // 追加一笔, 删除一笔 from the selected entry.
    BOOL AddEntry();
    BOOL DeleteEntry();
    // ">>" and "<<" of the water types and the price items.
    BOOL AddWaterType();
    BOOL RemoveWaterType();
    BOOL AddPriceItem();
    BOOL RemovePriceItem();

    // State, for the module and its tests.
    SkinComboBox& OrderTypeCombo() { return m_orderType; }
    SkinListCtrl& Arrears() { return m_arrears; }
    GridListCtrl& Entries() { return m_entries; }
    SkinListCtrl& TypeCatalogue() { return m_typeCatalogue; }
    GridListCtrl& OrderTypes() { return m_orderTypes; }
    SkinListCtrl& Tracking() { return m_tracking; }
    SkinListCtrl& ItemCatalogue() { return m_itemCatalogue; }
    GridListCtrl& OrderItems() { return m_orderItems; }
    int CurrentEntry() const { return m_entryRow; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    // The chosen entry's ">" and its order's water types.
    void OnEntryClick();
    void SelectTypeOfFunction();
    void LockEntryColumns();
    BOOL SendOrderAction(uint32_t code, int record, int mode);
    BOOL SendEntryChange(uint32_t code, int row, int operation);
    BOOL SendWaterTypeEdit(int row);
    BOOL SendPriceItemEdit(int row);
    // A catalogue row moved into the order: its 用水类型 quoted, its 价格 as sent.
    BOOL SendCatalogueAdd(uint32_t code, ListCtrl& catalogue, bool withShare);
    // A change's reply: the refusal's message, then `requery` whenever there is a row.
    void OnChangeReply(const uint8_t* data, int length, BOOL (SFXX_AcctOrder::*requery)());
    void OnActionReply(const uint8_t* data, int length);
    void OnGridEdited(HWND grid, int row, int column);
    // The first selected entry's row id, or -1.
    int SelectedEntryId() const;
    static int RowId(const ListCtrl& list, int row);

    SkinComboBox m_orderType;
    SkinListCtrl m_arrears;
    SkinListCtrl m_typeCatalogue;
    SkinListCtrl m_tracking;
    SkinListCtrl m_itemCatalogue;
    GridListCtrl m_entries;
    GridListCtrl m_orderTypes;
    GridListCtrl m_orderItems;

    int m_arrearsRow = -1;
    int m_entryRow = -1;  // the current entry
    int m_typeCatalogueRow = -1;
    int m_orderTypeRow = -1;
    int m_trackingRow = -1;
    int m_itemCatalogueRow = -1;
    int m_orderItemRow = -1;

    QByteArray m_customer;
    QByteArray m_createNote;
    QByteArray m_actionNote;
    QDateTime m_entryFrom;
    QDateTime m_entryTo;
    QDateTime m_trackFrom;
    QDateTime m_trackTo;
};
