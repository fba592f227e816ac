/*
 * Queries a list of applications, shows the reply and keeps a step list in line with the current
 * row. A query sends the node id as its code; the reply comes back through OnReply, refills the
 * list and either requests the current row's steps again or clears them. A click takes the same
 * route to the step list without a new query. The step list is reached through a pointer that may
 * be null, so each use tests it.
 */
#include "YKBZ_List.h"

#include "CRuntime.h"
#include "Dc.h"
#include "GbkText.h"
#include "YKBZ_Step.h"

#include <algorithm>

namespace {

constexpr DlgItemTemplate kListItems[] = {
    {YKBZ_List::IDC_COUNT, CtlKind::Static, "", WS_VISIBLE | SS_RIGHT, 0, 0, 300, 10},
    {YKBZ_List::IDC_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL, 0, 10,
     300, 90},
};

}  // namespace

const DialogTemplate YKBZ_List::kTemplate{167, WS_CHILD, "宋体", 9, 0, 0, 300, 100, "", PackedItems<kListItems>};

// Each lies 1 or 10 below the load code of one step dialog.
const std::array<uint32_t, 9> YKBZ_List::kListCodes{8524, 8544, 8674, 8704, 8754, 8784, 8844, 8874, 8914};

// The list is registered here, before the window exists; OnInitDialog then only adds the fonts.
YKBZ_List::YKBZ_List() : ModulePage(kTemplate) {
    AddList(m_list, IDC_LIST, {.pickHeader = true, .textBackground = kTextBackground});
    SetPageList(m_list);
    // The first click sorts ascending.
    SortOnHeaderClick(m_list, TRUE);
}

YKBZ_List::~YKBZ_List() = default;

BOOL YKBZ_List::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    MainLink::CreateListFont(m_listFont);
    MainLink::CreateDialogFont(m_dialogFont);
    // The fonts are handed over by address, so they are members rather than locals of this method.
    // A font that could not be created leaves the default in place.
    if (!m_listFont.IsNull()) m_list.SetFont(&m_listFont);
    if (!m_dialogFont.IsNull()) SetFont(&m_dialogFont);
    return TRUE;
}

BOOL YKBZ_List::QueryList() {
    // The initial node of -1 would otherwise turn into the request code 4294967295.
    if (m_node < 0) return FALSE;
    return SendCodeOnly(uint32_t(m_node), MainLink::kDefaultKind);
}

void YKBZ_List::OnReply(uint32_t code, const uint8_t* data, int length) {
    if (std::find(kListCodes.begin(), kListCodes.end(), code) != kListCodes.end()) OnListReply(data, length);
}

BOOL YKBZ_List::OnListReply(const uint8_t* data, int length) {
    FillPageList(data, length);
    const int rows = m_list.GetItemCount();
    SetDlgItemText(IDC_COUNT, GbkText::FromUnicode(QStringLiteral("共%1条记录.").arg(rows)));
    // The current row is a zero-based index, so with 5 rows an index of 5 is already out of range
    // and the steps are cleared.
    if (m_currentRow >= 0 && m_currentRow < rows) {
        // The current application's steps are loaded again, whatever now stands at its index.
        m_list.SetItemText(m_currentRow, 0, ">");
        const int businessNumber = BusinessNumberOf(m_currentRow);
        if (businessNumber > 0 && m_step) m_step->RequestStepList(businessNumber);
    } else if (m_step) {
        m_step->ClearSteps();
    }
    return TRUE;
}

// The column is found by its title, so its position may differ between the lists. Text without a
// number reads as 0 and "-5" is raised to 0, so callers need only test for a value above 0.
int YKBZ_List::BusinessNumberOf(int row) {
    const int column = FindColumn(m_list, "业务编号");
    if (column < 0) return 0;
    return std::max(0, int(CRuntime::Atoi(m_list.GetItemText(row, column))));
}

void YKBZ_List::OnRowClick() {
    if (!TakeSelectedAsCurrent(m_list, &m_currentRow)) return;
    const int businessNumber = BusinessNumberOf(m_currentRow);
    if (businessNumber > 0 && m_step) m_step->RequestStepList(businessNumber);
}

BOOL YKBZ_List::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_LIST && header) {
        if (header->code == NM_CLICK) {
            OnRowClick();
            if (result) *result = 0;
            return TRUE;
        }
    }
    return ModulePage::OnNotify(id, header, result);
}

void YKBZ_List::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // Sizing can happen before the controls exist or with an empty area; both leave the layout
    // alone.
    if (cx <= 0 || cy <= 0 || !m_list.IsCreated()) return;
    Wnd* count = GetDlgItem(IDC_COUNT);
    if (!count) return;
    const int h = count->GetWindowRect().Height();
    count->MoveWindow(0, 0, cx, h, TRUE);
    // The count line keeps its height and the list takes the rest; in an area lower than the count
    // line the height is held at 0 instead of going negative.
    m_list.MoveWindow(0, h, cx, std::max(0, cy - h), TRUE);
    Invalidate(TRUE);
}

BOOL YKBZ_List::OnEraseBkgnd(Dc& dc) {
    dc.FillSolidRect(GetClientRect(), RGB(255, 255, 255));
    return TRUE;
}
