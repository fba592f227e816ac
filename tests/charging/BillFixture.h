#pragma once
// The invoice-stock module (票据管理) against the stand-in server with its sample data: the real
// main window logged in, module 5 opened through the switcher, its pages shown through the
// function tree, and what the operator does on them.
#include "Bill_Buy.h"
#include "Bill_BuyVoid.h"
#include "Bill_CodeSet.h"
#include "Bill_HandIn.h"
#include "Bill_OrderApprove.h"
#include "Bill_OrderCreate.h"
#include "Bill_Receive.h"
#include "Bill_TypeSet.h"
#include "Button.h"
#include "CWnd_Bill.h"
#include "DateTimeCtrl.h"
#include "DevServer.h"
#include "Gbk.h"
#include "MessageBoxHook.h"
#include "ModuleTest.h"
#include "ResultSetBuilder.h"
#include "TestUtil.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace bill_test {

using testutil::FromGbk;
using testutil::Gbk;

// Function ids of the eight pages.
constexpr int kTypeSet = 11534;
constexpr int kBuy = 11544;
constexpr int kReceive = 11554;
constexpr int kHandIn = 11564;
constexpr int kBuyVoid = 11674;
constexpr int kCodeSet = 11724;
constexpr int kOrderCreate = 11774;
constexpr int kOrderApprove = 11824;

// GBK bytes of UTF-8 test texts, as parameters travel.
inline QList<QByteArray> GbkList(std::initializer_list<const char*> utf8) {
    QList<QByteArray> out;
    for (const char* s : utf8) out << Gbk(s);
    return out;
}

// The outcome table of a change request; `rows` 0 gives the titles alone (no data row).
inline ResultSetBuilder OutcomeTable(int result, const char* text = "  已处理!", int rows = 1) {
    ResultSetBuilder t(QStringList{"结果", "标题", "内容"});
    for (int i = 0; i < rows; ++i) t.AddRow({QString::number(result), QStringLiteral("提示"), QString::fromUtf8(text)});
    return t;
}

class BillTest : public ModuleTest {
protected:
    BillTest() : ModuleTest(CWnd_Bill::Table()) {}

    // Shows the page of `functionId` (opening the module first) and waits for its chain.
    template <class Page>
    Page* Show(int functionId) {
        return ShowPage<Page>(functionId);
    }

    // Answers `code` with `table` from now on.
    void Answer(uint32_t code, const ResultSetBuilder& table) {
        client.Server().SetHandler(code, [table](const ParsedRequest&) { return DevReply::Of(table); });
    }

    // The one request of `code` since `mark` (a failure when there is not exactly one).
    ParsedRequest OnlyRequest(int mark, uint32_t code) {
        const QList<ParsedRequest> sent = RequestsSince(mark, code);
        EXPECT_EQ(sent.size(), 1) << "requests of " << code;
        return sent.isEmpty() ? ParsedRequest{} : sent.first();
    }

    // Presses a button and waits until every request it caused is answered.
    void Press(Wnd& page, int id) {
        Click(page, id);
        ASSERT_TRUE(WaitIdle());
    }

    // Presses `button`, answering any box, and returns the one request of `code` it sent.
    ParsedRequest PressFor(Wnd& page, int button, uint32_t code) {
        const int mark = Mark();
        MessageBoxHook boxes;
        Press(page, button);
        return OnlyRequest(mark, code);
    }

    // With `code` answered by a table without a data row, pressing `button` shows nothing and
    // sends nothing after the request itself.
    void ExpectAnswerWithoutRowIgnored(Wnd& page, int button, uint32_t code) {
        Answer(code, OutcomeTable(1, "", 0));
        const int mark = Mark();
        MessageBoxHook boxes;
        Press(page, button);
        EXPECT_EQ(boxes.Count(), 0) << code;
        EXPECT_EQ(CodesSince(mark), QList<uint32_t>{code});
    }

    static QString Text(Wnd& page, int id) { return FromGbk(page.GetDlgItemText(id)); }
    static bool Checked(Wnd& page, int id) {
        auto* box = page.GetDlgItemAs<Button>(id);
        return box && box->GetCheck() == BST_CHECKED;
    }
    static void SetChecked(Wnd& page, int id, bool on) {
        if (Checked(page, id) != on) Click(page, id);
    }
    static void SetDay(Wnd& page, int id, const QDate& day) {
        auto* picker = page.GetDlgItemAs<DateTimeCtrl>(id);
        ASSERT_NE(picker, nullptr) << id;
        picker->SetTime(QDateTime(day, QTime(10, 30, 0)));
    }
    static QDate Day(Wnd& page, int id) {
        auto* picker = page.GetDlgItemAs<DateTimeCtrl>(id);
        return picker ? picker->GetTime().date() : QDate();
    }
    static QString Cell(ListCtrl& list, int row, int column) { return FromGbk(list.GetItemText(row, column)); }
};

}  // namespace bill_test
