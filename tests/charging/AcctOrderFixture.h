#pragma once
// The accounting work-order pages (nodes 17524 and 17724) against the stand-in server: the
// pages shown through the function tree, tables the test makes or the sample data, dates set
// in the pickers, and the parameters the server received.
#include "ChargingFixture.h"
#include "DateTimeCtrl.h"
#include "SFXX_AcctOrder.h"
#include "SFXX_AcctOrderReview.h"

#include <vector>

namespace acctorder_test {

using charging_test::ChargingTest;
using testutil::FromGbk;
using testutil::Gbk;

// A table of `titles` and rows.
inline ResultSetBuilder AcctTable(const QStringList& titles, const QList<QStringList>& rows) {
    ResultSetBuilder t(titles);
    for (const QStringList& r : rows) t.AddRow(r);
    return t;
}

// Entries as 17554 gives them: id, 发生水量, 基本水费, 附加费, 违约金, 水量ID.
inline ResultSetBuilder Entries(const QList<QStringList>& rows) {
    return AcctTable({"id", "户号", "发生水量", "基本水费", "附加费", "违约金", "水量ID"}, rows);
}

class AcctOrderTest : public ChargingTest {
protected:
    SFXX_AcctOrder* ShowOrders() {
        if (!module && !Open()) return nullptr;
        order = ShowPage<SFXX_AcctOrder>(17524);
        return order;
    }
    SFXX_AcctOrderReview* ShowReview() {
        if (!module && !Open()) return nullptr;
        review = ShowPage<SFXX_AcctOrderReview>(17724);
        return review;
    }

    using ChargingTest::Click;
    using ChargingTest::Type;
    void Press(Wnd& page, int id) {
        ModuleTest::Click(page, id);
        WaitIdle();
    }
    void Answer(uint32_t code, const ResultSetBuilder& table) {
        client.Server().SetHandler(code, [table](const ParsedRequest&) { return DevReply::Of(table); });
    }
    void SetDay(Wnd& page, int id, const QDate& day) {
        auto* picker = page.GetDlgItemAs<DateTimeCtrl>(id);
        ASSERT_NE(picker, nullptr) << id;
        picker->SetTime(QDateTime(day, QTime(10, 20, 30)));
    }
    // The parameters of the only request of `code` since `mark` (empty when not exactly one).
    QList<QByteArray> ParamsOf(int mark, uint32_t code) {
        const QList<ParsedRequest> sent = RequestsSince(mark, code);
        if (sent.size() != 1) return {QByteArray("requests: ") + QByteArray::number(sent.size())};
        return sent[0].params;
    }
    // The rows whose column 0 shows ">".
    static std::vector<int> Marked(const ListCtrl& list) {
        std::vector<int> rows;
        for (int r = 0; r < list.GetItemCount(); ++r) {
            if (list.GetItemText(r, 0) == ">") rows.push_back(r);
        }
        return rows;
    }

    // Entries shown through 工单查询.
    void ListEntries(const ResultSetBuilder& table) {
        Answer(SFXX_AcctOrder::MSG_ORDER_ENTRIES, table);
        Press(*order, SFXX_AcctOrder::IDC_ENTRY_QUERY);
    }
    // A click on an entry, its order's water types and price items answered.
    void ChooseEntry(int row) {
        ClickRow(order->Entries(), row);
        WaitIdle();
    }

    SFXX_AcctOrder* order = nullptr;
    SFXX_AcctOrderReview* review = nullptr;
};

}  // namespace acctorder_test
