#pragma once
// 线路管理->表册顺序 (function id 19524): the order in which the users of a meter book are read.
// A click on a book (">" marks it) lists its users in a grid; a position typed into the grid's
// column 1 is saved at once (19554), and 自动顺排 / 自动反排 number all users top to bottom or
// bottom to top, in the order the grid shows them (after a header sort too), one request per
// user, each sent when the previous one was answered. After the last user the book's users are
// listed again; a refusal shows the server's message and ends the numbering where it is.
//
// The chosen book follows the selection: a book chosen with the keys or the right button is
// chosen as by a click, so that positions are never saved under a book whose users are not the
// ones shown. A typed position goes out for the row that was edited, whatever row is selected
// by then; only column 1 is a position (columns from 10 on edit the text shown and send
// nothing).
#include "GridListCtrl.h"
#include "ModulePage.h"
#include "SkinListCtrl.h"

#include <cstdint>

class SFXX_BookOrder : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 217

    static constexpr uint32_t MSG_ORDER_BOOKS = 19534;
    static constexpr uint32_t MSG_BOOK_ORDER_USERS = 19544;
    static constexpr uint32_t MSG_USER_POSITION = 19554;
    static constexpr uint32_t MSG_NUMBER_FORWARD = 19564;
    static constexpr uint32_t MSG_NUMBER_REVERSE = 19574;
    // A book's users are asked for with this request kind.
    static constexpr uint32_t kUsersKind = 2;

    enum : int {
        IDC_FORWARD = 1003,
        IDC_REVERSE = 1004,
        IDC_BOOKS = 1010,
        IDC_BOOKS_LABEL = 1011,
        IDC_USERS = 1014,
        IDC_USERS_LABEL = 1028,
    };
    // The grid column that holds the user's position; the columns after it up to
    // kFirstFreeColumn are locked.
    static constexpr int kPositionColumn = 1;
    static constexpr int kFirstFreeColumn = 10;

    SFXX_BookOrder();
    ~SFXX_BookOrder() override;

    // The books, code only.
    BOOL RefreshPage() override;
    // The users of book `id` (" %d ", kind 2).
    BOOL RequestBookOrderUsers(int id);
    // User of grid row `row`, the selected book, `value`, "''", "11" with `code`; nothing
    // without a selected book or a row.
    BOOL SendOrderRequest(int row, int value, uint32_t code);
    // 自动顺排 and 自动反排.
    void NumberUsers(bool reverse);

    // State, for the module and its tests.
    SkinListCtrl& BookList() { return m_books; }
    GridListCtrl& Grid() { return m_grid; }
    int CurrentBook() const { return m_bookRow; }

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void OnBookClick();
    void OnPositionEdited(HWND grid, int row, int column);
    // Sends the numbering's request for the selected grid row.
    void NumberStep();
    void OnNumberReply(const uint8_t* data, int length);

    bool m_reverse = false;

    int m_bookRow = -1;
    int m_gridRow = -1;

    SkinListCtrl m_books;
    GridListCtrl m_grid;
};
