#pragma once
// The bank direct-debit page (node 16056) in the charging module against the stand-in server:
// the page shown through the function tree (its dictionary chain answered from the sample
// data), lists filled from tables the test makes, rows selected as the operator selects them,
// and what the server received.
#include "BankDebitFileSupport.h"
#include "ChargingFixture.h"
#include "FileDialog.h"
#include "SFXX_BankDebit.h"

#include <QTemporaryDir>

#include <array>
#include <vector>

namespace bankdebit_test {

using charging_test::ChargingTest;
using testutil::FromGbk;
using testutil::Gbk;

// The write-off list's 22 columns, as the server delivers them and the file documents them.
inline QStringList RecordTitles() {
    return {"代扣ID",   "导出标志", "代扣结果", "户号",     "用户名称", "收款方开户名称", "收款方开户行", "收款方银行帐号",
            "对方开户名称", "对方开户行", "对方银行帐号", "月份", "基本水费", "附加费", "违约金", "合计金额",
            "上次结存", "销帐金额", "结存金额", "发生水量", "备注", "水量ID"};
}

// A table of `titles` and rows.
inline ResultSetBuilder MakeTable(const QStringList& titles, const QList<QStringList>& rows) {
    ResultSetBuilder t(titles);
    for (const QStringList& r : rows) t.AddRow(r);
    return t;
}

// A list of rows with ids and one text column each: {id, text}.
inline ResultSetBuilder IdRows(const QList<int>& ids) {
    ResultSetBuilder t(QStringList{"id", "名称"});
    for (int id : ids) t.AddRow({QString::number(id), QString("第%1号").arg(id)});
    return t;
}

// What the tests of both bank pages do on the page: buttons, edits, the lists of the three
// blocks filled from tables the test makes, rows selected as a program selects them.
class BankPageTest : public ChargingTest {
protected:
    using ChargingTest::Click;
    using ChargingTest::Type;
    void Click(int id) {
        ModuleTest::Click(*bank, id);
        WaitIdle();
    }
    void Type(int id, const QString& text) { ModuleTest::Type(*bank, id, text); }
    QString Field(int id) const { return bank->GetDlgItem(id)->GetWindowTextW(); }
    SkinListCtrl& List(int block) { return bank->List(block); }

    // Answers the block's list query with `table`, presses its 刷新 and waits.
    void Fill(int block, const ResultSetBuilder& table) {
        client.Server().SetHandler(queryCodes[size_t(block)], [table](const ParsedRequest&) { return DevReply::Of(table); });
        Click(bank->RefreshId(block));
    }
    // Selects exactly these rows (no notification, as a program changes the selection).
    void Select(int block, const QList<int>& rows) {
        SkinListCtrl& list = List(block);
        list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (int r : rows) list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    }
    QList<int> Selected(int block) {
        QList<int> rows;
        SkinListCtrl& list = List(block);
        for (int r = list.GetNextItem(-1, LVNI_SELECTED); r >= 0; r = list.GetNextItem(r, LVNI_SELECTED)) rows << r;
        return rows;
    }
    // The page's combo with control id `id` (the test fails on a missing one).
    SkinComboBox& ComboById(int id) {
        for (int role = 0; role < SFXX_BankPage::kComboCount; ++role) {
            SkinComboBox& combo = bank->Combo(SFXX_BankPage::ComboRole(role));
            if (combo.GetDlgCtrlID() == id) return combo;
        }
        ADD_FAILURE() << "no combo " << id;
        return bank->Combo(SFXX_BankPage::kBook1);
    }
    void ChooseIn(int id, int index) { Choose(ComboById(id), index); }
    // The first parameter of each request of `code` since `mark`.
    QList<QByteArray> FirstParams(int mark, uint32_t code) {
        QList<QByteArray> out;
        for (const ParsedRequest& r : RequestsSince(mark, code)) out << r.RuleParam(1);
        return out;
    }

    // A button of the page and the one request it sends.
    struct ButtonRequest {
        int button;
        uint32_t code;
        QList<QByteArray> params;
    };
    // Presses each button with the first row of every list selected: exactly one request of its
    // code goes out, kind 1, from the page, with these parameters (in the plain parameter form
    // where `paramsForm`).
    void ExpectButtonRequests(const std::vector<ButtonRequest>& cases, bool paramsForm) {
        for (const ButtonRequest& c : cases) {
            // Each loop's list query refills its list; the row is chosen again for the next button.
            for (int b = 0; b < SFXX_BankPage::kBlocks; ++b) Select(b, {0});
            const int mark = Mark();
            Click(c.button);
            const QList<ParsedRequest> sent = RequestsSince(mark, c.code);
            ASSERT_EQ(sent.size(), 1) << c.button;
            if (paramsForm) EXPECT_EQ(sent[0].form, ParsedRequest::Form::Params) << c.button;
            EXPECT_EQ(sent[0].kind, 1u) << c.button;
            EXPECT_EQ(sent[0].handle, uint32_t(bank->GetSafeHwnd())) << c.button;
            EXPECT_EQ(sent[0].params, c.params) << c.button;
        }
    }

    SFXX_BankPage* bank = nullptr;
    // The list queries of the three blocks.
    std::array<uint32_t, SFXX_BankPage::kBlocks> queryCodes{};
};

class BankDebitTest : public BankPageTest {
protected:
    // Opens the module and shows 银行代扣; waits until the dictionary chain is answered.
    SFXX_BankDebit* ShowDebit() {
        if (!module && !Open()) return nullptr;
        debit = ShowPage<SFXX_BankDebit>(16056);
        bank = debit;
        queryCodes = {SFXX_BankDebit::MSG_DEBIT_CANDIDATES, SFXX_BankDebit::MSG_DEBIT_LISTS,
                      SFXX_BankDebit::MSG_DEBIT_RECORDS};
        return debit;
    }

    SFXX_BankDebit* debit = nullptr;
};

// An outcome table {result, title, text}.
inline ResultSetBuilder Outcome(const QString& result, const QString& title = "提示", const QString& text = "  好.") {
    return charging_test::Outcome(result, title, text);
}

}  // namespace bankdebit_test
