#pragma once
// The water-use type editor of a customer: the basic water-price types with the share (比例)
// of each, which must add up to 1, and the surcharge types. It loads the customer's rows
// (7156, 7157) and the types on offer (7053, 7054) one after the other. 加入 appends a type,
// the 删除 buttons toggle a row's state (a row added here goes, a stored row is marked "删除"
// or back "正常"); closing discards the changes. The save sends one 7194 per row of both lists,
// changed or not, each from the previous answer, then refreshes the views and hides.
//
// While the rows go out the save, 加入 and the toggles are held (the shares were checked when
// the save began); the lists, the note and close stay usable, and the rows go in the order
// taken when the save began, whatever the user selects meanwhile. A refused row ends the rows:
// the rows before it are stored, so the views are refreshed and the editor closes as at the end.
#include "SF_DA_Editor.h"
#include "SkinListCtrl.h"

#include <vector>

class SF_DA_WaterTypeEdit : public SF_DA_Editor {
public:
    static const DialogTemplate kTemplate;  // IDD 152
    static const Config kConfig;

    // Controls.
    static constexpr int IDC_SHARE = 1001;
    static constexpr int IDC_NOTE = 1002;
    static constexpr int IDC_ADD_TYPE = 1003;
    static constexpr int IDC_ADD_SURCHARGE = 1004;
    static constexpr int IDC_TOGGLE_TYPE = 1005;
    static constexpr int IDC_TOGGLE_SURCHARGE = 1006;
    static constexpr int IDC_SAVE = 1007;   // "Button5"
    static constexpr int IDC_CLOSE = 1008;  // "Button6"
    static constexpr int IDC_TYPES = 1010;
    static constexpr int IDC_TYPE = 1012;
    static constexpr int IDC_SURCHARGE = 1013;
    static constexpr int IDC_SURCHARGES = 1014;

    // The state column's texts; a row added here has none.
    static constexpr const char* kNormal = "正常";
    static constexpr const char* kDeleted = "删除";

    SF_DA_WaterTypeEdit();
    ~SF_DA_WaterTypeEdit() override;

    SkinListCtrl& TypeList() { return m_types; }
    SkinListCtrl& SurchargeList() { return m_surcharges; }
    // The chain has finished (the surcharge types on offer arrived).
    bool Loaded() const { return m_loaded; }
    // Rows of a save are still going out.
    bool Saving() const { return !m_rows.empty(); }

    void OnIdle() override;

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL SetupEditor() override;
    void StartEditor() override;
    void OnSave() override;
    void OnEditorReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;

private:
    struct RowSave {
        SkinListCtrl* list;
        int row;
        RequestBlock block;
    };

    void AddType();
    void AddSurcharge();
    void Toggle(SkinListCtrl& list, int* current);
    // The list's clicked row becomes current and shows ">".
    void MarkClicked(SkinListCtrl& list, int* current);
    int* CurrentOf(const SkinListCtrl& list) { return &list == &m_types ? &m_typeRow : &m_surchargeRow; }
    QByteArray StateOf(const SkinListCtrl& list, int row) const;
    // Appends a row added here: column 2 the name, column 4 the share (empty for a surcharge).
    void AppendRow(SkinListCtrl& list, const QByteArray& name, const QByteArray& share);
    RequestBlock RowRequest(SkinListCtrl& list, int row) const;
    void SendRow(size_t index);
    // The rows end (answered, refused or lost).
    void EndRows();

    SkinListCtrl m_types;
    SkinListCtrl m_surcharges;
    int m_typeRow = -1;
    int m_surchargeRow = -1;
    double m_share = 0.0;
    QByteArray m_note;
    bool m_loaded = false;
    std::vector<RowSave> m_rows;
    size_t m_nextRow = 0;
};
