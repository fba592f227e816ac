#pragma once
// The material editor of a step dialog: the material catalogue above (8144), the application's
// material rows below in a grid whose 数量 and amount the user types; 插入 (or a double-click on
// the catalogue) copies the catalogue row to the top of the grid, 删除 removes the grid row
// marked ">", a timer shows the running total every two seconds, and 保存 sends the grid row by
// row. After the last row is stored the opener reloads its list and the editor ends.
//
// One class, configured by a Twin row: the survey's budget editor (预算编辑) and the final
// accounts' editor (决算编辑), which also takes the application's business number and offers
// 取得预算明细: the budget rows replace the grid (not while a save runs, whose rows they would
// replace), and are stored as final-account rows only by 保存.
//
// A save takes the grid's rows when it starts and sends each once, top to bottom, read at its
// turn (edits typed meanwhile go out); rows deleted meanwhile are skipped and rows inserted
// meanwhile wait for the next save. Before anything goes, every row is measured with its texts
// and the widest numbers: a row that would not fit one request is named and nothing is sent.
#include "GridListCtrl.h"
#include "SkinListCtrl.h"
#include "YKBZ_EditDialog.h"
#include "YKBZ_RowChain.h"

#include <cstdint>

class YKBZ_MaterialEdit : public YKBZ_EditDialog {
public:
    // What differs between the twins.
    struct Twin {
        const DialogTemplate* dialogTemplate;
        const char* caption;          // UTF-8, painted in the title band
        int closeId;                  // the small close button
        uint32_t loadCode;            // {"%d" step record id}
        uint32_t rowCode;             // one material row
        const char* amountTitle;      // UTF-8
        const char* totalLabel;       // UTF-8, before the "%12.2f" total
        BOOL (*reloadOpener)(YKBZ_StepDialog& opener);  // after the last row
        // The button that asks for the application's budget rows {"%d" business number}; 0: none.
        int budgetRowsButton = 0;
        uint32_t budgetRowsCode = 0;
    };
    static const DialogTemplate kBudgetTemplate;          // IDD 164
    static const DialogTemplate kFinalAccountsTemplate;  // IDD 173
    static const Twin kBudget;
    static const Twin kFinalAccounts;

    // Controls.
    static constexpr int IDC_TOTAL = 1000;
    static constexpr int IDC_INSERT = 1003;
    static constexpr int IDC_DELETE = 1004;
    static constexpr int IDC_SAVE = 1005;
    static constexpr int IDC_CLOSE = 1006;
    static constexpr int IDC_CATALOGUE = 1010;
    static constexpr int IDC_GRID = 1014;
    static constexpr UINT_PTR kTotalTimer = 100;
    static constexpr UINT kTotalPeriodMs = 2000;
    static constexpr int kLockedColumns = 6;

    explicit YKBZ_MaterialEdit(const Twin& twin);
    ~YKBZ_MaterialEdit() override;

    // Before the window is created (the final-accounts editor).
    void SetBusinessNumber(int number) { m_businessNumber = number; }
    int BusinessNumber() const { return m_businessNumber; }

    const Twin& Config() const { return m_twin; }
    SkinListCtrl& Catalogue() { return m_catalogue; }
    GridListCtrl& Grid() { return m_grid; }
    int CatalogueRow() const { return m_catalogueRow; }
    int GridRow() const { return m_gridRow; }
    // A row's answer is awaited.
    bool Saving() const { return m_awaiting; }

    BOOL RequestMaterialRows();
    // 取得预算明细; nothing while a save runs.
    BOOL RequestBudgetRows();
    void InsertMaterialRow();
    void DeleteMaterialRow();
    void UpdateMaterialTotal();
    void StartMaterialSave();

protected:
    BOOL SetupEditorControls() override;
    void StartEditor() override;
    void OnEditorReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnTimer(UINT_PTR id) override;

private:
    // The grid's columns a row request reads, by title; false when one is missing.
    struct RowColumns {
        int kind, name, spec, unit, price, quantity, amount;
    };
    bool FindRowColumns(RowColumns* columns) const;
    RequestBlock RowRequest(int row, const RowColumns& columns, int flag, bool widest) const;
    // Sends the chain's next row; FALSE when none went.
    BOOL SendMaterialRow();
    void OnMaterialRowAnswer(const uint8_t* data, int length);
    void OnRowsReply(const uint8_t* data, int length);

    const Twin& m_twin;
    int m_businessNumber = -1;
    SkinListCtrl m_catalogue;
    GridListCtrl m_grid;
    int m_catalogueRow = -1;
    int m_gridRow = -1;
    YKBZ_RowChain m_chain;
    bool m_awaiting = false;
};
