#pragma once
// The customer information views, the one page of the customer archive's scroll container B:
// one aspect of the customer chosen in the result list, picked by the function-tree node that
// B holds (basic, account-opening, bank, water-use and quantity-relief information). Each view
// shows the current record in the upper list and its history in the lower one. The two record
// views (basic and account-opening information) show the record as caption/value pairs, two
// pairs a row; the others as tables.
//
// A reply takes the shape of the node B holds when it arrives. GPS定位 opens the customer's
// place on the web map (CustomerMapLink); 删除 does nothing.
//
// 编辑 and 增加 open the editor of the view, a pop-up the page owns: at most one of each kind,
// opening one destroys the one before it, closing one only hides it, and the page destroys
// those left when it goes. Editors of different kinds may be open together.
#include "Font.h"
#include "ModulePage.h"
#include "SkinListCtrl.h"

#include <array>
#include <cstdint>
#include <memory>

class B;
class SF_DA_BankEdit;
class SF_DA_BaseEdit;
class SF_DA_ReductionEdit;
class SF_DA_WaterTypeEdit;

class SF_DA_InfoPage : public ModulePage {
public:
    static const DialogTemplate kTemplate;

    // Controls.
    static constexpr int IDC_TITLE = 1000;
    static constexpr int IDC_EDIT = 1003;
    static constexpr int IDC_ADD = 1004;
    static constexpr int IDC_DELETE = 1005;
    static constexpr int IDC_MAP = 1006;
    static constexpr int IDC_CURRENT_LIST = 1010;
    static constexpr int IDC_HISTORY_LABEL = 1011;
    static constexpr int IDC_HISTORY_LIST = 1014;

    // The views: the node (also the current request's code; the history's is node + 1), the
    // title, and whether the current record shows as pairs.
    struct View {
        int node;
        const char* title;  // UTF-8
        bool record;
    };
    static constexpr int kViewCount = 5;
    static const std::array<View, kViewCount> kViews;
    // The view of a node, or nullptr.
    static const View* ViewOf(int node);

    SF_DA_InfoPage();
    ~SF_DA_InfoPage() override;

    // Asks for the current record (kind 1) and its history (kind 2) of B's node and customer;
    // FALSE, with nothing sent or changed, for a node without a view.
    BOOL RefreshView();

    SkinListCtrl& CurrentList() { return m_current; }
    SkinListCtrl& HistoryList() { return m_history; }
    // The upper list's current row is CurrentRow(): the row the user chose (">"), -1 before
    // any. The id of the last record a record view showed, -1 before any:
    int LastRecordId() const { return m_lastRecordId; }

    // The scroll container that holds the page (customer and node), or nullptr.
    B* Container() const;
    // The open editors, nullptr when none.
    SF_DA_BaseEdit* BaseEditor() const { return m_baseEditor.get(); }
    SF_DA_BankEdit* BankEditor() const { return m_bankEditor.get(); }
    SF_DA_WaterTypeEdit* WaterTypeEditor() const { return m_waterTypeEditor.get(); }
    SF_DA_ReductionEdit* ReductionEditor() const { return m_reductionEditor.get(); }
    // The main window went idle: the editors' awaited answers will not come.
    void OnEditorsIdle();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    // The upper list as a record view (pairs, no grid) or a table view.
    void ShapeCurrentList(bool record);
    void OnCurrentListClick();
    void RequestMap();
    void OnEdit();
    void OnAdd();
    // Destroys the open editor of the slot, makes a new one, lets `inputs` set it up and shows
    // it; nullptr when it cannot be created (the slot keeps it until the next opening).
    template <class Editor, class Inputs>
    Editor* OpenEditor(std::unique_ptr<Editor>& slot, Inputs inputs);
    template <class Editor>
    static void CloseEditor(std::unique_ptr<Editor>& slot);

    Font m_titleFont;
    Font m_listFont;
    int m_historyRow = -1;
    int m_lastRecordId = -1;
    SkinListCtrl m_current;
    SkinListCtrl m_history;
    std::unique_ptr<SF_DA_BaseEdit> m_baseEditor;
    std::unique_ptr<SF_DA_BankEdit> m_bankEditor;
    std::unique_ptr<SF_DA_WaterTypeEdit> m_waterTypeEditor;
    std::unique_ptr<SF_DA_ReductionEdit> m_reductionEditor;
};
