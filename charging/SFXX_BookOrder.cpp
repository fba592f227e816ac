/*
 * Sets the reading order of a meter book's users, from a list of books and a grid of users.
 * RefreshPage asks for the books, a click on one asks for its users, and OnReply fills the list
 * that was answered. Typed and automatic positions both leave through SendOrderRequest. Automatic
 * numbering has no loop: NumberUsers selects the first row, NumberStep sends the selected row, and
 * OnNumberReply selects the next row and calls NumberStep again, so the grid's selection is the
 * counter between requests.
 */
#include "SFXX_BookOrder.h"

#include "CRuntime.h"
#include "ResultReader.h"
#include "SkinDialog.h"

#include <algorithm>

namespace {

using BO = SFXX_BookOrder;

constexpr DlgItemTemplate kBookOrderItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "线路管理->表册顺序", ItemStyle::kLabel, 79, 62, 73, 8},
    {BO::IDC_BOOKS_LABEL, CtlKind::Static, "表册:", ItemStyle::kLabel, 83, 88, 21, 8},
    {BO::IDC_BOOKS, CtlKind::ListCtrl, "", ItemStyle::kReport, 81, 100, 164, 186},
    {BO::IDC_USERS_LABEL, CtlKind::Static, "表册用户:", ItemStyle::kLabel, 256, 88, 37, 8},
    {BO::IDC_FORWARD, CtlKind::Button, "自动顺排", ItemStyle::kButton, 318, 83, 50, 14},
    {BO::IDC_REVERSE, CtlKind::Button, "自动反排", ItemStyle::kButton, 372, 83, 50, 14},
    {BO::IDC_USERS, CtlKind::ListCtrl, "", ItemStyle::kReport, 257, 100, 143, 186},
};

const ListSetup kBookOrderSetup{.pickHeader = true, .textBackground = RGB(225, 255, 255)};

// Pads the number with a blank on each side, so book 7 goes out as " 7 ".
QByteArray BookOrderBlankInt(int value) { return " " + QByteArray::number(value) + " "; }

}  // namespace

const DialogTemplate SFXX_BookOrder::kTemplate{217, WS_CHILD, "宋体", 9, 0, 0, 500, 376, "",
                                               PackedItems<kBookOrderItems>};

SFXX_BookOrder::SFXX_BookOrder() : ModulePage(kTemplate) {
    AddList(m_books, IDC_BOOKS, kBookOrderSetup);
    AddList(m_grid, IDC_USERS, kBookOrderSetup);
    SortOnHeaderClick(m_books);
    SortOnHeaderClick(m_grid);
    SetLook({.paper = true});
}

SFXX_BookOrder::~SFXX_BookOrder() = default;

BOOL SFXX_BookOrder::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    // Columns 0 and 2 to 9 get 1 and column 1 gets 0, so of the first ten only the position can be
    // typed over.
    for (int c = 0; c < kFirstFreeColumn; ++c) m_grid.m_locked[size_t(c)] = c == kPositionColumn ? 0 : 1;
    return TRUE;
}

// --- loading ----------------------------------------------------------------------------

BOOL SFXX_BookOrder::RefreshPage() { return SendCodeOnly(MSG_ORDER_BOOKS); }

BOOL SFXX_BookOrder::RequestBookOrderUsers(int id) {
    return Send(Request(MSG_BOOK_ORDER_USERS, kUsersKind).AddParam(BookOrderBlankInt(id)));
}

void SFXX_BookOrder::OnBookClick() {
    if (!TakeSelectedAsCurrent(m_books, &m_bookRow)) {
        m_bookRow = -1;
        m_grid.DeleteAllItems();
        return;
    }
    // Emptied before the request, so that the former book's users do not stand under the new one
    // while the answer is under way.
    m_grid.DeleteAllItems();
    RequestBookOrderUsers(int(LPARAM(m_books.GetItemData(m_bookRow))));
}

void SFXX_BookOrder::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_ORDER_BOOKS:
        ResultReader::FillListFromResult(data, length, &m_books, &m_scratch, &m_bookRow);
        // The users shown belonged to a book of the former list, and filling the books asks for no
        // users.
        m_grid.DeleteAllItems();
        break;
    case MSG_BOOK_ORDER_USERS:
        ResultReader::FillListFromResult(data, length, &m_grid, &m_scratch, &m_gridRow);
        break;
    case MSG_USER_POSITION:
        // The grid keeps the typed value; only a refusal is told.
        if (const OutcomeRow outcome = ReadOutcome(data, length); outcome.Refused()) {
            ShowMessage(outcome.title, outcome.text, TRUE);
        }
        break;
    case MSG_NUMBER_FORWARD:
    case MSG_NUMBER_REVERSE:
        OnNumberReply(data, length);
        break;
    default:
        break;
    }
}

// --- positions --------------------------------------------------------------------------

BOOL SFXX_BookOrder::SendOrderRequest(int row, int value, uint32_t code) {
    const int book = m_books.GetNextItem(-1, LVNI_SELECTED);
    if (book < 0 || row < 0 || row >= m_grid.GetItemCount()) return FALSE;
    RequestBlock block = Request(code);
    // The ids come from the rows' item data, not from the text shown. User 70 of book 4 at
    // position 2 goes out as 70, 4, 2, '', 11, in this order.
    block.AddInt(int(LPARAM(m_grid.GetItemData(row))));
    block.AddInt(int(LPARAM(m_books.GetItemData(book))));
    block.AddInt(value);
    block.AddParam("''");
    block.AddParam("11");
    return Send(block);
}

void SFXX_BookOrder::OnPositionEdited(HWND grid, int row, int column) {
    // The other editable columns change only the text shown.
    if (grid != m_grid.GetSafeHwnd() || column != kPositionColumn) return;
    // The value is read back from the cell, so the grid must have stored the typed text before it
    // sends WM_GRID_EDITED.
    SendOrderRequest(row, CRuntime::Atoi(m_grid.GetItemText(row, column)), MSG_USER_POSITION);
}

void SFXX_BookOrder::NumberUsers(bool reverse) {
    if (m_grid.GetItemCount() < 1) return;
    // Kept in a member because the later steps run from replies, and OnNumberReply is not told
    // which of the two codes came back.
    m_reverse = reverse;
    // Index -1 addresses every row, so the numbering starts with row 0 as the one selected row.
    m_grid.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_grid.EnsureVisible(0, FALSE);
    m_grid.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    NumberStep();
}

void SFXX_BookOrder::NumberStep() {
    const int i = m_grid.GetNextItem(-1, LVNI_SELECTED);
    if (i < 0) return;
    const int n = m_grid.GetItemCount();
    // Positions count from 0. With 3 rows, reverse gives row 0 the position 2 and row 2 the
    // position 0; forward sends the row's own index.
    if (m_reverse) {
        SendOrderRequest(i, n - i - 1, MSG_NUMBER_REVERSE);
    } else {
        SendOrderRequest(i, i, MSG_NUMBER_FORWARD);
    }
}

void SFXX_BookOrder::OnNumberReply(const uint8_t* data, int length) {
    const OutcomeRow outcome = ReadOutcome(data, length);
    // An answer without a row ends the numbering without a message.
    if (!outcome.hasRow) return;
    if (outcome.Refused()) {
        // The users saved so far keep their positions; the grid stays as it is.
        ShowMessage(outcome.title, outcome.text, TRUE);
        return;
    }
    const int i = m_grid.GetNextItem(-1, LVNI_SELECTED);
    if (i < 0) return;
    if (i + 1 < m_grid.GetItemCount()) {
        if (m_reverse) m_grid.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
        m_grid.EnsureVisible(i + 1, FALSE);
        m_grid.SetItemState(i + 1, LVIS_SELECTED, LVIS_SELECTED);
        NumberStep();
        return;
    }
    // The saved order, as the server now lists it.
    if (m_bookRow >= 0 && m_bookRow < m_books.GetItemCount()) {
        RequestBookOrderUsers(int(LPARAM(m_books.GetItemData(m_bookRow))));
    }
}

// --- messages, buttons and layout ---------------------------------------------------------

LRESULT SFXX_BookOrder::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GRID_EDITED) {
        // lParam packs the row in its low word and the column in its high word: 0x00010003 is row
        // 3, column 1.
        OnPositionEdited(HWND(wParam), int(LOWORD(DWORD(lParam))), int(HIWORD(DWORD(lParam))));
        return 0;
    }
    return ModulePage::WindowProc(msg, wParam, lParam);
}

BOOL SFXX_BookOrder::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED) && (id == IDC_FORWARD || id == IDC_REVERSE)) {
        NumberUsers(id == IDC_REVERSE);
        return TRUE;
    }
    return ModulePage::OnCommand(id, code);
}

BOOL SFXX_BookOrder::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_BOOKS && header && header->code == NM_CLICK) {
        OnBookClick();
        if (result) *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void SFXX_BookOrder::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // A size message can arrive while the controls are still missing, and the code below measures
    // and moves them.
    if (cx <= 0 || cy <= 0 || !GetDlgItem(kHeadingId) || !m_books.IsCreated() || !m_grid.IsCreated()) return;
    const Rect heading = SkinDialog::ChildRect(*this, kHeadingId);
    // The heading's distance from the top is repeated as the margin below: a frame bottom of 800
    // and a heading at 60 put the lists' lower edge at 740.
    const int bottom = FrameBottom() - heading.top;

    Rect books = SkinDialog::ChildRect(*this, IDC_BOOKS);
    books.bottom = std::max(bottom, books.top + 100);
    m_books.MoveWindow(books, FALSE);

    Rect grid = SkinDialog::ChildRect(*this, IDC_USERS);
    // The right margin equals the heading's left one; in a very narrow window the width falls to 0
    // instead of going negative.
    grid.right = std::max(cx - heading.left, grid.left);
    grid.bottom = std::max(bottom, grid.top + 100);
    m_grid.MoveWindow(grid, FALSE);

    // "表册用户:" stands over the grid's left edge, the buttons keep their places beside it.
    const int shift = grid.left - SkinDialog::ChildRect(*this, IDC_USERS_LABEL).left;
    for (int id : {int(IDC_USERS_LABEL), int(IDC_FORWARD), int(IDC_REVERSE)}) {
        if (Wnd* ctl = GetDlgItem(id)) {
            const Rect r = SkinDialog::ChildRect(*this, id);
            ctl->MoveWindow(r.left + shift, r.top, r.Width(), r.Height(), FALSE);
        }
    }
    Invalidate();
}
