#pragma once
// The batch editor (客户信息->批量修改) of the customer archive: one field of the customer table
// set to one new value for every customer of the current query result. The module window
// opens it from its tool button with a copy of the result list. The user picks the field
// (seventeen captions), picks the new value from the field's dictionary or types it, adds a
// note and confirms: one update (7174, kind 2) goes per listed customer, each after the
// previous answer, the field, value and note read again for each; then the information views
// are asked again and the editor hides. A refused update ends the updates: the earlier ones
// took effect, so the views are asked again, and the editor stays open to send them again.
//
// The module window disables it while the client is busy, so its updates cannot be steered.
#include "NetBuffer.h"
#include "RequestBlock.h"
#include "SkinComboBox.h"
#include "SkinDialog.h"
#include "SkinListCtrl.h"
#include "SwallowEnterEsc.h"

#include <array>
#include <cstdint>

class CWnd_SF_DA;

class SF_DA_BatchEdit : public SwallowEnterEsc<SkinDialog> {
public:
    static const DialogTemplate kTemplate;  // IDD 148

    static constexpr int IDC_FIELD_LABEL = 1000;
    static constexpr int IDC_NOTE = 1001;
    static constexpr int IDC_CONFIRM = 1003;  // 确 定
    static constexpr int IDC_CANCEL = 1004;   // 关 闭
    static constexpr int IDC_CLOSE = 1005;    // the small close button
    static constexpr int IDC_LIST = 1010;
    static constexpr int IDC_FIELD = 1012;
    static constexpr int IDC_VALUE = 1013;

    // A field: its caption, its column (a blank either side) and the dictionary its values come
    // from (0: typed).
    struct Field {
        const char* caption;  // UTF-8
        const char* column;
        uint32_t dictionary;
    };
    static const std::array<Field, 17> kFields;

    SF_DA_BatchEdit();
    ~SF_DA_BatchEdit() override;

    // The module window whose views a finished update refreshes.
    void SetModule(CWnd_SF_DA* module) { m_module = module; }
    // The result list's looks, columns and rows into the editor's list; 1.
    BOOL CopyFromList(ListCtrl& source);

    SkinListCtrl& List() { return m_list; }
    SkinComboBox& FieldCombo() { return m_field; }
    SkinComboBox& ValueCombo() { return m_value; }
    bool EndedInInit() const { return m_endedInInit; }
    // Updates are still going out.
    bool Updating() const { return m_row >= 0; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnMouseMove(UINT flags, Point pt) override;
    BOOL OnCommand(int id, int code) override;

private:
    const Field* ChosenField() const;
    void OnFieldChange();
    void OnConfirm();
    // The update of the customer `id` with the field, value and note as they stand now; false
    // when it cannot go (no field, an empty value, or a coded value not on offer, which says so).
    bool BuildUpdate(int id, RequestBlock* block);
    void SendRow(int row);
    void OnAnswer(const uint8_t* data, int length);
    void RefreshViews();

    CWnd_SF_DA* m_module = nullptr;
    NetBuffer m_scratch;
    SkinListCtrl m_list;
    SkinComboBox m_field;
    SkinComboBox m_value;
    bool m_endedInInit = false;
    int m_row = -1;  // the row whose answer is awaited
};
