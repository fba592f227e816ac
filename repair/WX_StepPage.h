#pragma once
// The work-order step pages of the repair module (cost entry, audit, dispatch, processing,
// recheck) are built on this base: each lists the orders waiting at its step for the chosen
// order type (查询 1003 sends the step-list request with " %d" of the type), marks the order in
// hand with ">" in the list's column 0, shows its details in the pane by the list's column
// titles, lists its cost items (11344) and sends the step's actions; the server answers an
// action with one result row, which the page shows (or, in the dispatch form, opens), and the
// step is listed again. A page configures it with a Setup: its detail titles in order and the
// controls they fill, the combo boxes of the new meter, its staff lists, its inputs, its actions
// and their parameters, and the result form.
//
// The order in hand: a click on a row (NM_CLICK) makes it the current row; a selection the user
// moves with the keyboard (or the right button) is handled as such a click by the page base.
// The selection a refill restores is not a choice: after 查询 or an accepted action the same
// position stays highlighted without ">" and with an empty pane, and an action then asks for an
// order to be chosen, so that no action acts on an order the pane does not show. The note an
// accepted action took went with its order: the listing after it empties it. A refused action
// leaves the form as it was: the order in hand stays chosen and shown, with the clerk's inputs.
//
// The step list (1010) and the cost list (1014) share the heading's left edge: a resize
// stretches them to the same margin on the right.
#include "SkinListCtrl.h"
#include "WX_OrderPage.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class WX_StepPage : public WX_OrderPage {
public:
    static constexpr uint32_t MSG_ORDER_COSTS = 11344;
    static constexpr int IDC_QUERY = 1003;
    static constexpr int IDC_STEP_LIST = 1010;
    static constexpr int IDC_COST_LIST = 1014;

    // A detail of the pane: the step-list column title (UTF-8) and the control it fills. An
    // edit takes the cell's text; a combo box selects its first item whose data equals the
    // cell's integer value (no such item, or no item at all: the selection stays).
    struct Detail {
        const char* title;
        int control;
    };
    // One of an action's own parameters (between the employee number and the note), formatted
    // from the page's stored values and selections.
    using Value = std::function<QByteArray(const WX_StepPage& page)>;
    // "%d" of the item data of the combo's selection, -1 with none.
    static Value ComboData(int comboId);
    // The edit's stored text as an SQL literal (at most 48 bytes, quotes doubled).
    static Value Quoted(int editId);
    // "%d" of the integer value of the edit's stored text.
    static Value Number(int editId);
    // An action button: order id, order type and employee number ("%d" each), the values, the
    // note (the edit `note`, as an SQL literal) and the mode ("%d"). It goes out only for the
    // order the pane shows: a selected row that is not that order gets a message instead.
    struct Action {
        int button;
        uint32_t code;
        std::vector<Value> values;
        int note;
        int mode;
    };
    // What the page does with an action's result row (flag, title, text-or-address):
    // Message shows title and text whatever the flag; Dispatch shows them for a flag below 0
    // and otherwise opens the address (only an http or https address opens; anything else is
    // shown as text).
    enum class ResultForm { Message, Dispatch };

    struct Setup {
        uint32_t listCode = 0;
        // The new meter's combo boxes (1013 and 1024 on most pages) and the staff lists.
        int meterTypeCombo = 1013;
        int meterModelCombo = 1024;
        std::vector<StaffStep> staff;
        std::vector<int> otherCombos;
        // The pane's titles in the order the fill reads them; a missing title stops the fill.
        std::vector<Detail> details;
        // Edit boxes that the list does not fill (notes, inputs), and those of them that
        // clearing the details empties.
        std::vector<int> inputs;
        std::vector<int> clearedInputs;
        std::vector<int> dates;
        std::vector<Action> actions;
        ResultForm result = ResultForm::Message;
        // A new order type empties the step list at once (sending nothing), clears the pane and
        // runs the field-state rule.
        bool typeChangeEmptiesList = false;
    };

    // What an action says when the selected row is not the order the pane shows.
    static constexpr const char* kChooseOrderFirst = "  请先点选工单!";

    WX_StepPage(const DialogTemplate& tpl, Setup setup);
    ~WX_StepPage() override;

    // 查询: the step list of the chosen order type (" -1" with none). Its reply is a load that
    // clears the pane and the inputs it clears, unless `keepTyping`: the listing after a refused
    // action shows the order in hand again, chosen, with its details, its cost items and the
    // inputs as the clerk typed them, for the retry (the form as it was); an order no longer
    // listed is a load of nobody.
    BOOL QueryStepList(bool keepTyping = false);
    // A click on the step list: the selected row becomes the order in hand (or none).
    void OnStepRowClick();
    // The pane from the row, title by title: 0 at the first missing title (the controls are
    // not written, the pane keeps what it showed), else 1 once every control is written.
    BOOL ShowOrderDetails(int row);
    // Empties what the list filled and the cleared inputs, the cost list, and writes the
    // controls; the combos keep their selections, the step list its rows and ">".
    void ClearOrderDetails();
    BOOL RequestOrderCosts(int orderId);
    // The action for the first selected row; 0 (nothing sent) when no row is selected, or
    // when the selected row is not the order the pane shows.
    BOOL SendAction(const Action& action);
    // A new order type: with typeChangeEmptiesList, the list's rows go and the pane empties.
    void OnOrderTypeChange();

    // The order the pane shows (set by a complete ShowOrderDetails, forgotten by
    // ClearOrderDetails), and whether the selected row is that order.
    std::optional<int> ShownOrder() const { return m_shownOrder; }
    bool SelectedRowIsShownOrder() const;
    // Whether a row is selected and is the order the pane shows; a selected row that is not
    // gets kChooseOrderFirst. Every action on the order in hand asks it first.
    bool SelectedRowIsChosen();
    // The first selected row of the step list, -1 with none.
    int SelectedStepRow() const;

    const Setup& StepSetup() const { return m_setup; }
    SkinListCtrl& StepList() { return m_stepList; }
    SkinListCtrl& CostList() { return m_costList; }

protected:
    // The page's field-state rule: after the chain, after each step-list reply and after a
    // click that leaves no row selected (none by default).
    virtual void UpdateFieldStates() {}
    // Replies the base does not know (a page's own requests).
    virtual void OnStepPageReply(uint32_t code, const uint8_t* data, int length);

    void OnChainEnd() override;
    void OnPageReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void OnStepActionReply(const Action& action, const uint8_t* data, int length);
    // The order `orderId` of the refilled list chosen and shown again, its costs asked for;
    // false when the list no longer holds it or lacks a detail's title.
    bool ShowOrderAgain(int orderId);
    static Controls ControlsOf(const Setup& setup);

    Setup m_setup;
    SkinListCtrl m_stepList;
    SkinListCtrl m_costList;
    int m_costRow = -1;
    std::optional<int> m_shownOrder;
    // The note of the accepted action whose listing is awaited.
    std::optional<int> m_sentNote;
};
