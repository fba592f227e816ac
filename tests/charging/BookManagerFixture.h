#pragma once
// 表册管理 (node 16094) against the stand-in server: the page shown through the function tree
// with the sample books and users, the user's clicks, confirmations answered, and the requests
// the server received.
#include "ChargingFixture.h"
#include "SFXX_BookManager.h"

#include <vector>

namespace bookmanager_test {

using charging_test::ChargingTest;
using testutil::FromGbk;
using testutil::Gbk;

using BM = SFXX_BookManager;

// A table of `titles` and rows.
inline ResultSetBuilder BookTable(const QStringList& titles, const QList<QStringList>& rows) {
    ResultSetBuilder t(titles);
    for (const QStringList& r : rows) t.AddRow(r);
    return t;
}

// The six parameters of a book request, as the server receives them.
inline QList<QByteArray> BookParams(int book, const QByteArray& text, int row, int operation) {
    return {QByteArray::number(book), text, QByteArray::number(row), "-1", "''", QByteArray::number(operation)};
}

class BookManagerTest : public ChargingTest {
protected:
    // Opens the module and shows 表册管理; waits until the book grid is answered.
    SFXX_BookManager* ShowBooks() {
        if (!module && !Open()) return nullptr;
        books = ShowPage<SFXX_BookManager>(16094);
        return books;
    }

    GridListCtrl& Grid() { return books->Books(); }
    SkinListCtrl& In() { return books->BookUsers(); }
    SkinListCtrl& Out() { return books->NoBookUsers(); }

    void Press(int id) {
        ModuleTest::Click(*books, id);
        WaitIdle();
    }
    // A click on book row `row`, as the user makes it; waits for both first pages.
    void ClickBook(int row) {
        ClickRow(Grid(), row);
        WaitIdle();
    }
    void Answer(uint32_t code, const ResultSetBuilder& table) {
        client.Server().SetHandler(code, [table](const ParsedRequest&) { return DevReply::Of(table); });
    }
    QString Text(int id) const { return books->GetDlgItem(id)->GetWindowTextW(); }

    // The rows whose column 0 shows ">".
    static std::vector<int> Marked(const ListCtrl& list) {
        std::vector<int> rows;
        for (int r = 0; r < list.GetItemCount(); ++r) {
            if (list.GetItemText(r, 0) == ">") rows.push_back(r);
        }
        return rows;
    }
    // The row ids (item data) of a list, in the order shown.
    static QList<int> Ids(const ListCtrl& list) {
        QList<int> ids;
        for (int r = 0; r < list.GetItemCount(); ++r) ids << int(LPARAM(list.GetItemData(r)));
        return ids;
    }
    // The rows of the book grid that are coloured as deactivated (other colours fail).
    QList<int> Greyed() {
        QList<int> rows;
        for (int r = 0; r < Grid().GetItemCount(); ++r) {
            COLORREF background = 0;
            COLORREF text = 0;
            if (!Grid().GetRowColors(r, &background, &text)) continue;
            EXPECT_EQ(background, RGB(192, 192, 192)) << r;
            EXPECT_EQ(text, RGB(0, 68, 128)) << r;
            rows << r;
        }
        return rows;
    }
    // The grid row of the book called `name`, or -1.
    int RowOf(const char* name) {
        for (int r = 0; r < Grid().GetItemCount(); ++r) {
            if (Grid().GetItemTextW(r, 1) == QString::fromUtf8(name)) return r;
        }
        return -1;
    }
    // Selects exactly these rows of a user list (as a program changes the selection).
    static void Select(ListCtrl& list, const QList<int>& rows) {
        list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (int r : rows) list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Every request of `code` since `mark`, its parameters.
    QList<QList<QByteArray>> ParamsOf(int mark, uint32_t code) {
        QList<QList<QByteArray>> out;
        for (const ParsedRequest& r : RequestsSince(mark, code)) out << r.params;
        return out;
    }
    // The request kinds of `code` since `mark`.
    QList<uint32_t> KindsOf(int mark, uint32_t code) {
        QList<uint32_t> out;
        for (const ParsedRequest& r : RequestsSince(mark, code)) out << r.kind;
        return out;
    }

    SFXX_BookManager* books = nullptr;
};

}  // namespace bookmanager_test
