/*
 * Shows one employee's salary items and sends each committed amount to the server. The grid
 * reports a finished edit with WM_GRID_EDITED, OnCellCommitted normalizes and sends the amount,
 * and the answer comes back through WindowProc to OnSaveAnswer, which loads the list again. A
 * right click leads to the adjustments of the item under the cursor, and closing them also
 * reloads. m_staffId and m_kind must be set before the dialog is run, because OnInitDialog already
 * sends the first request with them.
 */
#include "RSDA_SalaryStd.h"

#include "CRuntime.h"
#include "GbkText.h"
#include "ListSetup.h"
#include "MainLink.h"
#include "Money.h"
#include "PopupMenu.h"
#include "RSDA_SalaryAdjust.h"
#include "ResultReader.h"
#include "SwallowEnterEsc.h"
#include "WireProtocol.h"

namespace {

constexpr DlgItemTemplate kSalaryStdItems[] = {
    {IDC_STATIC, CtlKind::Static, "薪酬标准：", WS_VISIBLE | SS_LEFT, 14, 40, 60, 10},
    {RSDA_SalaryStd::IDC_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 14, 54,
     462, 230},
    {RSDA_SalaryStd::IDC_CLOSE, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 466, 10, 12, 12},
};

const MenuItemTemplate kSalaryStdMenuItems[] = {{RSDA_SalaryStd::ID_EDIT_DETAILS, "编辑明细"}};
const SubMenuTemplate kSalaryStdMenuBar[] = {{"右击", kSalaryStdMenuItems}};

}  // namespace

const DialogTemplate RSDA_SalaryStd::kTemplate{313, WS_POPUP, "宋体", 9, 0, 0, 490, 297, "",
                                               PackedItems<kSalaryStdItems>};
const MenuTemplate RSDA_SalaryStd::kMenu{324, kSalaryStdMenuBar};

RSDA_SalaryStd::RSDA_SalaryStd(Wnd* parent) : SkinDialog(kTemplate, parent, IDC_CLOSE) {}

BOOL RSDA_SalaryStd::PreTranslateMessage(MSG& msg) {
    if (SwallowEnterEsc<Dialog>::IsEnterOrEsc(msg)) return TRUE;
    return SkinDialog::PreTranslateMessage(msg);
}

BOOL RSDA_SalaryStd::OnInitDialog() {
    m_frameTitle = m_title;
    const BOOL closeReady = SkinDialog::OnInitDialog();
    const ListSetup setup{.pickHeader = true, .columns = {20}, .textBackground = COLORREF(0xFFFFE1)};
    setup.ApplyHeader(m_list);
    if (!setup.Apply(m_list, *this, IDC_LIST) || !closeReady) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Locks columns 0 to 5, the same bound that OnCellCommitted tests, so the two must change
    // together.
    for (int c = 0; c < kLockedColumns; ++c) m_list.m_locked[size_t(c)] = 1;
    Load();
    return TRUE;
}

// Uses the same six parameters as a save. The last one tells them apart, "1" for the list and "2"
// for a save; item -1, the empty text and 0.00 only fill their places here.
void RSDA_SalaryStd::Load() {
    MainLink::Send(RequestBlock(uint32_t(m_kind), GetSafeHwnd(), MSG_LIST)
                       .AddInt(m_staffId)
                       .AddParam("-1")
                       .AddParam("''")
                       .AddParam("0.00")
                       .AddParam(MainLink::EmployeeText())
                       .AddParam("1"));
}

void RSDA_SalaryStd::OnCellCommitted(int row, int column) {
    if (row < 0 || row >= m_list.GetItemCount() || column < kLockedColumns) return;
    const QByteArray amount = Money::Parse(m_list.GetItemText(row, column)).Format();
    // The normalized text is written back so that the cell shows exactly what is sent: a typed
    // 12.5 becomes 12.50 in both.
    m_list.SetItemText(row, column, amount);
    MainLink::Send(RequestBlock(uint32_t(m_kind), GetSafeHwnd(), MSG_SAVE)
                       .AddInt(m_staffId)
                       .AddInt(int(m_list.GetItemData(row)))
                       .AddParam("''")
                       .AddParam(amount)
                       .AddParam(MainLink::EmployeeText())
                       .AddParam("2"));
}

void RSDA_SalaryStd::OnSaveAnswer(const uint8_t* data, int length) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) return;
    if (CRuntime::Atoi(cells.value(0)) <= 0) MainLink::ShowMessage(cells.value(1), cells.value(2), FALSE);
    // Runs after a refusal as well, so the refused amount in the cell gives way to the one the
    // server holds.
    Load();
}

void RSDA_SalaryStd::OnRightClick() {
    Point cursor;
    GetCursorPos(&cursor);
    // Two copies of the point are needed: the hit test wants list coordinates, the menu wants
    // screen coordinates.
    Point inList = cursor;
    m_list.ScreenToClient(&inList);
    const int row = m_list.HitTest(inList);
    if (row < 0 || int(m_list.GetItemData(row)) <= 0) return;
    // Read before the menu opens, so a change of the list while the menu is up cannot switch the
    // item.
    const int itemId = int(m_list.GetItemData(row));
    // The opener holds the modal flag for this dialog and what it opens.
    if (Menu::TrackSubMenu(kMenu, 0, cursor.x, cursor.y, this) != ID_EDIT_DETAILS) return;
    RSDA_SalaryAdjust adjust(this);
    adjust.ItemId() = itemId;
    adjust.StaffId() = m_staffId;
    adjust.m_kind = m_kind + 1;
    adjust.DoModal();
    Load();
}

LRESULT RSDA_SalaryStd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_REPLY) {
        const auto* block = reinterpret_cast<const uint8_t*>(wParam);
        if (!block || lParam < 4) return 0;
        const uint32_t code = wire::ReadU32(block);
        if (code == MSG_LIST) {
            ResultReader::FillListFromResult(block + 4, int(lParam) - 4, &m_list, &m_scratch, &m_currentRow);
        } else if (code == MSG_SAVE) {
            OnSaveAnswer(block + 4, int(lParam) - 4);
        }
        return 0;
    }
    if (msg == WM_GRID_EDITED) {
        // The low word is the row and the high word the column: 0x00060002 means row 2, column 6,
        // the first editable one.
        OnCellCommitted(LOWORD(DWORD(lParam)), HIWORD(DWORD(lParam)));
        return 0;
    }
    return SkinDialog::WindowProc(msg, wParam, lParam);
}

BOOL RSDA_SalaryStd::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (header && id == IDC_LIST && header->code == NM_RCLICK) {
        OnRightClick();
        if (result) *result = 0;
        return TRUE;
    }
    return SkinDialog::OnNotify(id, header, result);
}
