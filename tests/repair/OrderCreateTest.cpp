// 日常维护->创建工单 against the stand-in server's sample data: the chain and the empty form,
// checking customer numbers, the new meter proposed by the old one's names, the field states of
// each order type, creating an order byte for byte, the server's answers, the orders created
// in a range of days and their sorting, and a screenshot of the page as the user sees it.
#include "RepairFixture.h"

#include "Clock.h"
#include "DateTimeCtrl.h"
#include "SkinDialog.h"
#include "WX_OrderCreate.h"

#include <QApplication>
#include <QDir>
#include <QImage>

using namespace repair_test;

namespace {

using C = WX_OrderCreate;

// The nineteen texts of the form.
const int kTexts[] = {C::IDC_CUSTOMER,       C::IDC_DESCRIPTION,      C::IDC_CONTACT,         C::IDC_PHONE,
                      C::IDC_MOBILE,         C::IDC_REMARK,           C::IDC_USER_NAME,       C::IDC_FULL_NAME,
                      C::IDC_ADDRESS,        C::IDC_POSITION,         C::IDC_NEW_USER_NAME,   C::IDC_NEW_FULL_NAME,
                      C::IDC_NEW_ADDRESS,    C::IDC_NEW_POSITION,     C::IDC_OLD_METER_NUMBER, C::IDC_OLD_METER_TYPE,
                      C::IDC_OLD_METER_MODEL, C::IDC_OLD_METER_SIZE,  C::IDC_NEW_METER_SIZE};

// The new-value fields whose state the order type sets.
const int kNewValueFields[] = {C::IDC_NEW_USER_NAME, C::IDC_NEW_FULL_NAME, C::IDC_NEW_ADDRESS, C::IDC_NEW_POSITION,
                               C::IDC_NEW_METER_SIZE, C::IDC_NEW_METER_TYPE, C::IDC_NEW_METER_MODEL};

class OrderCreateTest : public RepairTest {
protected:
    void SetUp() override {
        RepairTest::SetUp();
        // The pickers start at the clock's now when the page is made.
        const Clock::Fixed held(QDateTime(QDate(2024, 3, 5), QTime(16, 20, 7)));
        page = ShowPage<WX_OrderCreate>(WX_OrderCreate::kFunctionId);
        ASSERT_NE(page, nullptr);
    }

    QString Text(int id) { return Shown(*page, id); }
    // Every text of the form that is not empty, by control id.
    std::map<int, QString> Filled() {
        std::map<int, QString> filled;
        for (int id : kTexts) {
            if (!Text(id).isEmpty()) filled[id] = Text(id);
        }
        return filled;
    }
    void Check(const QString& number) {
        Type(*page, C::IDC_CUSTOMER, number);
        Click(*page, C::IDC_CHECK);
        WaitIdle();
    }
    std::vector<int> EnabledNewValues() {
        std::vector<int> ids;
        for (int id : kNewValueFields) {
            if (Enabled(*page, id)) ids.push_back(id);
        }
        return ids;
    }
    void SetDay(int id, const QDateTime& at) {
        auto* picker = page->GetDlgItemAs<DateTimeCtrl>(id);
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(picker->SetTime(at));
    }

    WX_OrderCreate* page = nullptr;
};

}  // namespace

TEST_F(OrderCreateTest, TheFirstShowLoadsTheCombosAndEndsWithAnEmptyForm) {
    EXPECT_EQ(Items(page->OrderTypeCombo()), (QStringList{"换表", "换表换口径", "移表改址", "用户更名", "表井维修"}));
    EXPECT_EQ(page->OrderTypeId(), 1000);
    EXPECT_EQ(Items(*page->Combo(C::IDC_NEW_METER_TYPE)), (QStringList{"机械水表", "远传水表", "IC卡水表"}));
    EXPECT_EQ(Items(*page->Combo(C::IDC_NEW_METER_MODEL)), (QStringList{"DN15", "DN20", "DN25", "DN50", "DN100"}));
    // The seventeen reasons in their order, 坏 chosen.
    QStringList reasons;
    for (const char* r : WX_OrderCreate::kReasons) reasons << QString::fromUtf8(r);
    EXPECT_EQ(Items(*page->Combo(C::IDC_REASON)), reasons);
    EXPECT_EQ(reasons.size(), 17);
    EXPECT_EQ(Selected(*page->Combo(C::IDC_REASON)), QStringLiteral("坏"));
    EXPECT_TRUE(Filled().empty());
    // Type 1000: only the new meter's type and model can be chosen.
    EXPECT_EQ(EnabledNewValues(), (std::vector<int>{C::IDC_NEW_METER_TYPE, C::IDC_NEW_METER_MODEL}));
    // The pickers show the day the page was made; the list its placeholder columns.
    EXPECT_EQ(page->StoredDate(C::IDC_FIRST_DAY), QDateTime(QDate(2024, 3, 5), QTime(16, 20, 7)));
    EXPECT_EQ(page->StoredDate(C::IDC_LAST_DAY), QDateTime(QDate(2024, 3, 5), QTime(16, 20, 7)));
    EXPECT_EQ(page->OrderList().GetColumnCount(), 2);
    EXPECT_EQ(page->OrderList().Header().FindColumnByCaption(Gbk("内容")), 1);
    EXPECT_EQ(page->OrderList().GetItemCount(), 0);
    EXPECT_EQ(page->GetTemplateId(), 219);
    EXPECT_EQ(Text(1000), QStringLiteral("日常维护->创建工单"));
}

TEST_F(OrderCreateTest, OnlyANumberOfAtLeastOneIsChecked) {
    const struct {
        const char* typed;
        const char* sent;  // nullptr: nothing is sent
    } cases[] = {{" 12 ", "12"}, {"0", nullptr}, {"-3", nullptr}, {"abc", nullptr}, {"", nullptr}, {"   ", nullptr},
                 {"7abc", "7"}};
    for (const auto& c : cases) {
        // Something in the description that the check empties first.
        Type(*page, C::IDC_DESCRIPTION, "old");
        const int mark = Mark();
        Check(QString::fromUtf8(c.typed));
        if (c.sent) {
            const QList<ParsedRequest> sent = RequestsSince(mark, C::MSG_CHECK_CUSTOMER);
            ASSERT_EQ(sent.size(), 1) << c.typed;
            EXPECT_EQ(sent[0].block, RequestBlock(1, page->GetSafeHwnd(), C::MSG_CHECK_CUSTOMER).AddParam(c.sent).Bytes());
            // No such sample customer.
            EXPECT_EQ(Text(C::IDC_DESCRIPTION), QStringLiteral("该户号不存在!")) << c.typed;
        } else {
            EXPECT_TRUE(SentNothingSince(mark)) << c.typed;
            EXPECT_EQ(Text(C::IDC_DESCRIPTION), QString()) << c.typed;
        }
    }
}

TEST_F(OrderCreateTest, ACheckedCustomerFillsTheFormAndProposesTheNewMeterByItsOldNames) {
    Check("1001");
    const std::map<int, QString> expected = {
        {C::IDC_CUSTOMER, "1001"},
        {C::IDC_DESCRIPTION, "正常用水,无欠费"},
        {C::IDC_CONTACT, "张三"},
        {C::IDC_PHONE, "0571-8801231"},
        {C::IDC_MOBILE, "13800000001"},
        {C::IDC_USER_NAME, "张三"},
        {C::IDC_FULL_NAME, "张三"},
        {C::IDC_ADDRESS, "解放路12号1单元"},
        {C::IDC_POSITION, "一楼楼梯口表井"},
        {C::IDC_OLD_METER_NUMBER, "SB0001"},
        {C::IDC_OLD_METER_SIZE, "20"},
        {C::IDC_OLD_METER_TYPE, "机械"},
        {C::IDC_OLD_METER_MODEL, "dn20"},
        // The new values start as the current ones.
        {C::IDC_NEW_USER_NAME, "张三"},
        {C::IDC_NEW_FULL_NAME, "张三"},
        {C::IDC_NEW_ADDRESS, "解放路12号1单元"},
        {C::IDC_NEW_POSITION, "一楼楼梯口表井"},
        {C::IDC_NEW_METER_SIZE, "20"},
    };
    EXPECT_EQ(Filled(), expected);

    // The first item from the top that begins with the old text, letters in either case; no
    // such item keeps the choice; a number nobody has shows the first items, as a new page
    // does, not the last customer's choice.
    const struct {
        const char* customer;
        const char* type;
        const char* model;
    } cases[] = {
        {"1001", "机械水表", "DN20"},   // 机械, dn20
        {"1003", "IC卡水表", "DN20"},   // ic卡, DN2: DN20 comes before DN25
        {"1004", "IC卡水表", "DN20"},   // 超声波水表, DN40: no match, the choice stays
        {"1002", "远传水表", "DN15"},   // 远传, DN15
        {"1005", "远传水表", "DN100"},  // 远传水表, DN100
        {"1003", "IC卡水表", "DN20"},
        {"9999", "机械水表", "DN15"},   // nobody: nothing of 1003 stays
    };
    for (const auto& c : cases) {
        Check(c.customer);
        EXPECT_EQ(Text(C::IDC_CUSTOMER), QString::fromUtf8(c.customer));
        EXPECT_EQ(Selected(*page->Combo(C::IDC_NEW_METER_TYPE)), QString::fromUtf8(c.type)) << c.customer;
        EXPECT_EQ(Selected(*page->Combo(C::IDC_NEW_METER_MODEL)), QString::fromUtf8(c.model)) << c.customer;
    }
}

// A check that finds nobody is a load of nobody: the last customer's data and what the clerk
// typed or chose over it go, so nothing of 张丽 is sent under 1009, neither the meter proposed
// for her nor one chosen for her (the new meter shows the first items, as a new page does);
// the number and the remark are the order's and stay.
TEST_F(OrderCreateTest, ACustomerNotFoundForgetsTheLastCustomerAndSaysSoInTheDescription) {
    const struct {
        const char* name;
        int typeIndex;  // the order type: 1 (1010) lets the clerk choose the new meter
        QString typed;  // the field typed over 张丽's value
        std::vector<std::pair<int, int>> chosen;  // new-meter combo and the item the clerk chooses
    } cases[] = {
        {"new names, the meter as proposed", 3, "张小丽", {}},
        {"new meter chosen", 1, "25", {{C::IDC_NEW_METER_TYPE, 2}, {C::IDC_NEW_METER_MODEL, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(page->OrderTypeCombo(), c.typeIndex);
        Check("1002");
        ASSERT_EQ(Text(C::IDC_NEW_USER_NAME), QStringLiteral("张丽"));
        ASSERT_EQ(Selected(*page->Combo(C::IDC_NEW_METER_TYPE)), QStringLiteral("远传水表"));
        ASSERT_EQ(Selected(*page->Combo(C::IDC_NEW_METER_MODEL)), QStringLiteral("DN15"));
        Type(*page, C::IDC_CONTACT, QStringLiteral("张丽的女儿"));
        Type(*page, c.typeIndex == 3 ? C::IDC_NEW_USER_NAME : C::IDC_NEW_METER_SIZE, c.typed);
        Type(*page, C::IDC_REMARK, QStringLiteral("尽快"));
        for (const auto& [id, index] : c.chosen) Choose(*page->Combo(id), index);
        Check("1009");
        EXPECT_EQ(Filled(), (std::map<int, QString>{{C::IDC_CUSTOMER, "1009"},
                                                    {C::IDC_DESCRIPTION, QStringLiteral("该户号不存在!")},
                                                    {C::IDC_REMARK, QStringLiteral("尽快")}}));
        EXPECT_EQ(Selected(*page->Combo(C::IDC_NEW_METER_TYPE)), QStringLiteral("机械水表"));
        EXPECT_EQ(Selected(*page->Combo(C::IDC_NEW_METER_MODEL)), QStringLiteral("DN15"));
        const int mark = Mark();
        Click(*page, C::IDC_CREATE);
        WaitIdle();
        const QList<ParsedRequest> sent = RequestsSince(mark, C::MSG_CREATE_ORDER);
        ASSERT_EQ(sent.size(), 1);
        QStringList params;
        for (int i = 1; i <= sent[0].params.size(); ++i) params << sent[0].Param(i);
        EXPECT_EQ(params, (QStringList{c.typeIndex == 3 ? "1030" : "1010", "1009", QString::number(kEmployee), "''", "''",
                                       "''", "''", "''", "''", "''", "0", "1", "1", "'坏'", "'尽快'", "1"}));
    }
}

TEST_F(OrderCreateTest, AShortCheckReplyReadsItsMissingCellsAsEmpty) {
    client.Server().SetHandler(C::MSG_CHECK_CUSTOMER, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"描述", "联系人", "联系电话"});
        t.AddRow({"三格", "赵六", "123"});
        return DevReply::Of(t);
    });
    Check("1001");
    Check("42");
    EXPECT_EQ(Filled(), (std::map<int, QString>{{C::IDC_CUSTOMER, "42"},
                                                {C::IDC_DESCRIPTION, "三格"},
                                                {C::IDC_CONTACT, "赵六"},
                                                {C::IDC_PHONE, "123"}}));
}

TEST_F(OrderCreateTest, EachOrderTypeEnablesItsNewValuesAndAChangeEmptiesTheForm) {
    const struct {
        int index;
        int type;
        std::vector<int> enabled;
    } cases[] = {
        {1, 1010, {C::IDC_NEW_METER_SIZE, C::IDC_NEW_METER_TYPE, C::IDC_NEW_METER_MODEL}},
        {2, 1020, {C::IDC_NEW_ADDRESS, C::IDC_NEW_POSITION}},
        {3, 1030, {C::IDC_NEW_USER_NAME, C::IDC_NEW_FULL_NAME}},
        {4, 1040, {}},
        {0, 1000, {C::IDC_NEW_METER_TYPE, C::IDC_NEW_METER_MODEL}},
    };
    for (const auto& c : cases) {
        Check("1001");
        ASSERT_FALSE(Filled().empty());
        Choose(page->OrderTypeCombo(), c.index);
        EXPECT_EQ(page->OrderTypeId(), c.type);
        EXPECT_EQ(EnabledNewValues(), c.enabled) << c.type;
        EXPECT_TRUE(Filled().empty()) << c.type;
    }
}

TEST_F(OrderCreateTest, CreatingAnEmptyFormSendsTheSixteenParametersUnchecked) {
    MessageBoxHook boxes;
    int mark = Mark();
    Click(*page, C::IDC_CREATE);
    WaitIdle();
    QList<ParsedRequest> sent = RequestsSince(mark, C::MSG_CREATE_ORDER);
    ASSERT_EQ(sent.size(), 1);
    RequestBlock expected(1, page->GetSafeHwnd(), C::MSG_CREATE_ORDER);
    expected.AddParam("1000").AddParam("0").AddParam("10001");
    for (int i = 0; i < 7; ++i) expected.AddParam("''");
    expected.AddParam("0").AddParam("1").AddParam("1").AddParam("'" + Gbk("坏") + "'").AddParam("''").AddParam("1");
    EXPECT_EQ(sent[0].block, expected.Bytes());

    // Disabled fields travel with what they hold; another reason, a quote in the remark, no
    // order type chosen.
    Check("1004");
    Choose(*page->Combo(C::IDC_NEW_METER_TYPE), 2);
    Choose(*page->Combo(C::IDC_NEW_METER_MODEL), 1);
    Type(*page, C::IDC_REMARK, "O'Neil");
    Choose(*page->Combo(C::IDC_REASON), 16);
    page->OrderTypeCombo().SetCurSel(-1);
    mark = Mark();
    Click(*page, C::IDC_CREATE);
    WaitIdle();
    sent = RequestsSince(mark, C::MSG_CREATE_ORDER);
    ASSERT_EQ(sent.size(), 1);
    QStringList params;
    for (int i = 1; i <= sent[0].params.size(); ++i) params << sent[0].Param(i);
    EXPECT_EQ(params, (QStringList{"-1", "1004", "10001", "'王芳'", "'王芳'", "'西湖大道5号'", "'门口绿化带表井'", "'王芳'",
                                   "'0571-8803101'", "'13700000004'", "40", "3", "2", "'换闸门'", "'O''Neil'", "1"}));
}

TEST_F(OrderCreateTest, TheServersAnswerIsShownAndOnlyARefusalEmptiesTheFormTypingAndAll) {
    const struct {
        int flag;
        bool emptied;
    } cases[] = {{0, false}, {1, false}, {-1, true}};
    for (const auto& c : cases) {
        client.Server().SetHandler(C::MSG_CREATE_ORDER, [c](const ParsedRequest&) {
            return DevReply::Of(ResultSetBuilder::Outcome(c.flag, "提示", c.flag < 0 ? "  户号不存在,工单未创建!" : "  工单创建成功!"));
        });
        Check("1001");
        Choose(page->OrderTypeCombo(), 3);  // 1030: the new names
        Check("1001");
        Type(*page, C::IDC_REMARK, QStringLiteral("尽快"));
        Type(*page, C::IDC_CONTACT, QStringLiteral("张三的儿子"));
        const std::map<int, QString> before = Filled();
        MessageBoxHook boxes;
        const int mark = Mark();
        Click(*page, C::IDC_CREATE);
        WaitIdle();
        ASSERT_EQ(boxes.Count(), 1) << c.flag;
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
        EXPECT_EQ(boxes.Last().Text(), c.flag < 0 ? QStringLiteral("  户号不存在,工单未创建!") : QStringLiteral("  工单创建成功!"));
        // A refusal empties the number and the remark the clerk typed too: no value of the
        // customer checked stays to go out with what is typed next.
        EXPECT_EQ(Filled(), (c.emptied ? std::map<int, QString>{} : before)) << c.flag;
        EXPECT_EQ(EnabledNewValues(), (std::vector<int>{C::IDC_NEW_USER_NAME, C::IDC_NEW_FULL_NAME})) << c.flag;
        // No re-query of the list.
        EXPECT_EQ(CodesSince(mark), QList<uint32_t>{C::MSG_CREATE_ORDER}) << c.flag;
    }
    // The sample server refuses an unknown customer; a reply without a row shows nothing.
    client.Server().ClearHandler(C::MSG_CREATE_ORDER);
    Check("1001");
    Type(*page, C::IDC_CUSTOMER, "8888");
    MessageBoxHook boxes;
    Click(*page, C::IDC_CREATE);
    WaitIdle();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  户号不存在,工单未创建!"));
    EXPECT_EQ(Filled(), (std::map<int, QString>{}));
    client.Server().SetHandler(C::MSG_CREATE_ORDER, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
    });
    Check("1001");
    Click(*page, C::IDC_CREATE);
    WaitIdle();
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_FALSE(Filled().empty());
}

TEST_F(OrderCreateTest, TheQueryWritesDaysWithoutLeadingZerosAndIgnoresTheTimes) {
    SetDay(C::IDC_FIRST_DAY, QDateTime(QDate(2009, 5, 7), QTime(14, 3, 9)));
    SetDay(C::IDC_LAST_DAY, QDateTime(QDate(2009, 12, 31), QTime(8, 0, 0)));
    const int mark = Mark();
    Click(*page, C::IDC_QUERY);
    WaitIdle();
    const QList<ParsedRequest> sent = RequestsSince(mark, C::MSG_CREATED_ORDERS);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].block, RequestBlock(1, page->GetSafeHwnd(), C::MSG_CREATED_ORDERS)
                                 .AddParam(" '2009-5-7 0:0:0'")
                                 .AddParam(" '2009-12-31 23:59:59'")
                                 .Bytes());
    // The server's columns and rows; the pickers keep their values.
    SkinListCtrl& list = page->OrderList();
    EXPECT_EQ(list.GetColumnCount(), 9);
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.GetItemData(0), DWORD_PTR(5001));
    EXPECT_EQ(page->StoredDate(C::IDC_FIRST_DAY).date(), QDate(2009, 5, 7));
    // Rows are only shown: a click sends nothing.
    const int clicked = Mark();
    ClickRow(list, 1);
    EXPECT_TRUE(SentNothingSince(clicked));
}

TEST_F(OrderCreateTest, HeaderClicksSortTheListFlippingTheDirection) {
    Click(*page, C::IDC_QUERY);
    WaitIdle();
    SkinListCtrl& list = page->OrderList();
    auto column = [&](int c) {
        QStringList cells;
        for (int r = 0; r < list.GetItemCount(); ++r) cells << list.GetItemTextW(r, c);
        return cells;
    };
    const QStringList sorted = {"WX20240301001", "WX20240301002", "WX20240302001", "WX20240303001"};
    // The first click sorts descending.
    ClickHeader(list, 1);
    QStringList reversed = sorted;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(column(1), reversed);
    ClickHeader(list, 1);
    EXPECT_EQ(column(1), sorted);
    // One flag for every column: the next column starts from where the last click left it.
    ClickHeader(list, 3);
    EXPECT_EQ(column(3), (QStringList{"1005", "1003", "1002", "1001"}));
    // Each row keeps its id.
    EXPECT_EQ(list.GetItemData(0), DWORD_PTR(5003));
}

TEST_F(OrderCreateTest, ASecondShowAsksAgainKeepsTheCombosAndEmptiesTheForm) {
    Choose(page->OrderTypeCombo(), 2);
    Check("1001");
    Choose(*page->Combo(C::IDC_REASON), 5);
    SetDay(C::IDC_FIRST_DAY, QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    Click(*page, C::IDC_QUERY);
    WaitIdle();
    Type(*page, C::IDC_REMARK, QStringLiteral("未保存的备注"));
    const int type = page->Combo(C::IDC_NEW_METER_TYPE)->GetCurSel();
    const int mark = Mark();
    Navigate(WX_OrderCreate::kFunctionId);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{11234, 10024, 10034}));
    EXPECT_EQ(page->OrderTypeCombo().GetCount(), 5);
    EXPECT_EQ(page->OrderTypeId(), 1020);
    EXPECT_EQ(page->Combo(C::IDC_NEW_METER_TYPE)->GetCount(), 3);
    EXPECT_EQ(page->Combo(C::IDC_NEW_METER_TYPE)->GetCurSel(), type);
    EXPECT_EQ(Selected(*page->Combo(C::IDC_REASON)), QStringLiteral("铜接管坏"));
    EXPECT_TRUE(Filled().empty());
    EXPECT_EQ(EnabledNewValues(), (std::vector<int>{C::IDC_NEW_ADDRESS, C::IDC_NEW_POSITION}));
    EXPECT_EQ(page->StoredDate(C::IDC_FIRST_DAY).date(), QDate(2024, 1, 2));
    EXPECT_EQ(page->OrderList().GetItemCount(), 4);
}

TEST_F(OrderCreateTest, RepaintingKeepsWhatWasTyped) {
    Check("1001");
    Type(*page, C::IDC_REMARK, QStringLiteral("请上午来"));
    page->Invalidate(TRUE);
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    ASSERT_FALSE(page->GetWidget()->grab().isNull());
    // No order-type change fired from painting: the form is as it was.
    EXPECT_EQ(Text(C::IDC_REMARK), QStringLiteral("请上午来"));
    EXPECT_EQ(Text(C::IDC_USER_NAME), QStringLiteral("张三"));
}

TEST_F(OrderCreateTest, ScreenshotOfACheckedCustomerAndTheCreatedOrders) {
    PageSizeAt(820);
    Check("1001");
    Click(*page, C::IDC_QUERY);
    WaitIdle();
    const QImage shot = page->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("repair_order_create.png")));
    EXPECT_EQ(shot.size(), QSize(820, 984));

    // What the user reads: the customer's name and old meter data in their fields, the new
    // meter proposed, the orders listed; each control where the page puts it, on the paper.
    const struct {
        int id;
        const char* text;
    } fields[] = {
        {C::IDC_USER_NAME, "张三"},        {C::IDC_ADDRESS, "解放路12号1单元"}, {C::IDC_OLD_METER_NUMBER, "SB0001"},
        {C::IDC_OLD_METER_SIZE, "20"},     {C::IDC_OLD_METER_TYPE, "机械"},    {C::IDC_OLD_METER_MODEL, "dn20"},
    };
    for (const auto& f : fields) {
        EXPECT_EQ(Text(f.id), QString::fromUtf8(f.text)) << f.id;
        const Rect r = SkinDialog::ChildRect(*page, f.id);
        EXPECT_TRUE(QRect(0, 0, shot.width(), shot.height()).contains(QRect(r.left, r.top, r.Width(), r.Height())));
        // The edit's outline in 0xAAAAAA, and text drawn inside it.
        EXPECT_EQ(shot.pixel(r.left - 1, (r.top + r.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu) << f.id;
        bool ink = false;
        for (int x = r.left + 2; x < r.right - 2 && !ink; ++x) {
            for (int y = r.top + 2; y < r.bottom - 2 && !ink; ++y) ink = qGray(shot.pixel(x, y)) < 100;
        }
        EXPECT_TRUE(ink) << f.id;
    }
    // The proposals: the new size from the old, the meter chosen by the old names.
    EXPECT_EQ(Text(C::IDC_NEW_METER_SIZE), QStringLiteral("20"));
    EXPECT_EQ(Selected(*page->Combo(C::IDC_NEW_METER_TYPE)), QStringLiteral("机械水表"));
    EXPECT_EQ(Selected(*page->Combo(C::IDC_NEW_METER_MODEL)), QStringLiteral("DN20"));
    EXPECT_EQ(Rows(page->OrderList()),
              (QList<QStringList>{
                  {"WX20240301001", "换表", "1001", "张三", "坏", "张三", "张明", "2024-3-1 9:12:05"},
                  {"WX20240301002", "移表改址", "1002", "张丽", "埋", "张丽", "张明", "2024-3-1 10:40:31"},
                  {"WX20240302001", "用户更名", "1005", "城西第一中学", "整改", "刘校长", "王芳", "2024-3-2 14:03:09"},
                  {"WX20240303001", "换表换口径", "1003", "李建国", "铜接管坏", "李建国", "张明", "2024-3-3 8:30:00"},
              }));
    // The list reaches the same margin on the right as on the left, and down to the bottom
    // margin; its rows are painted (dark text in the first row's band).
    const Rect list = SkinDialog::ChildRect(*page, C::IDC_ORDER_LIST);
    const Rect heading = SkinDialog::ChildRect(*page, 1000);
    EXPECT_EQ(list.right, 820 - list.left);
    EXPECT_EQ(list.bottom, 984 - heading.top);
    Rect row;
    ASSERT_TRUE(page->OrderList().GetItemRect(0, &row, LVIR_BOUNDS));
    bool ink = false;
    for (int x = list.left + row.left + 25; x < list.left + row.right && !ink; ++x) {
        for (int y = list.top + row.top + 2; y < list.top + row.bottom - 2 && !ink; ++y) ink = qGray(shot.pixel(x, y)) < 100;
    }
    EXPECT_TRUE(ink);
}

// A check of another customer is a load of that customer: every field shows its values, the
// clerk's changes for the customer before included, and the order goes out with them. A
// refused order empties the form.
TEST_F(OrderCreateTest, CheckingAnotherCustomerShowsItsOwnValuesAndTheOrderCarriesThem) {
    Check("1001");
    Type(*page, C::IDC_PHONE, "0571-0000000");
    Type(*page, C::IDC_CONTACT, QStringLiteral("张三的儿子"));
    Choose(*page->Combo(C::IDC_NEW_METER_TYPE), 2);
    Choose(*page->Combo(C::IDC_NEW_METER_MODEL), 4);
    ASSERT_EQ(Selected(*page->Combo(C::IDC_NEW_METER_TYPE)), QStringLiteral("IC卡水表"));
    Check("1002");
    const std::map<int, QString> expected = {
        {C::IDC_CUSTOMER, "1002"},
        {C::IDC_DESCRIPTION, "正常用水,欠费1期"},
        {C::IDC_CONTACT, "张丽"},
        {C::IDC_PHONE, "0571-8801232"},
        {C::IDC_MOBILE, "13800000002"},
        {C::IDC_USER_NAME, "张丽"},
        {C::IDC_FULL_NAME, "张丽"},
        {C::IDC_ADDRESS, "解放路12号2单元"},
        {C::IDC_POSITION, "二楼楼梯口表井"},
        {C::IDC_OLD_METER_NUMBER, "SB0002"},
        {C::IDC_OLD_METER_SIZE, "15"},
        {C::IDC_OLD_METER_TYPE, "远传"},
        {C::IDC_OLD_METER_MODEL, "DN15"},
        {C::IDC_NEW_USER_NAME, "张丽"},
        {C::IDC_NEW_FULL_NAME, "张丽"},
        {C::IDC_NEW_ADDRESS, "解放路12号2单元"},
        {C::IDC_NEW_POSITION, "二楼楼梯口表井"},
        {C::IDC_NEW_METER_SIZE, "15"},
    };
    EXPECT_EQ(Filled(), expected);
    EXPECT_EQ(Selected(*page->Combo(C::IDC_NEW_METER_TYPE)), QStringLiteral("远传水表"));
    EXPECT_EQ(Selected(*page->Combo(C::IDC_NEW_METER_MODEL)), QStringLiteral("DN15"));

    // Refused: the form empties, what the clerk typed with it; a retry without a new check
    // would send nothing of 1002's.
    MessageBoxHook boxes;
    Type(*page, C::IDC_REMARK, QStringLiteral("尽快"));
    client.Server().SetHandler(C::MSG_CREATE_ORDER, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder::Outcome(-1, "提示", "  工单未创建!"));
    });
    Click(*page, C::IDC_CREATE);
    WaitIdle();
    EXPECT_EQ(Filled(), (std::map<int, QString>{}));
    client.Server().ClearHandler(C::MSG_CREATE_ORDER);

    // Checked again, the order goes out with 1002's values and the remark typed.
    Check("1002");
    Type(*page, C::IDC_REMARK, QStringLiteral("尽快"));
    EXPECT_EQ(Text(C::IDC_PHONE), QStringLiteral("0571-8801232"));
    const int mark = Mark();
    Click(*page, C::IDC_CREATE);
    WaitIdle();
    const QList<ParsedRequest> sent = RequestsSince(mark, C::MSG_CREATE_ORDER);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Param(2), QStringLiteral("1002"));
    EXPECT_EQ(sent[0].Param(8), QStringLiteral("'张丽'"));
    EXPECT_EQ(sent[0].Param(9), QStringLiteral("'0571-8801232'"));
    EXPECT_EQ(sent[0].Param(12), QString::number(page->Combo(C::IDC_NEW_METER_TYPE)->GetItemData(1)));
    EXPECT_EQ(sent[0].Param(13), QString::number(page->Combo(C::IDC_NEW_METER_MODEL)->GetItemData(0)));
    EXPECT_EQ(sent[0].Param(15), QStringLiteral("'尽快'"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  工单创建成功!"));
}
