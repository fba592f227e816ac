#pragma once
// 线路管理->表册管理 (function id 16094): the meter books (表册). The grid lists every book with
// its state; a book is added (新增), renamed (修改), deactivated (失效) or activated (激活) after the
// user confirms, and every answer is shown and the grid listed again. Clicking a book shows it as
// current (">") and pages, three lists side by side below it: the book's users on the left and
// the users without a book on the right, each with its first, previous and next page, its row
// count and the server's summary. ">>" moves the selected users out of the book, "<<" the
// selected users without a book into it, one request per row.
//
// Every page and change goes out in one six-parameter layout (SendBookRequest). Deactivated
// books (状态 below 1) are shown grey. The rows are the server's: nothing is kept between visits
// but what the lists show.
#include "GridListCtrl.h"
#include "ModulePage.h"
#include "SkinListCtrl.h"

#include <QByteArray>

class SFXX_BookManager : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 200

    static constexpr uint32_t MSG_BOOK_USERS = 19034;
    static constexpr uint32_t MSG_BOOK_USERS_BACK = 19114;
    static constexpr uint32_t MSG_BOOK_SUMMARY = 19054;
    static constexpr uint32_t MSG_NO_BOOK_USERS = 19084;
    static constexpr uint32_t MSG_NO_BOOK_USERS_BACK = 19124;
    static constexpr uint32_t MSG_NO_BOOK_SUMMARY = 19094;
    static constexpr uint32_t MSG_BOOK_RENAME = 19064;
    static constexpr uint32_t MSG_BOOK_ADD = 19065;
    static constexpr uint32_t MSG_BOOK_DEACTIVATE = 19067;
    static constexpr uint32_t MSG_BOOK_ACTIVATE = 19068;
    static constexpr uint32_t MSG_USER_OUT = 19074;
    static constexpr uint32_t MSG_USER_IN = 19104;

    // The operation numbers the server reads in the sixth parameter.
    enum Operation : int {
        kOpDeactivate = 11,
        kOpActivate = 12,
        kOpAdd = 13,
        kOpRename = 14,
        kOpPageForward = 20,
        kOpMoveOut = 30,
        kOpMoveIn = 50,
        kOpPageBack = 60,
    };

    enum : int {
        IDC_NAME = 1001,
        IDC_RENAME = 1003,
        IDC_DEACTIVATE = 1004,
        IDC_ACTIVATE = 1005,
        IDC_BOOK_PREVIOUS = 1006,
        IDC_ADD = 1007,
        IDC_MOVE_OUT = 1008,
        IDC_MOVE_IN = 1009,
        IDC_BOOKS = 1010,
        IDC_BOOK_SUMMARY = 1011,
        IDC_NO_BOOK_FIRST = 1012,
        IDC_BOOK_FIRST = 1013,
        IDC_BOOK_USERS = 1014,
        IDC_NO_BOOK_SUMMARY = 1028,
        IDC_BOOK_COUNT = 1029,
        IDC_NO_BOOK_COUNT = 1030,
        IDC_BOOK_CAPTION = 1031,
        IDC_NO_BOOK_CAPTION = 1032,
        IDC_NO_BOOK_USERS = 1048,
        IDC_BOOK_NEXT = 1071,
        IDC_NO_BOOK_PREVIOUS = 1074,
        IDC_NO_BOOK_NEXT = 1075,
    };
    // Grid columns below this index are never edited in place.
    static constexpr int kLockedColumns = 5;

    SFXX_BookManager();
    ~SFXX_BookManager() override;

    BOOL RefreshPage() override;

    // The request of every page and change: the block of `code` and `kind` with the book, the
    // text as given, the row, the reserved number, "''" and the operation.
    BOOL SendBookRequest(int book, const QByteArray& text, int row, int reserved, int operation, uint32_t code,
                         uint32_t kind);

    // A click on the book grid: both user lists start again from their first pages.
    void OnBookClick();
    // 首页 of the book's users: the selected book becomes current and its first page is asked for.
    void RequestBookUsers();
    // 首页 of the users without a book.
    void RequestNoBookUsers();
    void NextBookPage();
    void PreviousBookPage();
    void NextNoBookPage();
    void PreviousNoBookPage();

    void Rename();
    void Add();
    void Deactivate();
    void Activate();
    void MoveOut();
    void MoveIn();

    // State, for the module and its tests.
    GridListCtrl& Books() { return m_books; }
    SkinListCtrl& BookUsers() { return m_bookUsers; }
    SkinListCtrl& NoBookUsers() { return m_noBookUsers; }
    int CurrentBookRow() const { return m_bookRow; }
    // The book selected in the grid (its id), -1 with none.
    int SelectedBook() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    // Greys the deactivated books, from the 状态 column; nothing without it.
    void ColourBooks();
    // A page of users into `list` (reversed for a page back), its count into `countId`; FALSE
    // for a reply without a whole row, which changes nothing.
    bool ShowUserPage(const uint8_t* data, int length, SkinListCtrl& list, int* current, int countId, bool back);
    // A summary reply: cell 0 of its last row into `id`.
    void ShowSummary(const uint8_t* data, int length, int id);
    // Both user lists and their four texts emptied, both first pages asked for again.
    void ReloadUsers();
    // Confirms `utf8Title`/`utf8Question` with the user; TRUE for 确定.
    bool Confirm(const char* utf8Title, const char* utf8Question);
    // The name in 1001, trimmed; empty when only blanks.
    QByteArray TrimmedName();
    void MoveNextUserOut();
    void MoveNextUserIn();
    // A move's reply: on after a success, stop without a row, reload after a refusal.
    void OnMoveReply(const uint8_t* data, int length, int* cursor, void (SFXX_BookManager::*next)());
    void OnChangeReply(const uint8_t* data, int length);

    // The moves' positions in their lists' selections (the next row plus 1; 0: none left).
    int m_outCursor = 0;
    int m_inCursor = 0;
    int m_bookRow = -1;
    int m_bookUserRow = -1;
    int m_noBookUserRow = -1;
    GridListCtrl m_books;
    SkinListCtrl m_bookUsers;
    SkinListCtrl m_noBookUsers;
    QByteArray m_name;
};
