#pragma once
// The meter-reading pages (抄表录入 16064, 抄表复核 16074) in the charging module against the
// stand-in server: the pages shown through the function tree with the sample books and
// customers, keys pressed where the reader presses them, and what the server received.
#include "ChargingFixture.h"
#include "MeterReading.h"
#include "SFXX_ReadingEntry.h"
#include "SFXX_ReadingReview.h"

#include <QApplication>
#include <QLineEdit>

namespace reading_test {

using charging_test::ChargingTest;
using testutil::FromGbk;
using testutil::Gbk;

// A table of `titles` and rows.
inline ResultSetBuilder MakeTable(const QStringList& titles, const QList<QStringList>& rows) {
    ResultSetBuilder t(titles);
    for (const QStringList& r : rows) t.AddRow(r);
    return t;
}

// The 31 cells of a customer reply as the sample file holds them, for tests that change a few.
struct CustomerRow {
    QStringList cells = {"0",  "1101", "11", "0101 城东一册", "正常", "测试户", "测试户全称", "测试路1号",
                         "0",  "DN20", "机械表", "LXS-20E", "10000", "100", "2024-11-05 08:30:00", "10",
                         "2024-12-05 09:00:00", "0", "李华", "10", "0", "0", "0", "100", "", "", "",
                         "2024-12-01", "1", "1", "0"};
    CustomerRow& Set(int cell, const QString& text) {
        cells[cell] = text;
        return *this;
    }
    ResultSetBuilder Table() const {
        QStringList titles;
        for (int i = 0; i < cells.size(); ++i) titles << (i == 0 ? QStringLiteral("id") : QString("c%1").arg(i));
        return MakeTable(titles, {cells});
    }
};

class ReadingEntryTest : public ChargingTest {
protected:
    // Opens the module and shows 抄表录入; waits until the lookup chain is answered.
    SFXX_ReadingEntry* ShowEntry() {
        if (!module && !Open()) return nullptr;
        entry = ShowPage<SFXX_ReadingEntry>(16064);
        if (entry) QApplication::setActiveWindow(client.MainWnd().GetWidget());
        return entry;
    }

    QString Field(int id) const { return entry->GetDlgItem(id)->GetWindowTextW(); }
    QLineEdit* Line(int id) const { return entry->GetDlgItemAs<Edit>(id)->LineEdit(); }
    // Types into one of the three number edits (the cursor stays there).
    void TypeIn(int id, const QString& text) { ModuleTest::Type(*entry, id, text); }
    // Puts the focus into edit `id` and presses Enter there; waits for the chain it starts.
    void EnterIn(int id) {
        QLineEdit* line = Line(id);
        line->setFocus();
        QTest::keyClick(line, Qt::Key_Return);
        WaitIdle();
    }
    // Types `text` into `id` and presses Enter there.
    void TypeAndEnter(int id, const QString& text) {
        TypeIn(id, text);
        EnterIn(id);
    }
    void Press(int id) {
        ModuleTest::Click(*entry, id);
        WaitIdle();
    }
    // A click on the customer list's row, as the reader makes it; waits for the chain.
    void ClickCustomer(int row) {
        ClickRow(entry->CustomerList(), row);
        WaitIdle();
    }
    // Loads customer `customer` through 户号 and Enter.
    void Load(int customer) { TypeAndEnter(SFXX_ReadingEntry::IDC_CUSTOMER, QString::number(customer)); }
    int Focused() const {
        Wnd* focus = Wnd::GetFocus();
        return focus ? focus->GetDlgCtrlID() : 0;
    }
    // The customer list's cell under `caption`.
    QString Cell(int row, const char* caption) {
        SkinListCtrl& list = entry->CustomerList();
        const int column = list.Header().FindColumnByCaption(Gbk(caption));
        return column < 0 ? QString("<none>") : list.GetItemTextW(row, column);
    }
    // The rows that show the pointer.
    QList<int> Pointed() {
        QList<int> rows;
        SkinListCtrl& list = entry->CustomerList();
        for (int r = 0; r < list.GetItemCount(); ++r) {
            if (list.GetItemTextW(r, 0) == ">") rows << r;
        }
        return rows;
    }
    // The last request of `code` since `mark`, its parameters (empty when none was sent).
    QList<QByteArray> LastParams(int mark, uint32_t code) {
        const QList<ParsedRequest> sent = RequestsSince(mark, code);
        return sent.isEmpty() ? QList<QByteArray>() : sent.last().params;
    }

    SFXX_ReadingEntry* entry = nullptr;
};

class ReadingReviewTest : public ChargingTest {
protected:
    // Opens the module and shows 抄表复核 through `node`; waits until the book list is answered.
    SFXX_ReadingReview* ShowReview(int node = 16074) {
        if (!module && !Open()) return nullptr;
        review = ShowPage<SFXX_ReadingReview>(node);
        return review;
    }
    void Press(int id) {
        ModuleTest::Click(*review, id);
        WaitIdle();
    }
    // Ticks or clears rule check box `id` as the reviewer does.
    void Rule(int id, bool on) {
        if ((review->GetDlgItemAs<Button>(id)->GetCheck() == BST_CHECKED) != on) ModuleTest::Click(*review, id);
    }
    // Chooses book item `index` and presses 刷新.
    void LoadBook(int index) {
        Choose(review->BookCombo(), index);
        Press(SFXX_ReadingReview::IDC_REFRESH);
    }
    // Answers 16184 with `table` and presses 刷新.
    void LoadTable(const ResultSetBuilder& table) {
        client.Server().SetHandler(SFXX_ReadingReview::MSG_BOOK_READINGS,
                                   [table](const ParsedRequest&) { return DevReply::Of(table); });
        Press(SFXX_ReadingReview::IDC_REFRESH);
    }
    GridListCtrl& Grid() { return review->Grid(); }
    QString Flag(int row) {
        const int column = Grid().Header().FindColumnByCaption(Gbk("标志"));
        return column < 0 ? QString("<none>") : Grid().GetItemTextW(row, column);
    }
    bool Coloured(int row) {
        COLORREF background = 0;
        COLORREF text = 0;
        if (!Grid().GetRowColors(row, &background, &text)) return false;
        EXPECT_EQ(background, RGB(255, 255, 0));
        EXPECT_EQ(text, RGB(255, 0, 0));
        return true;
    }
    // Selects exactly these rows (as a program changes the selection).
    void Select(const QList<int>& rows) {
        Grid().SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (int r : rows) Grid().SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    }
    QList<int> Selected() {
        QList<int> rows;
        for (int r = Grid().GetNextItem(-1, LVNI_SELECTED); r >= 0; r = Grid().GetNextItem(r, LVNI_SELECTED)) rows << r;
        return rows;
    }
    // The first parameter of each request of `code` since `mark`.
    QList<QByteArray> FirstParams(int mark, uint32_t code) {
        QList<QByteArray> out;
        for (const ParsedRequest& r : RequestsSince(mark, code)) out << r.params.value(0);
        return out;
    }

    SFXX_ReadingReview* review = nullptr;
};

// A readings table with the columns the review reads, from rows of (实抄水量, 实际水量, 拆换水量,
// 平均水量, 标志); record numbers from 6001 on, 户号 from 2001 on.
inline ResultSetBuilder Readings(const QList<QStringList>& rows) {
    ResultSetBuilder t(QStringList{"id", "户号", "用户名称", "实抄水量", "实际水量", "拆换水量", "平均水量", "标志"});
    int n = 0;
    for (const QStringList& r : rows) {
        t.AddRow(QStringList{QString::number(6001 + n), QString::number(2001 + n), QString("用户%1").arg(n)} + r);
        ++n;
    }
    return t;
}

}  // namespace reading_test
