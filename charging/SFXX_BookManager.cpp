/*
 * Keeps meter books and their users: one list of books, and below it one page of the chosen book's
 * users beside one page of users without a book. Changes, page requests and moves all go out
 * through SendBookRequest, and the reply's code picks the case in OnReply. A page with rows asks
 * for its summary next, a change reloads the books, and a move sends the next selected user until
 * none is left, then reloads both lower lists. Between request and reply the state rests in
 * m_bookRow, the row whose users are shown, and in one cursor for each direction of moving.
 */
#include "SFXX_BookManager.h"

#include "CRuntime.h"
#include "DataExchange.h"
#include "DictRequests.h"
#include "GbkText.h"
#include "ResultReader.h"
#include "SkinDialog.h"
#include "SqlLiteral.h"

#include <algorithm>

namespace {

using BookMgr = SFXX_BookManager;

// For the lower half these are starting places: OnSize keeps the tops given here but sets new
// horizontal places for both user lists, the move buttons and the captions and paging buttons on
// the right.
constexpr DlgItemTemplate kBookManagerItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "线路管理->表册管理", ItemStyle::kLabel, 70, 79, 73, 8},
    // the books
    {-1, CtlKind::Static, "表册:", ItemStyle::kLabel, 80, 100, 21, 8},
    {BookMgr::IDC_NAME, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 113, 98, 124, 12},
    {BookMgr::IDC_ADD, CtlKind::Button, "新增", ItemStyle::kButton, 244, 97, 50, 14},
    {BookMgr::IDC_RENAME, CtlKind::Button, "修改", ItemStyle::kButton, 298, 97, 50, 14},
    {BookMgr::IDC_DEACTIVATE, CtlKind::Button, "失效", ItemStyle::kButton, 352, 97, 50, 14},
    {BookMgr::IDC_ACTIVATE, CtlKind::Button, "激活", ItemStyle::kButton, 406, 97, 50, 14},
    {BookMgr::IDC_BOOKS, CtlKind::ListCtrl, "", ItemStyle::kReport, 78, 113, 424, 116},
    // the book's users
    {BookMgr::IDC_BOOK_CAPTION, CtlKind::Static, "该表册用户:", ItemStyle::kLabel, 78, 236, 45, 8},
    {BookMgr::IDC_BOOK_SUMMARY, CtlKind::Static, "", ItemStyle::kLabel, 127, 236, 37, 8},
    {BookMgr::IDC_BOOK_COUNT, CtlKind::Static, "", ItemStyle::kLabel, 174, 236, 79, 8},
    {BookMgr::IDC_BOOK_FIRST, CtlKind::Button, "首页", ItemStyle::kButton, 78, 250, 36, 14},
    {BookMgr::IDC_BOOK_PREVIOUS, CtlKind::Button, "上一页", ItemStyle::kButton, 118, 250, 36, 14},
    {BookMgr::IDC_BOOK_NEXT, CtlKind::Button, "下一页", ItemStyle::kButton, 158, 250, 36, 14},
    {BookMgr::IDC_BOOK_USERS, CtlKind::ListCtrl, "", ItemStyle::kReport, 78, 268, 198, 129},
    {BookMgr::IDC_MOVE_OUT, CtlKind::Button, ">>", ItemStyle::kButton, 281, 306, 18, 14},
    {BookMgr::IDC_MOVE_IN, CtlKind::Button, "<<", ItemStyle::kButton, 281, 326, 18, 14},
    // the users without a book
    {BookMgr::IDC_NO_BOOK_CAPTION, CtlKind::Static, "无表册用户:", ItemStyle::kLabel, 304, 236, 45, 8},
    {BookMgr::IDC_NO_BOOK_SUMMARY, CtlKind::Static, "", ItemStyle::kLabel, 353, 236, 37, 8},
    {BookMgr::IDC_NO_BOOK_COUNT, CtlKind::Static, "", ItemStyle::kLabel, 402, 236, 79, 8},
    {BookMgr::IDC_NO_BOOK_FIRST, CtlKind::Button, "首页", ItemStyle::kButton, 304, 250, 36, 14},
    {BookMgr::IDC_NO_BOOK_PREVIOUS, CtlKind::Button, "上一页", ItemStyle::kButton, 344, 250, 36, 14},
    {BookMgr::IDC_NO_BOOK_NEXT, CtlKind::Button, "下一页", ItemStyle::kButton, 384, 250, 36, 14},
    {BookMgr::IDC_NO_BOOK_USERS, CtlKind::ListCtrl, "", ItemStyle::kReport, 304, 268, 195, 127},
};

// A COLORREF has red in its lowest byte, so this is red 225, green 255, blue 255: a very light
// cyan.
constexpr COLORREF kBookManagerRowBackground = 0xFFFFE1;
// A deactivated book: grey with dark-blue text.
constexpr COLORREF kInactiveBookBackground = RGB(192, 192, 192);
constexpr COLORREF kInactiveBookText = RGB(0, 68, 128);
// What moves sideways with the list of users without a book.
constexpr int kNoBookFollowers[] = {BookMgr::IDC_NO_BOOK_SUMMARY, BookMgr::IDC_NO_BOOK_COUNT, BookMgr::IDC_NO_BOOK_CAPTION,
                                    BookMgr::IDC_NO_BOOK_FIRST,   BookMgr::IDC_NO_BOOK_PREVIOUS, BookMgr::IDC_NO_BOOK_NEXT};

// The record's id on the server. Sorting and paging change row positions, so requests name books
// and users by this id and not by their row.
int BookManagerRowId(const ListCtrl& list, int row) { return int(LPARAM(list.GetItemData(row))); }

}  // namespace

const DialogTemplate SFXX_BookManager::kTemplate{200, WS_CHILD, "宋体", 9, 0, 0, 571, 464, "",
                                                 PackedItems<kBookManagerItems>};

SFXX_BookManager::SFXX_BookManager() : ModulePage(kTemplate) {
    AddList(m_books, IDC_BOOKS, {.pickHeader = true, .textBackground = kBookManagerRowBackground});
    // Both user lists take several rows at once; the move loops walk through that selection one
    // request at a time.
    AddList(m_bookUsers, IDC_BOOK_USERS,
            {.pickHeader = true, .multiSelect = true, .textBackground = kBookManagerRowBackground});
    AddList(m_noBookUsers, IDC_NO_BOOK_USERS,
            {.pickHeader = true, .multiSelect = true, .textBackground = kBookManagerRowBackground});
    // Sorting moves rows under anything that is kept by position; for the books OnNotify puts the
    // colours and m_bookRow right afterwards.
    SortOnHeaderClick(m_books);
    SortOnHeaderClick(m_bookUsers);
    SortOnHeaderClick(m_noBookUsers);
    SetLook({.paper = true, .outlined = {IDC_NAME}});
}

SFXX_BookManager::~SFXX_BookManager() = default;

void SFXX_BookManager::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Text(dx, IDC_NAME, m_name);
}

BOOL SFXX_BookManager::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    for (int c = 0; c < kLockedColumns; ++c) m_books.m_locked[size_t(c)] = 1;
    return TRUE;
}

// --- requests -----------------------------------------------------------------------------

BOOL SFXX_BookManager::RefreshPage() {
    DictRequests::RequestBookManagerList(this);
    return TRUE;
}

// One positional list of six parameters serves every operation: -1 fills an id that is not used
// and '' a text that is not used, and the fifth is always ''. The text is added as it stands, so
// callers have to pass it already quoted. Despite its name, row takes a user's id, never a list
// position.
BOOL SFXX_BookManager::SendBookRequest(int book, const QByteArray& text, int row, int reserved, int operation,
                                       uint32_t code, uint32_t kind) {
    RequestBlock block = Request(code, kind);
    block.AddInt(book).AddParam(text).AddInt(row).AddInt(reserved).AddParam("''").AddInt(operation);
    return Send(block);
}

int SFXX_BookManager::SelectedBook() const {
    // The live selection, which can differ from m_bookRow when the operator has moved on by
    // keyboard since the users were last requested.
    const int row = m_books.IsCreated() ? m_books.GetNextItem(-1, LVNI_SELECTED) : -1;
    return row < 0 ? -1 : BookManagerRowId(m_books, row);
}

void SFXX_BookManager::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case DictRequests::MSG_BOOK_MANAGER_LIST:
        ResultReader::FillListFromResult(data, length, &m_books, &m_scratch, &m_bookRow);
        // The users shown belonged to a book of the old list. The users without a book depend on
        // no book and stay.
        m_bookUsers.DeleteAllItems();
        ColourBooks();
        break;
    case MSG_BOOK_USERS:
    case MSG_BOOK_USERS_BACK:
        if (ShowUserPage(data, length, m_bookUsers, &m_bookUserRow, IDC_BOOK_COUNT, code == MSG_BOOK_USERS_BACK)) {
            // The book list may have been refilled with fewer rows since the users were requested,
            // so the index is checked before it is used.
            const int book = m_bookRow >= 0 && m_bookRow < m_books.GetItemCount() ? BookManagerRowId(m_books, m_bookRow) : -1;
            // Book 7 goes out as " 7 ", with a blank on either side.
            Send(Request(MSG_BOOK_SUMMARY).AddParam(" " + QByteArray::number(book) + " "));
        }
        break;
    case MSG_NO_BOOK_USERS:
    case MSG_NO_BOOK_USERS_BACK:
        if (ShowUserPage(data, length, m_noBookUsers, &m_noBookUserRow, IDC_NO_BOOK_COUNT,
                         code == MSG_NO_BOOK_USERS_BACK)) {
            // -1 stands for "no book", as in the request for the users themselves.
            Send(Request(MSG_NO_BOOK_SUMMARY).AddParam(" -1 "));
        }
        break;
    case MSG_BOOK_SUMMARY:
        ShowSummary(data, length, IDC_BOOK_SUMMARY);
        break;
    case MSG_NO_BOOK_SUMMARY:
        ShowSummary(data, length, IDC_NO_BOOK_SUMMARY);
        break;
    case MSG_BOOK_RENAME:
    case MSG_BOOK_ADD:
    case MSG_BOOK_DEACTIVATE:
    case MSG_BOOK_ACTIVATE:
        OnChangeReply(data, length);
        break;
    case MSG_USER_OUT:
        OnMoveReply(data, length, &m_outCursor, &SFXX_BookManager::MoveNextUserOut);
        break;
    case MSG_USER_IN:
        OnMoveReply(data, length, &m_inCursor, &SFXX_BookManager::MoveNextUserIn);
        break;
    default:
        break;
    }
}

// --- the books ----------------------------------------------------------------------------

void SFXX_BookManager::ColourBooks() {
    // Colours stick to row positions, so old ones are cleared first; otherwise a book activated
    // since, or sorted into a grey row's place, would stay grey.
    m_books.ClearRowColors();
    const int state = FindColumn(m_books, "状态");
    if (state >= 0) {
        for (int row = 0; row < m_books.GetItemCount(); ++row) {
            // "1" is active; "0", an empty cell or a text that is no number reads below 1 and
            // turns the row grey. Without the state column no row is coloured.
            if (CRuntime::Atoi(m_books.GetItemText(row, state)) < 1) {
                m_books.SetRowColors(row, kInactiveBookBackground, kInactiveBookText);
            }
        }
    }
    m_books.Invalidate();
}

void SFXX_BookManager::OnBookClick() {
    // Lists and labels are emptied before the requests go out because a reply without rows changes
    // nothing on screen: a book without users would otherwise go on showing those of the book
    // before it.
    m_bookUsers.DeleteAllItems();
    m_noBookUsers.DeleteAllItems();
    for (int id : {IDC_BOOK_SUMMARY, IDC_NO_BOOK_SUMMARY, IDC_BOOK_COUNT, IDC_NO_BOOK_COUNT}) SetDlgItemText(id, QByteArray());
    RequestBookUsers();
    RequestNoBookUsers();
}

// Both lists start again at their first page, whatever page was in view.
void SFXX_BookManager::ReloadUsers() { OnBookClick(); }

void SFXX_BookManager::RequestBookUsers() {
    if (!TakeSelectedAsCurrent(m_books, &m_bookRow)) {
        // No book is selected, so the old index must not go on naming one.
        m_bookRow = -1;
        m_bookUsers.DeleteAllItems();
        return;
    }
    const int nameColumn = FindColumn(m_books, "表册");
    if (nameColumn < 0) return;
    // The book's name goes into the edit as the starting text for a rename. This replaces anything
    // typed there, also on a return to the first page and on the reload after a move.
    m_name = m_books.GetItemText(m_bookRow, nameColumn);
    SetDlgItemText(IDC_NAME, m_name);
    // -1 in the user's place means no starting point, which asks for the first page.
    SendBookRequest(BookManagerRowId(m_books, m_bookRow), "''", -1, -1, kOpPageForward, MSG_BOOK_USERS, 1);
}

void SFXX_BookManager::RequestNoBookUsers() {
    m_noBookUsers.DeleteAllItems();
    SetDlgItemText(IDC_NO_BOOK_SUMMARY, QByteArray());
    SetDlgItemText(IDC_NO_BOOK_COUNT, QByteArray());
    SendBookRequest(-1, "''", -1, -1, kOpPageForward, MSG_NO_BOOK_USERS, 2);
}

// --- paging -------------------------------------------------------------------------------

void SFXX_BookManager::NextBookPage() {
    const int rows = m_bookUsers.GetItemCount();
    const int book = SelectedBook();
    if (rows < 1 || book < 0) return;
    // Pages have no numbers; the last row in view is the starting point. With users 11 to 30 shown
    // this sends 30 and asks for those after it, while PreviousBookPage sends 11.
    SendBookRequest(book, "''", BookManagerRowId(m_bookUsers, rows - 1), -1, kOpPageForward, MSG_BOOK_USERS, 1);
}

void SFXX_BookManager::PreviousBookPage() {
    const int book = SelectedBook();
    if (m_bookUsers.GetItemCount() < 1 || book < 0) return;
    // Paging back has a reply code of its own, since OnReply can tell only by the code that the
    // rows have to be reversed.
    SendBookRequest(book, "''", BookManagerRowId(m_bookUsers, 0), -1, kOpPageBack, MSG_BOOK_USERS_BACK, 1);
}

void SFXX_BookManager::NextNoBookPage() {
    const int rows = m_noBookUsers.GetItemCount();
    // No book has to be selected here: these users belong to none.
    if (rows < 1) return;
    SendBookRequest(-1, "''", BookManagerRowId(m_noBookUsers, rows - 1), -1, kOpPageForward, MSG_NO_BOOK_USERS, 1);
}

void SFXX_BookManager::PreviousNoBookPage() {
    if (m_noBookUsers.GetItemCount() < 1) return;
    SendBookRequest(-1, "''", BookManagerRowId(m_noBookUsers, 0), -1, kOpPageBack, MSG_NO_BOOK_USERS_BACK, 2);
}

// Tells whether a page was shown; OnReply asks for the summary only then. Going back from user 31,
// the rows arrive as 30, 29 and so on down to 11 and are turned to run from 11 to 30. That order
// matters beyond looks, since the first and last rows are the starting points of the next paging
// step.
bool SFXX_BookManager::ShowUserPage(const uint8_t* data, int length, SkinListCtrl& list, int* current, int countId,
                                    bool back) {
    // Past either end the server sends no row: the page shown stays.
    if (ResultReader::CountResultRows(data, length) < 1) return false;
    ResultReader::FillListFromResult(data, length, &list, &m_scratch, current);
    // A page back comes nearest row first.
    if (back) ResultReader::ReverseListRows(&list);
    // Counts the page in view, not all the users of the book.
    SetDlgItemText(countId, GbkText::FromUtf8("当前") + QByteArray::number(list.GetItemCount()) +
                                GbkText::FromUtf8("行记录"));
    return true;
}

void SFXX_BookManager::ShowSummary(const uint8_t* data, int length, int id) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    // A reply without a row leaves the label as it is.
    if (!cells.isEmpty()) SetDlgItemText(id, cells[0]);
}

// --- changes ------------------------------------------------------------------------------

bool SFXX_BookManager::Confirm(const char* utf8Title, const char* utf8Question) {
    return ShowMessage(GbkText::FromUtf8(utf8Title), GbkText::FromUtf8(utf8Question), TRUE) == IDOK;
}

QByteArray SFXX_BookManager::TrimmedName() {
    // The edit is read at the click. A name of nothing but blanks trims to an empty one, on which
    // Rename and Add stop without a word.
    UpdateData(TRUE);
    return CRuntime::TrimBlanks(m_name);
}

void SFXX_BookManager::Rename() {
    const QByteArray name = TrimmedName();
    if (name.isEmpty()) return;
    const QByteArray literal = SqlQuote(name);
    // Taken before the question is asked, so the answer applies to the book that was selected at
    // the click.
    const int book = SelectedBook();
    if (book < 0) return;
    if (!Confirm("修改", "   确定修改表册?")) return;
    SendBookRequest(book, literal, -1, -1, kOpRename, MSG_BOOK_RENAME, 1);
}

void SFXX_BookManager::Add() {
    const QByteArray name = TrimmedName();
    if (name.isEmpty()) return;
    const QByteArray literal = SqlQuote(name);
    if (!Confirm("新增", "   确定增加新的表册?")) return;
    // A new book has no id yet, hence -1; the selection in the list plays no part.
    SendBookRequest(-1, literal, -1, -1, kOpAdd, MSG_BOOK_ADD, 1);
}

void SFXX_BookManager::Deactivate() {
    const int book = SelectedBook();
    if (book < 0) return;
    if (!Confirm("失效", "   确定使该表册失效?")) return;
    // Activate sends the same request but for the operation and the reply code. The book's name is
    // neither read from the edit nor sent.
    SendBookRequest(book, "''", -1, -1, kOpDeactivate, MSG_BOOK_DEACTIVATE, 1);
}

void SFXX_BookManager::Activate() {
    const int book = SelectedBook();
    if (book < 0) return;
    if (!Confirm("激活", "   确定激活该表册?")) return;
    SendBookRequest(book, "''", -1, -1, kOpActivate, MSG_BOOK_ACTIVATE, 1);
}

void SFXX_BookManager::OnChangeReply(const uint8_t* data, int length) {
    // Shown whatever the result, success included.
    if (!ShowOutcome(data, length).hasRow) return;
    // Runs after a refusal too. The list's reply also empties the left user list, so a book has to
    // be clicked again to see its users.
    DictRequests::RequestBookManagerList(this);
}

// --- moving users -------------------------------------------------------------------------

void SFXX_BookManager::MoveOut() {
    if (SelectedBook() < 0) return;
    // Without a selected user this is 0, and MoveNextUserOut then just reloads both lists.
    m_outCursor = m_bookUsers.GetFirstSelectedItemPosition();
    MoveNextUserOut();
}

void SFXX_BookManager::MoveIn() {
    if (SelectedBook() < 0) return;
    m_inCursor = m_noBookUsers.GetFirstSelectedItemPosition();
    MoveNextUserIn();
}

void SFXX_BookManager::MoveNextUserOut() {
    // Reached when the last selected user's reply is in, or at once when none was selected.
    if (m_outCursor == 0) {
        ReloadUsers();
        return;
    }
    // Returns the row and moves the cursor to the next selected one. With rows 1 and 4 selected,
    // row 1 is sent now, row 4 on its reply, and the reload follows the reply to row 4. The list
    // has to keep its rows until then, because the cursor is a position in it.
    const int row = m_bookUsers.GetNextSelectedItem(m_outCursor);
    const int book = SelectedBook();
    // The book is read anew for each user, as the operator can change the selection between two
    // replies. With none selected the loop ends here, without a reload.
    if (book < 0) {
        m_outCursor = 0;
        return;
    }
    SendBookRequest(book, "''", BookManagerRowId(m_bookUsers, row), -1, kOpMoveOut, MSG_USER_OUT, 1);
}

void SFXX_BookManager::MoveNextUserIn() {
    if (m_inCursor == 0) {
        ReloadUsers();
        return;
    }
    // This cursor runs over the right-hand list, so it cannot share a variable with the one for
    // moving out.
    const int row = m_noBookUsers.GetNextSelectedItem(m_inCursor);
    const int book = SelectedBook();
    if (book < 0) {
        m_inCursor = 0;
        return;
    }
    // The parameters are those of moving out; the direction lies in the operation and the reply
    // code alone.
    SendBookRequest(book, "''", BookManagerRowId(m_noBookUsers, row), -1, kOpMoveIn, MSG_USER_IN, 1);
}

// Serves both directions: the caller passes the cursor to clear on failure and the method that
// sends the next user.
void SFXX_BookManager::OnMoveReply(const uint8_t* data, int length, int* cursor, void (SFXX_BookManager::*next)()) {
    const OutcomeRow outcome = ReadOutcome(data, length);
    // A reply without a row ends the loop with no message and no reload, unlike a refusal.
    if (!outcome.hasRow) {
        *cursor = 0;
        return;
    }
    if (outcome.Refused()) {
        *cursor = 0;
        // The cursor is already 0 when the box opens, so the loop counts as ended while it is up.
        ShowMessage(outcome.title, outcome.text, TRUE);
        // Users sent before the refused one have been accepted already; the reload shows how far
        // the loop got.
        ReloadUsers();
        return;
    }
    (this->*next)();
}

// --- messages and layout ------------------------------------------------------------------

BOOL SFXX_BookManager::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_BOOKS && header && header->code == NM_CLICK) {
        // A click beside the rows lands here as well. If it leaves no book selected, the left list
        // stays empty and the right one is still loaded.
        OnBookClick();
        if (result) *result = 0;
        return TRUE;
    }
    // The base page does the sorting, so it has to run before the rows are read again below.
    const BOOL handled = ModulePage::OnNotify(id, header, result);
    if (id == IDC_BOOKS && header && header->code == LVN_COLUMNCLICK) {
        // Colours and the current-row index belong to positions: after a sort they follow the
        // rows again, so grey stays on the deactivated books and ">" names the current one.
        ColourBooks();
        // If no row carries the marker in column 0 the index stays -1, which counts as no current
        // book.
        m_bookRow = -1;
        for (int row = 0; row < m_books.GetItemCount(); ++row) {
            if (m_books.GetItemText(row, 0) == ">") m_bookRow = row;
        }
    }
    return handled;
}

BOOL SFXX_BookManager::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_RENAME:
            Rename();
            return TRUE;
        case IDC_ADD:
            Add();
            return TRUE;
        case IDC_DEACTIVATE:
            Deactivate();
            return TRUE;
        case IDC_ACTIVATE:
            Activate();
            return TRUE;
        case IDC_BOOK_FIRST:
            // The same request as after a click on a book, so it also takes over a book selected
            // by keyboard. The right-hand list is not requested again.
            RequestBookUsers();
            return TRUE;
        case IDC_BOOK_PREVIOUS:
            PreviousBookPage();
            return TRUE;
        case IDC_BOOK_NEXT:
            NextBookPage();
            return TRUE;
        case IDC_NO_BOOK_FIRST:
            RequestNoBookUsers();
            return TRUE;
        case IDC_NO_BOOK_PREVIOUS:
            PreviousNoBookPage();
            return TRUE;
        case IDC_NO_BOOK_NEXT:
            NextNoBookPage();
            return TRUE;
        case IDC_MOVE_OUT:
            MoveOut();
            return TRUE;
        case IDC_MOVE_IN:
            MoveIn();
            return TRUE;
        default:
            break;
        }
    }
    return ModulePage::OnCommand(id, code);
}

void SFXX_BookManager::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // The layout reads and moves all three lists, so it waits until they exist.
    if (cx <= 0 || cy <= 0 || !m_books.IsCreated() || !m_bookUsers.IsCreated() || !m_noBookUsers.IsCreated()) return;
    // The heading's left edge is the margin, used on the right side as well.
    const int m = SkinDialog::ChildRect(*this, kHeadingId).left;
    StretchToMargins(IDC_BOOKS, true, false, cx, cy);

    // The lower lists reach down to the frame's visible bottom.
    const int bottom = FrameBottom();
    Rect left = SkinDialog::ChildRect(*this, IDC_BOOK_USERS);
    left.left = m;
    // Two equal columns with a gap of 40. For cx = 1000 and m = 100 the width is (1000 - 200 - 40)
    // / 2 = 380, so the left list runs from 100 to 480 and the right one from 520 to 900. In a
    // narrow frame the left list still keeps a width of 40.
    left.right = std::max(m + (cx - 2 * m - 40) / 2, m + 40);
    // Ends 10 above the frame's bottom, but is never less than 100 high.
    left.bottom = std::max(bottom - 10, left.top + 100);
    m_bookUsers.MoveWindow(left.left, left.top, left.Width(), left.Height(), FALSE);

    Rect right = SkinDialog::ChildRect(*this, IDC_NO_BOOK_USERS);
    right.left = left.right + 40;
    right.right = cx - m;
    right.bottom = left.bottom;
    // The left list's minimum can push the right list past its margin: cx = 200 and m = 100 give
    // 180 to 100, a width of -80, which becomes 0.
    m_noBookUsers.MoveWindow(right.left, right.top, std::max(0, right.Width()), right.Height(), FALSE);

    for (int id : {IDC_MOVE_OUT, IDC_MOVE_IN}) {
        const Rect r = SkinDialog::ChildRect(*this, id);
        // Centred in the gap of 40: 10 free, 20 for the button, 10 free. In the example above that
        // is 490 to 510.
        GetDlgItem(id)->MoveWindow(left.right + 10, r.top, 20, r.Height(), FALSE);
    }
    // The caption of the right list stands over its left edge; its neighbours keep their places.
    const int shift = right.left - SkinDialog::ChildRect(*this, IDC_NO_BOOK_CAPTION).left;
    // The shift is worked out once, before the loop: the caption it is measured from is itself
    // among the controls moved, so measuring again after its move would give 0.
    for (int id : kNoBookFollowers) {
        const Rect r = SkinDialog::ChildRect(*this, id);
        GetDlgItem(id)->MoveWindow(r.left + shift, r.top, r.Width(), r.Height(), FALSE);
    }
    // The moves above are made without repainting; this one call redraws the page when everything
    // is in place.
    Invalidate();
}
