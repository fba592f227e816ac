/*
 * Shows the workflow steps of one application as a coloured grid and passes their states to the
 * flow chart. A request carries the business number out; the reply refills the grid, whose hidden
 * columns, found by title, then decide the row colours and the chart's node states. The flag, type
 * and module id stay in those hidden cells, so a double-click reads them back from the grid to
 * open a step. Opening goes up through the window parents to the module window.
 */
#include "YKBZ_Step.h"

#include "CRuntime.h"
#include "CWnd_YKBZ.h"
#include "YKBZ_Flow.h"

#include <algorithm>

namespace {

// The 200 by 100 size is just a start: OnSize stretches the grid over the whole page.
constexpr DlgItemTemplate kStepItems[] = {
    {YKBZ_Step::IDC_GRID, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL, 0, 0,
     200, 100},
};

const int kStepTypes[] = {50, 60, 70, 80, 90, 100, 110, 120, 130};

}  // namespace

const DialogTemplate YKBZ_Step::kTemplate{169, WS_CHILD, "宋体", 9, 0, 0, 200, 100, "", PackedItems<kStepItems>};

YKBZ_Step::YKBZ_Step() : ModulePage(kTemplate) {
    AddList(m_grid, IDC_GRID, {.pickHeader = true, .textBackground = kTextBackground});
    SetPageList(m_grid);
}

YKBZ_Step::~YKBZ_Step() = default;

BOOL YKBZ_Step::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    // A double-click never starts an edit in these columns.
    for (int c = 0; c < kLockedColumns; ++c) m_grid.m_locked[size_t(c)] = 1;
    return TRUE;
}

BOOL YKBZ_Step::RequestStepList(int businessNumber) {
    RequestBlock block = Request(MSG_STEP_LIST);
    block.AddInt(businessNumber);
    return Send(block);
}

void YKBZ_Step::OnReply(uint32_t code, const uint8_t* data, int length) {
    if (code == MSG_STEP_LIST) OnStepListReply(data, length);
}

// Callers check the column first, since a title that is not found gives a negative index.
int YKBZ_Step::IntAt(int row, int column) const { return CRuntime::Atoi(m_grid.GetItemText(row, column)); }

BOOL YKBZ_Step::OnStepListReply(const uint8_t* data, int length) {
    FillPageList(data, length);
    // The loops below only add colours, so those of the previous list have to go first.
    m_grid.ClearRowColors();
    const int flagColumn = FindColumn(m_grid, "标志1");
    const int appliedColumn = FindColumn(m_grid, "应用1");
    const int typeColumn = FindColumn(m_grid, "类型1");
    const int moduleColumn = FindColumn(m_grid, "模块ID");
    // A width of 0 hides a column but leaves its text in the grid, where IntAt still reads it.
    for (int column : {flagColumn, appliedColumn, typeColumn, moduleColumn}) {
        if (column >= 0) m_grid.SetColumnWidth(column, 0);
    }
    if (flagColumn < 0 || appliedColumn < 0) return FALSE;  // no colours; the chart keeps its states

    const int rows = m_grid.GetItemCount();
    for (int row = 0; row < rows; ++row) {
        if (IntAt(row, appliedColumn) == 1) m_grid.SetRowColors(row, kAppliedBackground, kStepText);
    }
    // Runs second so that the current colour replaces the applied one. With 应用1 = 1, 1, 0 and 标志1
    // = 0, 1, 1, row 0 is light green, row 1 medium green, and row 2 stays plain because the loop
    // stops at the first current step.
    for (int row = 0; row < rows; ++row) {
        if (IntAt(row, flagColumn) == 1) {
            m_grid.SetRowColors(row, kCurrentBackground, kStepText);
            break;
        }
    }
    m_grid.Invalidate(TRUE);

    // The chart's states come from the same columns as the grid's, by title, so that a node
    // hands its dialog the step flag and module id of its own record.
    if (m_flow) {
        // Resetting first clears nodes whose type does not occur in the new list.
        m_flow->ResetNodeStates();
        if (typeColumn >= 0 && moduleColumn >= 0) {
            for (int row = 0; row < rows; ++row) {
                m_flow->SetStepState(IntAt(row, typeColumn), IntAt(row, flagColumn), IntAt(row, moduleColumn));
            }
        }
        m_flow->Invalidate(TRUE);
    }
    return TRUE;
}

BOOL YKBZ_Step::ClearSteps() {
    m_grid.DeleteAllItems();
    if (m_flow) {
        m_flow->ResetNodeStates();
        m_flow->Invalidate(TRUE);
    }
    return TRUE;
}

BOOL YKBZ_Step::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_GRID && header && (header->code == NM_CLICK || header->code == NM_DBLCLK)) {
        // The row is taken before the opening, because OpenCurrentStep works from m_currentRow.
        TakeSelectedAsCurrent(m_grid, &m_currentRow);
        if (header->code == NM_DBLCLK) OpenCurrentStep();
        if (result) *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void YKBZ_Step::OpenCurrentStep() {
    const int rows = m_grid.GetItemCount();
    // ClearSteps empties the grid without touching m_currentRow, so the row is checked against the
    // present count.
    if (m_currentRow < 0 || rows < 1 || m_currentRow >= rows) return;
    const int numberColumn = FindColumn(m_grid, "业务编号");
    // Tests the clicked row's own number; the number sent is read from row 0 in OpenStepDialog.
    if (numberColumn < 0 || IntAt(m_currentRow, numberColumn) < 1) return;
    const int flagColumn = FindColumn(m_grid, "标志1");
    const int typeColumn = FindColumn(m_grid, "类型1");
    const int moduleColumn = FindColumn(m_grid, "模块ID");
    if (flagColumn < 0 || typeColumn < 0 || moduleColumn < 0) return;
    OpenStepDialog(IntAt(m_currentRow, flagColumn), IntAt(m_currentRow, typeColumn), IntAt(m_currentRow, moduleColumn));
}

BOOL YKBZ_Step::OpenStepDialog(int stepFlag, int stepType, int moduleId) {
    if (m_grid.GetItemCount() < 1) return FALSE;
    const int numberColumn = FindColumn(m_grid, "业务编号");
    if (numberColumn < 0) return FALSE;
    const int businessNumber = IntAt(0, numberColumn);
    if (businessNumber < 1) return FALSE;
    if (std::find(std::begin(kStepTypes), std::end(kStepTypes), stepType) == std::end(kStepTypes)) return FALSE;
    // The module window is the parent of the work area, this page's parent.
    Wnd* area = GetParent();
    auto* module = area ? dynamic_cast<CWnd_YKBZ*>(area->GetParent()) : nullptr;
    if (!module) return FALSE;
    module->OpenStep(stepType, businessNumber, stepFlag, moduleId);
    return TRUE;
}

void YKBZ_Step::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // A size can arrive before the grid exists, and a minimised window reports 0 by 0.
    if (cx <= 0 || cy <= 0 || !m_grid.IsCreated()) return;
    m_grid.MoveWindow(0, 0, cx, cy, TRUE);
}
