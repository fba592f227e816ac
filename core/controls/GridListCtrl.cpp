/*
 * Paints a report list row by row and edits its cells in place. A double-click opens an editor,
 * the editor's loss of focus calls CommitEdit or CommitCombo, and Committed notifies the parent
 * and clears the edit position. That position gates the commits: while it is below 0 they do
 * nothing. The parent may close the grid while handling a message, so the window handle is tested
 * before members are used again.
 */
#include "GridListCtrl.h"

#include "Dc.h"
#include "GridComboBox.h"
#include "GridEdit.h"
#include "HeaderCtrl.h"

#include <QWidget>

GridListCtrl::GridListCtrl() = default;

GridListCtrl::~GridListCtrl() {
    // The editors go first because they hold a pointer to this list and call it when they lose the
    // focus.
    if (m_edit) m_edit->DestroyWindow();
    m_edit.reset();
    if (m_combo) m_combo->DestroyWindow();
    m_combo.reset();
    // The list goes with its header while the embedded header object still exists.
    DestroyWindow();
}

BOOL GridListCtrl::SetHeaderBitmaps(const char* normal, const char* pressed, const char* separator,
                                    COLORREF textColor) {
    if (!m_header.SetBitmaps(normal, pressed, separator)) return FALSE;
    m_header.SetTextColor(textColor);
    return TRUE;
}

void GridListCtrl::OnAttach() {
    ListCtrl::OnAttach();
    // Taken over only when the skinned header is ready and not yet attached, so a second attach
    // does not subclass it twice.
    if (m_header.IsReady() && !m_header.IsCreated() && GetHeaderCtrl()) m_header.SubclassDlgItem(0, this);
    ModifyStyle(0, LVS_REPORT | LVS_OWNERDRAWFIXED);
}

int GridListCtrl::SetRowColors(int row, COLORREF background, COLORREF text) {
    // Both maps are written and cleared together; readers use a row's colours only when both have
    // an entry.
    m_rowBackground[row] = background;
    m_rowText[row] = text;
    return 1;
}

bool GridListCtrl::GetRowColors(int row, COLORREF* background, COLORREF* text) const {
    const auto back = m_rowBackground.find(row);
    const auto fore = m_rowText.find(row);
    if (back == m_rowBackground.end() || fore == m_rowText.end()) return false;
    if (background) *background = back->second;
    if (text) *text = fore->second;
    return true;
}

int GridListCtrl::ClearRowColors() {
    m_rowBackground.clear();
    m_rowText.clear();
    return 1;
}

bool GridListCtrl::DrawnRowsMove() const {
    // A commit hides the editor without destroying it, so visibility is tested and not mere
    // existence.
    const auto open = [](const Wnd* editor) { return editor && editor->IsWindowVisible(); };
    return m_rowBackground.empty() && m_rowText.empty() && !open(m_edit.get()) && !open(m_combo.get());
}

void GridListCtrl::DrawItem(Dc& dc, const ListDrawItemInfo& info) {
    const int row = info.itemID;
    Rect r = info.rcItem;
    r.left += 2;
    COLORREF background;
    COLORREF text;
    const auto back = m_rowBackground.find(row);
    const auto fore = m_rowText.find(row);
    // Selection wins over colours set for the row.
    if (info.itemState & ODS_SELECTED) {
        text = m_selectedText;
        background = m_selectedBackground;
    } else if (back != m_rowBackground.end() && fore != m_rowText.end()) {
        background = back->second;
        text = fore->second;
    } else {
        text = GetTextColor();
        background = GetTextBkColor();
    }
    const COLORREF bkColor = dc.GetBkColor();
    dc.FillSolidRect(r, background);
    dc.SetBkColor(bkColor);  // the context's background colour stays the list's
    dc.SetTextColor(text);
    HeaderCtrl* header = GetHeaderCtrl();
    const int columns = header ? header->GetItemCount() : 0;
    for (int c = 0; c < columns; ++c) {
        LVCOLUMN column;
        column.mask = LVCF_FMT | LVCF_WIDTH;
        GetColumn(c, &column);
        // The row rectangle is reused for each cell: from left 2, widths 80 and 50 give cells 2 to
        // 82 and 82 to 132.
        r.right = r.left + column.cx;
        UINT format = DT_SINGLELINE | DT_END_ELLIPSIS;
        if ((column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) {
            format |= DT_RIGHT;
        } else if ((column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) {
            format |= DT_CENTER;
        }
        dc.DrawText(GetItemText(row, c), &r, format);
        r.left += column.cx;
    }
}

void GridListCtrl::OnLButtonDblClk(UINT flags, Point pt) {
    LVHITTESTINFO hit;
    hit.pt = pt;
    SubItemHitTest(&hit);
    const int row = hit.iItem;
    const int column = hit.iSubItem;
    // A miss gives a negative row or column; a column of 512 or more would index past the
    // per-column tables.
    if (row < 0 || column < 0 || column >= kMaxColumns) {
        // Not passed on to the list.
        m_editRow = -1;
        m_editColumn = -1;
        Invalidate(TRUE);
        return;
    }
    if (m_locked[size_t(column)] > 0) {
        ListCtrl::OnLButtonDblClk(flags, pt);
        Invalidate(TRUE);
        return;
    }
    // Kept in a local because the object may be gone after DefaultNow.
    const HWND self = GetSafeHwnd();
    DefaultNow();
    if (!IsWindow(self)) return;  // the parent's double-click handling closed the grid
    // Set before the editor opens, as commits are ignored without a position.
    m_editRow = row;
    m_editColumn = column;
    if (m_useCombo[size_t(column)] == 0) {
        OpenEdit(row, column);
    } else {
        OpenCombo(row, column);
    }
    Invalidate(TRUE);
}

void GridListCtrl::OpenEdit(int row, int column) {
    if (m_edit) m_edit->DestroyWindow();
    m_edit = std::make_unique<GridEdit>();
    if (!m_edit->Create(ES_AUTOHSCROLL, Rect{}, this, kEditorId)) return;
    if (GetFont()) m_edit->SetFont(GetFont());
    Rect r;
    GetSubItemRect(row, column, LVIR_LABEL, r);
    r.left += 2;
    m_edit->SetWindowText(GetItemText(row, column));
    m_edit->MoveWindow(r, FALSE);
    m_edit->ShowWindow(SW_SHOW);
    // Selects the whole text, so typing replaces it.
    m_edit->SetSel(0, -1);
    m_edit->SendMessage(EM_SCROLLCARET);
    m_edit->SetFocus();
    // Comes last: a new editor has no owner until here, so losing the focus during the setup
    // commits nothing.
    m_edit->SetCell(this, row, column);
}

void GridListCtrl::OpenCombo(int row, int column) {
    if (m_combo) m_combo->DestroyWindow();
    m_combo = std::make_unique<GridComboBox>();
    if (!m_combo->Create(WS_VSCROLL | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL, Rect{}, this, kEditorId)) return;
    if (GetFont()) m_combo->SetFont(GetFont());
    for (const QByteArray& choice : m_choices[size_t(column)]) m_combo->AddString(choice);
    Rect r;
    GetSubItemRect(row, column, LVIR_LABEL, r);
    r.left += 2;
    // The height includes the dropped list: a cell from 20 to 38 gives a box from 16 to 338.
    r.top -= 4;
    r.bottom += kDropHeight;
    const QByteArray text = GetItemText(row, column);
    // A cell text that is not among the choices selects the first one, which the next loss of
    // focus then writes into the cell.
    int selected = 0;
    for (int i = 0; i < m_combo->GetCount(); ++i) {
        if (m_combo->GetLBText(i) == text) {
            selected = i;
            break;
        }
    }
    m_combo->SetCurSel(selected);
    m_combo->Place(r);
    m_combo->ShowWindow(SW_SHOW);
    m_combo->SetFocus();
    m_combo->SetCell(this, row, column);
}

void GridListCtrl::CommitEdit(const QByteArray& text, int row, int column) {
    // Committed resets the edit position, so a later focus loss of the same editor does nothing.
    if (m_editRow < 0 || m_editColumn < 0 || row < 0 || column < 0) return;
    SetItemText(row, column, text);
    // This runs inside the editor's own focus handler, so the editor is only hidden; the next
    // OpenEdit destroys it.
    if (m_edit) m_edit->ShowWindow(SW_HIDE);
    Committed(row, column);
}

// Differs from CommitEdit only in the editor it hides.
void GridListCtrl::CommitCombo(const QByteArray& text, int row, int column) {
    if (m_editRow < 0 || m_editColumn < 0 || row < 0 || column < 0) return;
    SetItemText(row, column, text);
    if (m_combo) m_combo->ShowWindow(SW_HIDE);
    Committed(row, column);
}

BOOL GridListCtrl::EndEditOnReturn(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN) return FALSE;
    // Nothing is committed here: the focus change triggers the editor's OnKillFocus, which does
    // it.
    if (QWidget* list = GetWidget()) list->setFocus(Qt::OtherFocusReason);
    return TRUE;
}

void GridListCtrl::Committed(int row, int column) {
    Invalidate(TRUE);
    const HWND self = GetSafeHwnd();
    // The cell text is already set, so the parent can read it. Row 3, column 2 arrives as
    // 0x00020003; each number is cut to 16 bits.
    if (Wnd* parent = GetParent()) {
        ::SendMessage(parent->GetSafeHwnd(), WM_GRID_EDITED, WPARAM(self),
                      LPARAM(MAKELONG(uint16_t(row), uint16_t(column))));
    }
    if (!IsWindow(self)) return;
    // Cleared only after the parent returns, so GetEditingRow and GetEditingColumn still name the
    // cell in its handler.
    m_editRow = -1;
    m_editColumn = -1;
}
