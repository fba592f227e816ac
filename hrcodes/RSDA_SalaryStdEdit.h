#pragma once
// The salary standard editor: a modal pop-up in which staff compose one salary standard (or
// one base standard), a named set of salary items each with an operator and an operand. The
// salary settings page opens it with the four codes of the kind of standard, the standard's
// name and remark and the title. Every change goes to the server at once and the server's
// answer confirms it: >> adds the selected items, << removes the selected rows (one request
// after the other), an in-place edit of the operator or operand saves its row. Closing sends
// nothing. Every request is of kind 2 and comes back to the editor.
//
// One request at a time: while any request of the editor awaits its answer, >>, << and 刷新
// send nothing and the grid opens no in-place editor (pop-ups stay usable while the client is
// busy, and a second run would restart the cursor and send items twice).
#include "GridListCtrl.h"
#include "NetBuffer.h"
#include "SkinComboBox.h"
#include "SkinDialog.h"
#include "SkinListCtrl.h"

#include <QByteArray>

#include <cstdint>

class RSDA_SalaryStdEdit : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 312

    static constexpr int IDC_NAME = 1001;
    static constexpr int IDC_REMARK = 1002;
    static constexpr int IDC_ADD = 1005;
    static constexpr int IDC_REMOVE = 1006;
    static constexpr int IDC_CLOSE = 1007;
    static constexpr int IDC_REFRESH = 1008;
    static constexpr int IDC_ITEMS = 1010;
    static constexpr int IDC_COMPONENTS = 1012;
    static constexpr int IDC_GRID = 1014;

    static constexpr uint32_t kKind = 2;
    static constexpr uint32_t MSG_COMPONENT_ITEMS = 63764;
    static constexpr uint32_t MSG_COMPONENTS = 63814;
    static constexpr int kOperatorColumn = 3;
    static constexpr int kOperandColumn = 4;

    // The codes of one kind of standard.
    struct Codes {
        uint32_t addItem = 0;
        uint32_t removeItem = 0;
        uint32_t loadItems = 0;
        uint32_t saveRow = 0;
    };

    explicit RSDA_SalaryStdEdit(Wnd* parent = nullptr);
    ~RSDA_SalaryStdEdit() override;

    // Set by the opener before the modal run (GBK texts).
    Codes m_codes;
    QByteArray m_name;
    QByteArray m_remark;
    QByteArray m_title;

    SkinComboBox& Components() { return m_components; }
    SkinListCtrl& Items() { return m_items; }
    GridListCtrl& Grid() { return m_grid; }
    // A request of the editor awaits its answer.
    bool Waiting() const { return m_waiting; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;

private:
    BOOL InitEditor();
    BOOL Send(const RequestBlock& block);
    RequestBlock Request(uint32_t code) const { return RequestBlock(kKind, GetSafeHwnd(), code); }
    // The grid opens its in-place editor only while nothing is awaited.
    void LockGrid(bool all);

    void RequestComponents();
    BOOL LoadStandardItems();
    void RequestComponentItems();
    void OnAddItems();
    void AddNextItem();
    void OnRemoveItems();
    void RemoveNextItem();
    // The answer of one step of a run: true when the run goes on.
    bool StepAccepted(const uint8_t* data, int length);
    void OnGridEdited(int row, int column);
    void SaveItemRow(int row);
    void OnRowSaved(const uint8_t* data, int length);
    void OnReply(uint32_t code, const uint8_t* data, int length);

    SkinComboBox m_components;
    int m_addCursor = 0;
    int m_removeCursor = 0;
    BOOL m_itemsDescending = FALSE;
    BOOL m_gridDescending = FALSE;
    NetBuffer m_scratch;
    int m_itemsRow = -1;
    int m_gridRow = -1;
    SkinListCtrl m_items;
    GridListCtrl m_grid;
    bool m_waiting = false;
};
