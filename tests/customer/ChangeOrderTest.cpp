// Archive change orders from the customer list's menu: the menu for the customer under the
// cursor, the typed and the coded fields' dialogs, the order as the server receives it, and the
// server's answer followed by a new search.
#include "CKORVELDlg.h"
#include "CustomerServiceFixture.h"
#include "Dlg_Choose.h"
#include "Dlg_Input.h"
#include "MessageBoxHook.h"
#include "PopupMenu.h"
#include "RequestBlock.h"
#include "ResultSetBuilder.h"

#include <QCursor>

namespace {

using testutil::FromGbk;
using testutil::Gbk;

// A search result that carries every column the menu reads; two customers.
ResultSetBuilder OrderCustomers() {
    // Cells go to titles by position, so each row must carry all sixteen in this order. The second
    // customer differs from the first in every cell a test reads, so a request built from the
    // wrong row shows up in the comparison.
    ResultSetBuilder t(QStringList{"id", "户号", "用户名称", "电话", "手机", "发票类型", "收费方式", "用户性质", "用水人口",
                                   "身份证", "营业区域", "抄表周期", "阶梯类型", "GPSX", "GPSY", "减免水量"});
    t.AddRow({"501", "900001", "测试用户", "123", "13900000001", "1", "2", "1", "3", "330102198001011234", "11", "1", "1",
              "120.5", "30.25", "0"});
    // The 9 under 收费方式 has no counterpart in the dictionary the fixture answers, whose ids are 1
    // to 3. The preset-id test depends on that gap.
    t.AddRow({"502", "900002", "第二用户", "0571-1", "13900000002", "2", "9", "3", "5", "", "12", "2", "2", "", "", "10"});
    return t;
}

// Drives one change order from right click to server. A test lists the two customers, takes a
// Mark(), installs a dialog hook and right-clicks a row. The queued menu command opens a dialog,
// the hook fills and closes it, and the order that arrives after the mark is compared with the
// expected block. Hooks must be installed before the click, since menu and dialog are answered
// while it is being handled. Tests wait for the client to go idle before their local hooks go out
// of scope.
class ChangeOrderTest : public CustomerServiceTest {
protected:
    void SetUp() override {
        CustomerServiceTest::SetUp();
        // Fixes the charge-method dictionary: code 2 reads 现金, 3 reads 转帐, and 9 is unknown. The
        // handler is in place before a test opens the page.
        client.Server().SetHandler(7047, [](const ParsedRequest&) {
            ResultSetBuilder t(QStringList{"id", "名称"});
            t.AddRow({"1", "坐收"}).AddRow({"2", "现金"}).AddRow({"3", "转帐"});
            return DevReply::Of(t);
        });
    }

    // The page opened and the two test customers listed (by 户号 100, as a user searches).
    void ListTestCustomers() {
        // The handler ignores what was searched for, so the text 100 still lists 900001 and
        // 900002. It has to be set before the search is sent.
        client.Server().SetHandler(51224, [](const ParsedRequest&) { return DevReply::Of(OrderCustomers()); });
        OpenPage();
        SearchAndWait(0, "100", false);
        ASSERT_EQ(Page().ResultList().GetItemCount(), 2);
    }

    // A right click on `row` of the result list, the menu answering `command`.
    void RightClickChoosing(int row, UINT command, PopupMenuHook& menu) {
        // The answer is queued before the click because the menu takes it while the click is
        // handled. A command of 0 stands for a menu closed without a choice.
        menu.PushAnswer(command);
        ClickRow(Page().ResultList(), row, {}, Qt::RightButton);
    }

    // Every message box is answered at once (a test that reads them installs its own).
    MessageBoxHook anyBox;

    // The change orders the server received since `from`.
    QList<ParsedRequest> Orders(int from) const { return RequestsSince(from, DA_CustomerInfo::MSG_CHANGE_ORDER); }

    // The order block as the server must receive it.
    RequestBlock Expected(const QList<QByteArray>& params) {
        // The block carries the page's window handle, so this can only be called while the page is
        // open. Parameters keep the given order and are compared as bytes: a missing quote or two
        // swapped values fails the test.
        RequestBlock block(1, Page().GetSafeHwnd(), DA_CustomerInfo::MSG_CHANGE_ORDER);
        for (const QByteArray& p : params) block.AddParam(p);
        return block;
    }

    // A dialog answer that types `value` and presses 确定.
    Dialog::OpenHook TypeAndOk(const QString& value, QByteArray* prompt = nullptr, QByteArray* preset = nullptr) {
        // The pointers are kept inside the returned hook, so the variables behind them must live
        // until the dialog has closed. A null pointer means that the test does not want that text.
        return [this, value, prompt, preset](Dialog& d) {
            // A cast to a reference throws std::bad_cast when another kind of dialog opens, so the
            // wrong dialog cannot pass unnoticed.
            auto& input = dynamic_cast<Dlg_Input&>(d);
            if (prompt) *prompt = input.m_prompt;
            // Read before the new value is typed over it; afterwards the edit would only give back
            // `value`.
            if (preset) *preset = input.GetDlgItemText(1001);
            EXPECT_TRUE(client.MainWnd().GetModalFlag()) << "the heartbeat runs while the dialog is open";
            input.SetDlgItemText(1001, Gbk(value));
            Click(input, IDOK);
        };
    }

    // A dialog answer that picks the choice of `id` (-1: none) and presses 确定.
    static Dialog::OpenHook ChooseAndOk(int id, QString* preselected = nullptr, QStringList* choices = nullptr) {
        return [id, preselected, choices](Dialog& d) {
            auto& choose = dynamic_cast<Dlg_Choose&>(d);
            SkinComboBox& combo = choose.Combo();
            // The selection is read before the hook changes it. With nothing selected the result
            // is a null QString, which compares equal to an empty one.
            if (preselected) *preselected = combo.GetCurSel() < 0 ? QString() : FromGbk(combo.GetLBText(combo.GetCurSel()));
            if (choices) {
                for (int i = 0; i < combo.GetCount(); ++i) *choices << FromGbk(combo.GetLBText(i));
            }
            // The choice is looked up by the id stored with each item and not by its place, so the
            // order of the dictionary does not matter. When no item carries the id, as with -1,
            // index stays -1 and SetCurSel clears the selection.
            int index = -1;
            for (int i = 0; i < combo.GetCount(); ++i) {
                if (int(combo.GetItemData(i)) == id) index = i;
            }
            combo.SetCurSel(index);
            // The confirming button of this dialog has the id 1004, while the typed dialog uses
            // IDOK.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0);
        };
    }
};

// The employee number goes out as plain decimal digits without quotes, unlike the values and names
// around it.
const QByteArray kEmployeeText = QByteArray::number(kEmployee);

}  // namespace

// Command 0 dismisses the menu after it was shown, so its entries can be read without any dialog
// or order following.
TEST_F(ChangeOrderTest, MenuListsTheFieldsThenTheInertEntriesAndTheMapAtTheCursor) {
    ListTestCustomers();
    PopupMenuHook menu;
    const int from = Mark();
    RightClickChoosing(0, 0, menu);
    ASSERT_EQ(menu.Count(), 1);
    const PopupMenuHook::Tracked& shown = menu.Last();
    EXPECT_EQ(shown.owner, Page().GetSafeHwnd());
    // The expected place is read from the cursor itself, not worked out from the clicked row.
    EXPECT_EQ(shown.at, (Point{QCursor::pos().x(), QCursor::pos().y()}));
    QStringList texts;
    QList<UINT> ids;
    for (const Menu::Entry& e : shown.entries) {
        // A separator has no text of its own and the id 0. Writing it as "-" lets one list check
        // both the wording and where the groups break.
        texts << (e.separator ? QStringLiteral("-") : e.text);
        ids << e.id;
    }
    EXPECT_EQ(texts, (QStringList{"修改电话", "修改手机", "修改发票类型", "修改收费方式", "修改用户性质", "修改用水人口",
                                  "修改身份证", "修改营业区域", "修改抄表周期", "修改阶梯类型", "修改GPSX信息", "修改GPSY信息",
                                  "修改减免水量", "-", "修改用水类型", "修改银行信息", "-", "GPS定位"}));
    // The ids do not rise with the position: 32785 is second, and 32786 comes before 32784. A
    // command therefore has to be looked up in the field table and cannot be computed from its
    // distance to the first id.
    EXPECT_EQ(ids, (QList<UINT>{32774, 32785, 32775, 32776, 32777, 32778, 32779, 32780, 32781, 32782, 32783, 32786, 32784, 0,
                                32787, 32788, 0, 32858}));
    // The fields behind the first thirteen entries: their codes skip 1040.
    QList<int> codes;
    // Index i is used for both lists, so the field table must keep the menu's order. A field added
    // to only one of them shifts each pair after it.
    for (size_t i = 0; i < DA_CustomerInfo::kChangeFields.size(); ++i) {
        EXPECT_EQ(DA_CustomerInfo::kChangeFields[i].menuId, ids[qsizetype(i)]) << i;
        codes << DA_CustomerInfo::kChangeFields[i].fieldCode;
    }
    EXPECT_EQ(codes, (QList<int>{1000, 1010, 1020, 1030, 1050, 1060, 1070, 1080, 1090, 1100, 1110, 1120, 1130}));
    // Dismissed: nothing sent, the flag given back.
    EXPECT_FALSE(SentSince(from));
    EXPECT_FALSE(client.MainWnd().GetModalFlag());
}

// The nine parameters are customer id, field code, old and new value, old and new name, employee,
// order text and a closing 1. A typed field has no separate name, so '123' and '456' each appear
// twice.
TEST_F(ChangeOrderTest, PhoneChangeSendsTheOrderByteForByte) {
    ListTestCustomers();
    PopupMenuHook menu;
    QByteArray prompt;
    QByteArray preset;
    Dialog::ScopedOpenHook dialog(TypeAndOk("456", &prompt, &preset));
    // Taken after the customers were listed, so the requests of that search are not counted.
    const int from = Mark();
    RightClickChoosing(0, 32774, menu);
    EXPECT_EQ(FromGbk(prompt), "档案工单->电话");
    EXPECT_EQ(preset, QByteArray("123"));
    EXPECT_FALSE(client.MainWnd().GetModalFlag()) << "given back once the dialog closed";
    // The order may reach the server after the click has returned, so the test waits for it before
    // reading the list of orders.
    ASSERT_TRUE(client.Server().WaitForRequest(DA_CustomerInfo::MSG_CHANGE_ORDER, 5000, from).has_value());
    const QList<ParsedRequest> orders = Orders(from);
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].block, Expected({"501", "1000", "'123'", "'456'", "'123'", "'456'", kEmployeeText,
                                         Gbk("'档案工单 修改电话'"), "1"})
                                   .Bytes());
    // The server's answer still has to be handled. Waiting here keeps the local hooks alive until
    // that is over.
    ASSERT_TRUE(client.WaitIdle());
}

TEST_F(ChangeOrderTest, ChargeMethodChangeSendsIdsAndNamesByteForByte) {
    ListTestCustomers();
    PopupMenuHook menu;
    QString preselected;
    QStringList choices;
    // Wraps ChooseAndOk so that the prompt and the modal flag are checked while the dialog is
    // still open, then lets it pick the item with id 3.
    Dialog::ScopedOpenHook dialog([&](Dialog& d) {
        EXPECT_EQ(FromGbk(dynamic_cast<Dlg_Choose&>(d).m_prompt), "档案工单->收费方式");
        EXPECT_TRUE(client.MainWnd().GetModalFlag());
        ChooseAndOk(3, &preselected, &choices)(d);
    });
    const int from = Mark();
    RightClickChoosing(0, 32776, menu);
    // Every item of the charge-method dictionary, the row's code preselected.
    EXPECT_EQ(choices.size(), 3);
    // Checks which items are there, not their order.
    EXPECT_TRUE(choices.contains("坐收") && choices.contains("现金") && choices.contains("转帐"));
    EXPECT_EQ(preselected, "现金");
    ASSERT_TRUE(client.Server().WaitForRequest(DA_CustomerInfo::MSG_CHANGE_ORDER, 5000, from).has_value());
    // A coded field sends ids and names apart: '2' to '3' in the value places, '现金' to '转帐' in the
    // name places. The order text here reads 收费方式 without the 修改 that the phone's has.
    EXPECT_EQ(Orders(from).value(0).block, Expected({"501", "1030", "'2'", "'3'", Gbk("'现金'"), Gbk("'转帐'"), kEmployeeText,
                                                     Gbk("'档案工单 收费方式'"), "1"})
                                               .Bytes());
    ASSERT_TRUE(client.WaitIdle());
}

// Covers the eleven fields that the phone and charge-method tests leave out; together they reach
// all thirteen entries of the field table.
TEST_F(ChangeOrderTest, EveryFieldSendsItsCodeOrderTextAndCurrentValue) {
    ListTestCustomers();
    // Each typed field with the row's cell as its old value; each coded one with the row's code
    // and whatever the dictionary names it (nothing chosen: -1 and an empty name).
    const struct {
        UINT command;
        const char* field;
        const char* old;
        // A null here marks a typed field and decides both which dialog hook is used and which
        // shape of parameters is expected.
        const char* oldName;  // coded fields only
        const char* orderText;
    } cases[] = {
        {32785, "1010", "13900000001", nullptr, "'档案工单 修改手机'"},
        {32775, "1020", "1", "普通发票", "'档案工单 发票类型'"},
        {32777, "1050", "1", "居民生活", "'档案工单 用户性质'"},
        {32778, "1060", "3", nullptr, "'档案工单 用水人口'"},
        {32779, "1070", "330102198001011234", nullptr, "'档案工单 身份证'"},
        {32780, "1080", "11", "城东营业所", "'档案工单 营业区域'"},
        {32781, "1090", "1", "每月", "'档案工单 抄表周期'"},
        {32782, "1100", "1", "居民阶梯", "'档案工单 阶梯类型'"},
        {32783, "1110", "120.5", nullptr, "'档案工单 GPSX'"},
        {32786, "1120", "30.25", nullptr, "'档案工单 GPSY'"},
        {32784, "1130", "0", nullptr, "'档案工单 减免水量'"},
    };
    for (const auto& c : cases) {
        PopupMenuHook menu;
        const bool coded = c.oldName != nullptr;
        // Menu and dialog hook are made anew in each round, so no answer left over from one field
        // can serve the next.
        Dialog::ScopedOpenHook dialog(coded ? ChooseAndOk(-1) : TypeAndOk("77"));
        const int from = Mark();
        RightClickChoosing(0, c.command, menu);
        ASSERT_TRUE(client.Server().WaitForRequest(DA_CustomerInfo::MSG_CHANGE_ORDER, 5000, from).has_value()) << c.command;
        const QByteArray old = QByteArray("'") + c.old + "'";
        // For 发票类型 the coded branch gives '1', '-1', '普通发票', '': the old code with its name, then
        // no choice with an empty name. For 手机 the typed branch gives '13900000001', '77' and the
        // same pair again.
        const QList<QByteArray> params =
            coded ? QList<QByteArray>{"501", c.field, old, "'-1'", Gbk(QString("'%1'").arg(QString::fromUtf8(c.oldName))), "''",
                                      kEmployeeText, Gbk(QString::fromUtf8(c.orderText)), "1"}
                  : QList<QByteArray>{"501", c.field, old, "'77'", old, "'77'", kEmployeeText, Gbk(QString::fromUtf8(c.orderText)), "1"};
        // value(0) gives an empty request when no order came, so a missing order fails the
        // comparison and does not read past the list.
        EXPECT_EQ(Orders(from).value(0).block, Expected(params).Bytes()) << c.command;
        // The answer can start a new search that refills the list. The next right click must not
        // come before that has finished.
        ASSERT_TRUE(client.WaitIdle());
    }
}

TEST_F(ChangeOrderTest, TypedValuesAreQuotedCutAndSentEvenWhenEmptyOrUnchanged) {
    ListTestCustomers();
    // 30 hanzi are 60 GBK bytes: with one letter first byte 48 falls inside a character, which
    // stays out whole.
    const QString longText = "a" + QString(30, QChar(0x5F20));
    // The long text has 1 + 30 * 2 = 61 bytes. The letter and 23 hanzi fill 47; the 24th would
    // need bytes 48 and 49, so it is dropped whole. The enclosing quotes come on top of the limit,
    // and a quote inside the text is doubled.
    const struct {
        QString typed;
        QByteArray sent;
    } cases[] = {
        {"O'Neil 12", "'O''Neil 12'"},
        {longText, "'" + Gbk(longText).left(47) + "'"},
        {"", "''"},
        {"123", "'123'"},
    };
    for (const auto& c : cases) {
        PopupMenuHook menu;
        Dialog::ScopedOpenHook dialog(TypeAndOk(c.typed));
        const int from = Mark();
        RightClickChoosing(0, 32774, menu);
        ASSERT_TRUE(client.Server().WaitForRequest(DA_CustomerInfo::MSG_CHANGE_ORDER, 5000, from).has_value());
        const ParsedRequest order = Orders(from).value(0);
        // Places 3 and 5 are the new value and the new name, which match for a typed field. Place
        // 2 stays '123' in each round, because the handler lists the same customer again after an
        // order.
        EXPECT_EQ(order.params.value(3), c.sent) << c.typed.toStdString();
        EXPECT_EQ(order.params.value(5), c.sent);
        EXPECT_EQ(order.params.value(2), QByteArray("'123'"));
        ASSERT_TRUE(client.WaitIdle());
    }
}

TEST_F(ChangeOrderTest, TheMenuActsOnTheRowUnderTheCursorNotTheDetailedOne) {
    ListTestCustomers();
    // Makes sure that the selected, detailed row is 0, so the right click on row 1 below really
    // has a different target.
    ASSERT_EQ(Page().ResultList().GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(DetailValue("用户名称"), "测试用户");
    PopupMenuHook menu;
    QByteArray preset;
    Dialog::ScopedOpenHook dialog(TypeAndOk("13911112222", nullptr, &preset));
    const int from = Mark();
    RightClickChoosing(1, 32785, menu);
    // The preset already comes from row 1; with the detailed customer it would have been
    // 13900000001.
    EXPECT_EQ(preset, QByteArray("13900000002"));
    ASSERT_TRUE(client.Server().WaitForRequest(DA_CustomerInfo::MSG_CHANGE_ORDER, 5000, from).has_value());
    const ParsedRequest order = Orders(from).value(0);
    EXPECT_EQ(order.params.value(0), QByteArray("502"));
    EXPECT_EQ(order.params.value(2), QByteArray("'13900000002'"));
    // The right click asked nothing about the customer before its order (the new search after
    // the answer asks again, as a search does): the detail lists still show the first.
    const QList<uint32_t> codes = CodesSince(from);
    // Only the codes before the order count. Cutting the list there keeps the water-use request of
    // the later search from failing the check.
    const qsizetype orderAt = codes.indexOf(DA_CustomerInfo::MSG_CHANGE_ORDER);
    ASSERT_GE(orderAt, 0);
    EXPECT_FALSE(codes.mid(0, orderAt).contains(DA_CustomerInfo::MSG_WATER_USE_TYPES));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(DetailValue("用户名称"), "测试用户");
}

TEST_F(ChangeOrderTest, BesideTheRowsNoMenuShows) {
    ListTestCustomers();
    PopupMenuHook menu;
    // Queued so that a menu shown by mistake would pick the phone field and be noticed.
    menu.PushAnswer(32774);
    const int from = Mark();
    ClickBelowRows(Page().ResultList(), Qt::RightButton);
    EXPECT_EQ(menu.Count(), 0);
    EXPECT_FALSE(SentSince(from));
}

TEST_F(ChangeOrderTest, CancelDismissalAndTheInertEntriesSendNothing) {
    ListTestCustomers();
    int dialogs = 0;
    // One hook serves both kinds of dialog. The pointer casts give null for the kind that is not
    // open, so only the matching control is changed before the cancel.
    Dialog::ScopedOpenHook dialog([&](Dialog& d) {
        ++dialogs;
        // A value typed or chosen, then 取消.
        if (auto* input = dynamic_cast<Dlg_Input*>(&d)) input->SetDlgItemText(1001, "999");
        if (auto* choose = dynamic_cast<Dlg_Choose*>(&d)) choose->Combo().SetCurSel(0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    // Two fields whose dialog is cancelled, the dismissed menu, the two inert entries and an id
    // that the menu does not have. Only the first two may open a dialog.
    const struct {
        UINT command;
        int dialogs;
    } cases[] = {{32774, 1}, {32776, 1}, {0, 0}, {32787, 0}, {32788, 0}, {40000, 0}};
    for (const auto& c : cases) {
        PopupMenuHook menu;
        dialogs = 0;
        const int from = Mark();
        RightClickChoosing(0, c.command, menu);
        EXPECT_EQ(menu.Count(), 1) << c.command;
        EXPECT_EQ(dialogs, c.dialogs) << c.command;
        EXPECT_FALSE(SentSince(from)) << c.command;
        EXPECT_FALSE(client.MainWnd().GetModalFlag()) << c.command;
    }
}

TEST_F(ChangeOrderTest, APresetIdNoChoiceHasSelectsNothingAndSendsAnEmptyOldName) {
    ListTestCustomers();
    PopupMenuHook menu;
    // The marker differs from an empty string, so an empty result proves that the hook ran and
    // found nothing selected.
    QString preselected = "<unset>";
    Dialog::ScopedOpenHook dialog(ChooseAndOk(1, &preselected));
    const int from = Mark();
    // The second customer's 收费方式 is 9: no charge method has that id.
    RightClickChoosing(1, 32776, menu);
    EXPECT_EQ(preselected, QString());
    ASSERT_TRUE(client.Server().WaitForRequest(DA_CustomerInfo::MSG_CHANGE_ORDER, 5000, from).has_value());
    // The unknown code is still sent as '9'; only its name is empty.
    EXPECT_EQ(Orders(from).value(0).block, Expected({"502", "1030", "'9'", "'1'", "''", Gbk("'坐收'"), kEmployeeText,
                                                     Gbk("'档案工单 收费方式'"), "1"})
                                               .Bytes());
    ASSERT_TRUE(client.WaitIdle());
}

TEST_F(ChangeOrderTest, TheAnswerIsShownAndTheSameSearchRunsAgain) {
    ListTestCustomers();
    struct Case {
        const char* name;
        DevReply reply;
        const char* title;
        const char* text;
        bool searches;
    };
    // Titles without a row, against a row that holds the result but neither title nor text. The
    // first gives the unknown-error message and stops; the second shows an empty box and still
    // searches.
    ResultSetBuilder noRow(QStringList{"结果", "标题", "内容"});
    ResultSetBuilder oneCell(QStringList{"结果"});
    oneCell.AddRow({"1"});
    const Case cases[] = {
        {"accepted", DevReply::Of(ResultSetBuilder::Outcome(1, "提示", "  档案工单已提交,等待审核!")), "提示",
         "  档案工单已提交,等待审核!", true},
        {"refused", DevReply::Of(ResultSetBuilder::Outcome(-1, "拒绝", "  该户有未审核的档案工单!")), "拒绝",
         "  该户有未审核的档案工单!", true},
        {"no row", DevReply::Of(noRow), "提示", "  未知错误类型!", false},
        {"one cell", DevReply::Of(oneCell), "", "", true},
    };
    for (const Case& c : cases) {
        const DevReply reply = c.reply;
        // The reply is captured by value, since the handler stays installed after this round's
        // variables are gone.
        client.Server().SetHandler(DA_CustomerInfo::MSG_CHANGE_ORDER, [reply](const ParsedRequest&) { return reply; });
        PopupMenuHook menu;
        MessageBoxHook boxes;
        Dialog::ScopedOpenHook dialog(TypeAndOk("456"));
        const int from = Mark();
        RightClickChoosing(0, 32774, menu);
        ASSERT_TRUE(client.Server().WaitForRequest(DA_CustomerInfo::MSG_CHANGE_ORDER, 5000, from).has_value()) << c.name;
        // The box appears only once the answer has been handled, so the test waits for it before
        // looking at caption and text.
        ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() == 1; })) << c.name;
        EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(c.text)) << c.name;
        ASSERT_TRUE(client.WaitIdle());
        // The search that follows is the one the controls hold: 户号 100, exact.
        const QList<ParsedRequest> codes = RequestsSince(from);
        const QList<ParsedRequest> searches = RequestsSince(from, 51224);
        // A refusal repeats the search just as an acceptance does. Only the answer without a row
        // leaves the list as it is.
        EXPECT_EQ(searches.size(), c.searches ? 1 : 0) << c.name;
        if (c.searches) {
            EXPECT_EQ(codes[0].code, DA_CustomerInfo::MSG_CHANGE_ORDER);
            EXPECT_EQ(searches[0].params, (QList<QByteArray>{"'100'", "0", "100"}));
        }
    }
}

// Skips ListTestCustomers, so no handler of this file answers the search or the order.
TEST_F(ChangeOrderTest, ASampleCustomerRaisesAnOrderAgainstTheDataSet) {
    OpenPage();
    SearchAndWait(0, "300001", false);
    ASSERT_EQ(Page().ResultList().GetItemCount(), 1);
    PopupMenuHook menu;
    MessageBoxHook boxes;
    Dialog::ScopedOpenHook dialog(TypeAndOk("8"));
    const int from = Mark();
    RightClickChoosing(0, 32778, menu);
    // The repeated search goes out only after the order's answer was handled, so waiting for it
    // also waits for the message box.
    ASSERT_TRUE(client.Server().WaitForRequest(51224, 5000, from).has_value());
    ASSERT_TRUE(client.WaitIdle());
    // The sample customer 1006 has an order waiting: the server says so.
    EXPECT_EQ(Orders(from).value(0).params.mid(0, 4), (QList<QByteArray>{"1006", "1060", "'0'", "'8'"}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), "  该户有未审核的档案工单,不能重复申请!");
}
