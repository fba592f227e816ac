#pragma once
// What the work-order pages of the repair module share: the creation page and the step pages
// (cost entry, audit, dispatch, processing, recheck) list or create orders of one order type.
//
// Each showing runs the dictionary chain: the frame's refresh asks for the order types
// (11234), whose reply asks for the meter types (10024), whose reply asks for the meter models
// (10034), then for the page's staff lists (11464, 11474) one after the other; each reply fills
// its combo box only while that is empty, so the lists load once and keep their selections, and
// the chain's end (OnChainEnd) is where every showing finishes.
//
// Stored values: the page keeps one text per edit box and one date per date picker. Reading the
// controls (UpdateData(TRUE)) copies every control into its stored value, showing them
// (UpdateData(FALSE)) writes every stored value back, so that text typed but not yet read is
// replaced; requests are built from the stored values only.
#include "ModulePage.h"
#include "SkinComboBox.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class WX_OrderPage : public ModulePage {
public:
    static constexpr uint32_t MSG_ORDER_TYPE_LIST = 11234;   // (order-type id, name)
    static constexpr uint32_t MSG_WORKER_LIST = 11464;       // staff orders are dispatched to (派工)
    static constexpr uint32_t MSG_CONSTRUCTOR_LIST = 11474;  // staff who carry the work out (施工人)

    static constexpr int IDC_ORDER_TYPE = 1012;

    // Order-type ids that steer the new-value fields.
    static constexpr int kMeterChange = 1000;          // a new meter
    static constexpr int kMeterAndSizeChange = 1010;   // a new meter of another size
    static constexpr int kAddressChange = 1020;        // a new address and meter position
    static constexpr int kNameChange = 1030;           // new user names

    // The dictionary senders of the work-order pages: simple requests, kind 1, the reply to
    // `page`.
    static BOOL RequestOrderTypeList(Wnd* page);
    static BOOL RequestWorkerList(Wnd* page);
    static BOOL RequestConstructorList(Wnd* page);

    // A link of the chain after the meter models: the staff list and the combo box it fills.
    struct StaffStep {
        uint32_t code;
        int comboId;
    };
    // The page's controls that the base keeps.
    struct Controls {
        // The combo boxes the meter types and models fill (their items' data are the ids).
        int meterTypeCombo = 1013;
        int meterModelCombo = 1024;
        std::vector<StaffStep> staff;
        // The page's other combo boxes (skinned and repainted like the chain's).
        std::vector<int> otherCombos;
        // Every edit box, each with its stored text, in exchange order.
        std::vector<int> edits;
        // Every date picker, each with its stored date (the clock's now at construction).
        std::vector<int> dates;
    };
    // The new-value fields an order type enables.
    struct NewValueFields {
        int userName;
        int fullName;
        int address;
        int position;
        int meterSize;
        int meterType;
        int meterModel;
    };

    // The frame's refresh step: the order types, which start the chain (result 1).
    BOOL RefreshPage() override;

    // The combo box `id` of the page (nullptr for another id).
    SkinComboBox* Combo(int id);
    const SkinComboBox* Combo(int id) const;
    SkinComboBox& OrderTypeCombo() { return *Combo(IDC_ORDER_TYPE); }
    // The item data of the selected item of combo `id`, -1 with no selection.
    int SelectedData(int id) const;
    // The order type chosen (-1 with none).
    int OrderTypeId() const { return SelectedData(IDC_ORDER_TYPE); }
    // The stored text of edit `id` (GBK) and the stored date of picker `id`.
    QByteArray StoredText(int id) const;
    QDateTime StoredDate(int id) const;

protected:
    WX_OrderPage(const DialogTemplate& tpl, Controls controls);

    // The end of every showing's chain.
    virtual void OnChainEnd() = 0;
    // Replies that are not the chain's.
    virtual void OnPageReply(uint32_t code, const uint8_t* data, int length);

    void OnReply(uint32_t code, const uint8_t* data, int length) final;
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

    void SetStoredText(int id, const QByteArray& text);
    // Empties the stored texts of these edits (the controls change when the values are shown).
    void ClearStoredTexts(const std::vector<int>& ids);
    // Writes the stored texts of these edits into their controls, and no other control.
    void ShowStoredTexts(const std::vector<int>& ids);
    const std::vector<int>& StoredEdits() const { return m_controls.edits; }
    // Reads the controls, disables the seven new-value fields and enables those the chosen
    // order type allows: 1000 the meter type and model, 1010 also the size, 1020 the address
    // and meter position, 1030 the user names; any other type none.
    void UpdateNewValueStates(const NewValueFields& fields);

private:
    void FillIfEmpty(int comboId, const uint8_t* data, int length);
    void SendStaffStep(size_t step);

    Controls m_controls;
    std::map<int, std::unique_ptr<SkinComboBox>> m_combos;
    std::map<int, QByteArray> m_texts;
    std::map<int, QDateTime> m_dates;
};
