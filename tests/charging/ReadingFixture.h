#pragma once
// The meter-reading entry page (抄表录入 16064) in the charging module against the stand-in
// server: the page shown through the function tree with the sample books and customers, keys
// pressed where the reader presses them, and what the server received.
#include "ChargingFixture.h"
#include "MeterReading.h"
#include "SFXX_ReadingEntry.h"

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

}  // namespace reading_test
