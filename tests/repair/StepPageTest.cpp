// The work-order step-page base through two step pages this suite defines on it: an audit-like
// page (two actions, the message form) in the audit page's slot and a dispatch-like page (a
// staff list, own values, the dispatch form) in the dispatch page's slot, against the stand-in
// server: the dictionary chain, the step list and its ">" mark, the detail pane by column
// title, the cost list, the keyboard selection, the actions and both result forms.
#include "RepairFixture.h"

#include "Dc.h"
#include "SkinDialog.h"
#include "WX_StepPage.h"

#include <QApplication>

using namespace repair_test;

namespace {

constexpr DlgItemTemplate kItems[] = {
    {1000, CtlKind::Static, "日常维护->测试", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    {1012, CtlKind::ComboBox, "", ItemStyle::kDropList, 92, 48, 100, 150},
    {1003, CtlKind::Button, "查询", ItemStyle::kButton, 200, 47, 40, 14},
    {1061, CtlKind::Edit, "", ItemStyle::kEdit, 250, 48, 120, 12},
    {1005, CtlKind::Button, "通过", ItemStyle::kButton, 376, 47, 40, 14},
    {1004, CtlKind::Button, "发还", ItemStyle::kButton, 420, 47, 40, 14},
    {1025, CtlKind::ComboBox, "", ItemStyle::kDropList, 92, 64, 100, 150},
    {1062, CtlKind::Edit, "", ItemStyle::kEdit, 200, 64, 60, 12},
    {1010, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 47, 82, 437, 120},
    {1014, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 47, 206, 437, 60},
    {1001, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 97, 272, 150, 12},
    {1002, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 97, 289, 150, 12},
    {1015, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 97, 306, 150, 12},
    {1023, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 97, 323, 150, 12},
    {1057, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 97, 340, 150, 12},
    {1013, CtlKind::ComboBox, "", ItemStyle::kDropList | WS_DISABLED, 316, 272, 168, 150},
    {1024, CtlKind::ComboBox, "", ItemStyle::kDropList | WS_DISABLED, 316, 289, 168, 150},
};
const DialogTemplate kTemplate{222, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "", PackedItems<kItems>};

const std::vector<WX_StepPage::Detail> kDetails = {
    {"用户名称", 1001}, {"用户全称", 1002}, {"地址", 1015},       {"联系手机", 1023},
    {"新水表类型", 1013}, {"新水表型号", 1024}, {"原因", 1057},
};

constexpr int kAuditId = 11374;
constexpr int kDispatchId = 11404;
constexpr uint32_t kAuditList = 11384;
constexpr uint32_t kDispatchList = 11414;

WX_StepPage::Setup AuditSetup() {
    WX_StepPage::Setup s;
    s.listCode = kAuditList;
    s.details = kDetails;
    s.inputs = {1061, 1062};
    s.actions = {{1005, 11394, {}, 1061, 1}, {1004, 11395, {}, 1061, 2}};
    s.result = WX_StepPage::ResultForm::Message;
    return s;
}

WX_StepPage::Setup DispatchSetup() {
    WX_StepPage::Setup s;
    s.listCode = kDispatchList;
    s.staff = {{WX_OrderPage::MSG_WORKER_LIST, 1025}};
    s.details = kDetails;
    s.inputs = {1061, 1062};
    s.clearedInputs = {1061};
    s.actions = {{1004, 11424, {WX_StepPage::ComboData(1025), WX_StepPage::Number(1062), WX_StepPage::Quoted(1062)}, 1061, 1}};
    s.result = WX_StepPage::ResultForm::Dispatch;
    return s;
}

// A step page of this suite: it counts its background erasures, the order-type changes it is
// told of and the runs of its field-state rule.
class TestStepPage : public WX_StepPage {
public:
    explicit TestStepPage(const Setup& setup) : WX_StepPage(kTemplate, setup) {}
    int erases = 0;
    int typeChanges = 0;
    int fieldStateRuns = 0;

protected:
    BOOL OnEraseBkgnd(Dc& dc) override {
        ++erases;
        return WX_StepPage::OnEraseBkgnd(dc);
    }
    BOOL OnCommand(int id, int code) override {
        if (id == IDC_ORDER_TYPE && code == int(CBN_SELCHANGE)) ++typeChanges;
        return WX_StepPage::OnCommand(id, code);
    }
    void UpdateFieldStates() override { ++fieldStateRuns; }
};

const ModuleTable& TestTable() {
    static const ModuleTable table = [] {
        ModuleTable t = CWnd_WX::Table();
        t.pages[5] = ModuleTable::Page::Of<TestStepPage>(6, {kAuditId}, AuditSetup());
        t.pages[6] = ModuleTable::Page::Of<TestStepPage>(7, {kDispatchId}, DispatchSetup());
        return t;
    }();
    return table;
}

const QStringList kListTitles = {"id", "户号", "用户名称", "用户全称", "地址", "联系手机", "新水表类型", "新水表型号", "原因"};

ResultSetBuilder StepList(const QStringList& titles = kListTitles) {
    ResultSetBuilder t(titles);
    const QList<QStringList> rows = {
        {"701", "1001", "张三", "张三全称", "解放路12号", "13800000001", "2", "3", "坏"},
        {"702", "1002", "张丽", "张丽全称", "解放路14号", "13800000002", "1", "99", "堆"},
        {"703", "1003", "李建国", "李建国全称", "人民路88号", "13900000003", "3abc", "1", "埋"},
    };
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& title : titles) cells << row[kListTitles.indexOf(title)];
        t.AddRow(cells);
    }
    return t;
}

class StepPageTest : public RepairTest {
protected:
    StepPageTest() : RepairTest(TestTable()) {}

    void SetUp() override {
        RepairTest::SetUp();
        for (uint32_t code : {kAuditList, kDispatchList}) {
            client.Server().SetHandler(code, [this](const ParsedRequest&) { return DevReply::Of(stepList); });
        }
        // The cost items of one order: one row named after the order id.
        client.Server().SetHandler(WX_StepPage::MSG_ORDER_COSTS, [](const ParsedRequest& r) {
            ResultSetBuilder t(QStringList{"id", "费用名称", "金额"});
            t.AddRow({"9" + r.Param(1).trimmed(), "水表费用", "120.00"});
            return DevReply::Of(t);
        });
        client.Server().SetHandler(WX_OrderPage::MSG_WORKER_LIST, [](const ParsedRequest&) {
            ResultSetBuilder t(QStringList{"id", "姓名"});
            t.AddRow({"3", "李师傅"}).AddRow({"5", "王师傅"});
            return DevReply::Of(t);
        });
        for (uint32_t code : {11394u, 11395u, 11424u}) {
            client.Server().SetHandler(code, [this](const ParsedRequest&) { return DevReply::Of(outcome); });
        }
    }

    TestStepPage* Show(int id = kAuditId) {
        page = ShowPage<TestStepPage>(id);
        return page;
    }
    void Query() {
        Click(*page, WX_StepPage::IDC_QUERY);
        WaitIdle();
    }
    void ChooseRow(int row) {
        ClickRow(page->StepList(), row);
        WaitIdle();
    }
    // The rows whose column 0 shows ">".
    std::vector<int> Marked() {
        std::vector<int> rows;
        for (int r = 0; r < page->StepList().GetItemCount(); ++r) {
            if (page->StepList().GetItemText(r, 0) == ">") rows.push_back(r);
        }
        return rows;
    }
    // The pane's edits as the user reads them.
    QStringList Pane() {
        QStringList texts;
        for (int id : {1001, 1002, 1015, 1023, 1057}) texts << Shown(*page, id);
        return texts;
    }
    static QStringList EmptyPane() { return QStringList(5, QString()); }

    ResultSetBuilder stepList = StepList();
    ResultSetBuilder outcome = ResultSetBuilder::Outcome(0, "提示", "  操作成功!");
    TestStepPage* page = nullptr;
};

}  // namespace

// --- the chain ----------------------------------------------------------------------------------

TEST_F(StepPageTest, EveryShowRunsTheChainInOrderAndFillsTheCombosOnce) {
    ASSERT_NE(OpenModule(), nullptr);
    int mark = Mark();
    ASSERT_NE(Show(), nullptr);
    const HWND h = page->GetSafeHwnd();
    const QList<ParsedRequest> sent = RequestsSince(mark);
    const uint32_t chain[] = {11234, 10024, 10034};
    ASSERT_EQ(sent.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sent[i].block, RequestBlock::Simple(1, h, chain[i], kEmployee).Bytes()) << i;
    // The sample dictionaries, the first item of each chosen.
    EXPECT_EQ(Items(page->OrderTypeCombo()), (QStringList{"换表", "换表换口径", "移表改址", "用户更名", "表井维修"}));
    EXPECT_EQ(page->OrderTypeId(), 1000);
    EXPECT_EQ(Items(*page->Combo(1013)), (QStringList{"机械水表", "远传水表", "IC卡水表"}));
    EXPECT_EQ(page->Combo(1024)->GetCount(), 5);
    EXPECT_EQ(page->Combo(1024)->GetCurSel(), 0);
    // Until 查询 the step list shows its two placeholder columns and no rows; the headers are
    // the skinned ones.
    SkinListCtrl& list = page->StepList();
    ASSERT_EQ(list.GetColumnCount(), 2);
    EXPECT_EQ(list.GetColumnWidth(0), 20);
    EXPECT_EQ(list.GetColumnWidth(1), 100);
    EXPECT_EQ(list.Header().FindColumnByCaption(" "), 0);
    EXPECT_EQ(list.Header().FindColumnByCaption(Gbk("内容")), 1);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(list.Header().IsReady());
    EXPECT_TRUE(page->CostList().Header().IsCreated());
    EXPECT_EQ(page->fieldStateRuns, 1);

    // The user lists the orders, picks one and other dictionary items.
    Query();
    ChooseRow(1);
    Choose(page->OrderTypeCombo(), 3);
    page->Combo(1013)->SetCurSel(2);
    ASSERT_EQ(Marked(), std::vector<int>{1});
    ASSERT_EQ(page->CostList().GetItemCount(), 1);

    // A second show asks again but refills and reselects nothing; it empties the pane and the
    // cost list and keeps the rows and their ">".
    mark = Mark();
    Navigate(kAuditId);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{11234, 10024, 10034}));
    EXPECT_EQ(Items(page->OrderTypeCombo()).size(), 5);
    EXPECT_EQ(page->OrderTypeCombo().GetCurSel(), 3);
    EXPECT_EQ(page->Combo(1013)->GetCurSel(), 2);
    EXPECT_EQ(page->Combo(1024)->GetCount(), 5);
    EXPECT_EQ(Pane(), EmptyPane());
    EXPECT_EQ(page->CostList().GetItemCount(), 0);
    EXPECT_EQ(page->StepList().GetItemCount(), 3);
    EXPECT_EQ(Marked(), std::vector<int>{1});
    EXPECT_FALSE(page->ShownOrder().has_value());
    EXPECT_EQ(page->fieldStateRuns, 3);  // the first chain, the list reply, the second chain
}

TEST_F(StepPageTest, AStaffStepFollowsTheMeterModelsAndEndsTheChain) {
    ASSERT_NE(OpenModule(), nullptr);
    const int mark = Mark();
    ASSERT_NE(Show(kDispatchId), nullptr);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{11234, 10024, 10034, 11464}));
    EXPECT_EQ(RequestsSince(mark, 11464)[0].block, RequestBlock::Simple(1, page->GetSafeHwnd(), 11464, kEmployee).Bytes());
    EXPECT_EQ(Items(*page->Combo(1025)), (QStringList{"李师傅", "王师傅"}));
    EXPECT_EQ(page->SelectedData(1025), 3);
    EXPECT_EQ(page->fieldStateRuns, 1);
}

TEST_F(StepPageTest, QueryCarriesTheOrderTypeAfterABlankAndMinusOneWithNone) {
    // The first show's order types come back empty: the combo stays empty.
    client.Server().SetHandler(11234, [](const ParsedRequest&) { return DevReply::Of(ResultSetBuilder(QStringList{"id", "名称"})); });
    ASSERT_NE(Show(), nullptr);
    EXPECT_EQ(page->OrderTypeCombo().GetCount(), 0);
    int mark = Mark();
    Query();
    QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].block, RequestBlock(1, page->GetSafeHwnd(), kAuditList).AddParam(" -1").Bytes());
    EXPECT_EQ(page->StepList().GetItemCount(), 3);
    EXPECT_TRUE(Marked().empty());

    // The next show fills the still empty combo.
    client.Server().ClearHandler(11234);
    Navigate(kAuditId);
    Choose(page->OrderTypeCombo(), 2);
    mark = Mark();
    Query();
    sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].block, RequestBlock(1, page->GetSafeHwnd(), kAuditList).AddParam(" 1020").Bytes());
}

// --- the order in hand ----------------------------------------------------------------------------

TEST_F(StepPageTest, AClickMovesTheMarkShowsTheOrderAndAClickBelowTheRowsRemovesIt) {
    ASSERT_NE(Show(), nullptr);
    Query();
    int mark = Mark();
    ChooseRow(0);
    EXPECT_EQ(Marked(), std::vector<int>{0});
    EXPECT_EQ(Pane(), (QStringList{"张三", "张三全称", "解放路12号", "13800000001", "坏"}));
    EXPECT_EQ(page->ShownOrder(), std::optional<int>(701));
    QList<ParsedRequest> costs = RequestsSince(mark, WX_StepPage::MSG_ORDER_COSTS);
    ASSERT_EQ(costs.size(), 1);
    EXPECT_EQ(costs[0].block, RequestBlock(1, page->GetSafeHwnd(), 11344).AddParam(" 701").Bytes());
    EXPECT_EQ(Rows(page->CostList()), (QList<QStringList>{{"水表费用", "120.00"}}));

    ChooseRow(2);
    EXPECT_EQ(Marked(), std::vector<int>{2});
    EXPECT_EQ(Shown(*page, 1001), QStringLiteral("李建国"));
    EXPECT_EQ(page->ShownOrder(), std::optional<int>(703));
    EXPECT_TRUE(page->SelectedRowIsShownOrder());

    const int runs = page->fieldStateRuns;
    mark = Mark();
    ClickBelowRows(page->StepList());
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(Pane(), EmptyPane());
    EXPECT_EQ(page->CostList().GetItemCount(), 0);
    EXPECT_FALSE(page->ShownOrder().has_value());
    EXPECT_EQ(page->fieldStateRuns, runs + 1);
    EXPECT_TRUE(SentNothingSince(mark));
}

TEST_F(StepPageTest, AListLackingATitleLeavesThePaneYetListsTheCosts) {
    ASSERT_NE(Show(), nullptr);
    QStringList titles = kListTitles;
    titles.removeAll("联系手机");
    stepList = StepList(titles);
    Query();
    const int type = page->Combo(1013)->GetCurSel();
    const int mark = Mark();
    ChooseRow(0);
    // The mark moves; the titles before the missing one are not written and the combos after
    // it not chosen.
    EXPECT_EQ(Marked(), std::vector<int>{0});
    EXPECT_EQ(Pane(), EmptyPane());
    EXPECT_EQ(page->Combo(1013)->GetCurSel(), type);
    EXPECT_FALSE(page->ShownOrder().has_value());
    EXPECT_FALSE(page->SelectedRowIsShownOrder());
    // The costs are still asked for and shown.
    EXPECT_EQ(RequestsSince(mark, WX_StepPage::MSG_ORDER_COSTS).size(), 1);
    EXPECT_EQ(Rows(page->CostList()), (QList<QStringList>{{"水表费用", "120.00"}}));
}

TEST_F(StepPageTest, TheNewMeterCombosChooseByIdAndKeepTheirChoiceWithoutAMatch) {
    ASSERT_NE(Show(), nullptr);
    Query();
    const struct {
        int row;
        QString type;   // 新水表类型 2, 1, "3abc"
        QString model;  // 新水表型号 3, 99 (none), 1
    } cases[] = {
        {0, "远传水表", "DN25"},
        {1, "机械水表", "DN25"},  // 99 matches no model: the choice stays
        {2, "IC卡水表", "DN15"},
    };
    for (const auto& c : cases) {
        ChooseRow(c.row);
        EXPECT_EQ(Selected(*page->Combo(1013)), c.type) << c.row;
        EXPECT_EQ(Selected(*page->Combo(1024)), c.model) << c.row;
    }
}

TEST_F(StepPageTest, AnEmptyModelComboChoosesNothing) {
    client.Server().SetHandler(10034, [](const ParsedRequest&) { return DevReply::Of(ResultSetBuilder(QStringList{"id", "名称"})); });
    ASSERT_NE(Show(), nullptr);
    Query();
    ChooseRow(0);
    EXPECT_EQ(page->Combo(1024)->GetCount(), 0);
    EXPECT_EQ(page->Combo(1024)->GetCurSel(), -1);
    EXPECT_EQ(Selected(*page->Combo(1013)), QStringLiteral("远传水表"));
    EXPECT_EQ(page->ShownOrder(), std::optional<int>(701));
}

TEST_F(StepPageTest, TypedInputIsLostWhenARowIsChosenOrThePaneCleared) {
    ASSERT_NE(Show(), nullptr);
    Query();
    Type(*page, 1061, QStringLiteral("已核对"));
    Type(*page, 1062, "12");
    ChooseRow(0);
    // The controls were written from the stored values, which never read the typing.
    EXPECT_EQ(Shown(*page, 1061), QString());
    EXPECT_EQ(Shown(*page, 1062), QString());
    EXPECT_EQ(Shown(*page, 1001), QStringLiteral("张三"));

    // Typed again, it is lost again at the next choice, and at a showing (which clears the
    // pane and writes every stored value).
    Type(*page, 1061, QStringLiteral("再核"));
    ChooseRow(1);
    EXPECT_EQ(Shown(*page, 1061), QString());
    Type(*page, 1061, QStringLiteral("三核"));
    Navigate(kAuditId);
    EXPECT_EQ(Pane(), EmptyPane());
    EXPECT_EQ(Shown(*page, 1061), QString());
}

// --- the keyboard ---------------------------------------------------------------------------------

TEST_F(StepPageTest, AKeyboardSelectionChoosesTheOrderARefillDoesNotAndAClickCountsOnce) {
    ASSERT_NE(Show(), nullptr);
    Query();
    ChooseRow(0);
    SkinListCtrl& list = page->StepList();

    // Arrow keys, End and Home choose the row as a click does: mark, pane, one cost request.
    const struct {
        Qt::Key key;
        int row;
        const char* name;
    } keys[] = {{Qt::Key_Down, 1, "张丽"}, {Qt::Key_End, 2, "李建国"}, {Qt::Key_Home, 0, "张三"}, {Qt::Key_PageDown, 2, "李建国"}};
    for (const auto& k : keys) {
        const int mark = Mark();
        PressKey(list, k.key);
        WaitIdle();
        EXPECT_EQ(Marked(), std::vector<int>{k.row}) << k.key;
        EXPECT_EQ(Shown(*page, 1001), QString::fromUtf8(k.name)) << k.key;
        const QList<ParsedRequest> costs = RequestsSince(mark, WX_StepPage::MSG_ORDER_COSTS);
        ASSERT_EQ(costs.size(), 1) << k.key;
        EXPECT_EQ(costs[0].Param(1), " " + QString::number(701 + k.row)) << k.key;
        EXPECT_TRUE(page->SelectedRowIsShownOrder()) << k.key;
    }
    // The action acts on the row the pane shows.
    MessageBoxHook boxes;
    int mark = Mark();
    Click(*page, 1005);
    WaitIdle();
    QList<ParsedRequest> action = RequestsSince(mark, 11394);
    ASSERT_EQ(action.size(), 1);
    EXPECT_EQ(action[0].Param(1), QStringLiteral("703"));

    // The action's re-listing kept row 2 highlighted: no ">", an empty pane, no cost request.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(Pane(), EmptyPane());
    EXPECT_TRUE(RequestsSince(mark, WX_StepPage::MSG_ORDER_COSTS).isEmpty());
    // So does 查询.
    mark = Mark();
    Query();
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{kAuditList});
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_TRUE(Marked().empty());

    // A key now chooses the row it selects, going on from the highlighted row.
    mark = Mark();
    PressKey(list, Qt::Key_Up);
    WaitIdle();
    const int up = page->SelectedStepRow();
    ASSERT_EQ(up, 1);
    EXPECT_EQ(Marked(), std::vector<int>{up});
    QList<ParsedRequest> costs = RequestsSince(mark, WX_StepPage::MSG_ORDER_COSTS);
    ASSERT_EQ(costs.size(), 1);
    EXPECT_EQ(costs[0].Param(1), " " + QString::number(701 + up));

    // A click that moves the selection is one choice; a click on the chosen row asks again.
    const int clicked = (up + 1) % 3;
    mark = Mark();
    ChooseRow(clicked);
    EXPECT_EQ(Marked(), std::vector<int>{clicked});
    EXPECT_EQ(RequestsSince(mark, WX_StepPage::MSG_ORDER_COSTS).size(), 1);
    mark = Mark();
    ChooseRow(clicked);
    EXPECT_EQ(RequestsSince(mark, WX_StepPage::MSG_ORDER_COSTS).size(), 1);
    // A right click selects its row without a click: it chooses that row too.
    const int right = (up + 2) % 3;
    mark = Mark();
    ClickRow(list, right, {}, Qt::RightButton);
    WaitIdle();
    EXPECT_EQ(Marked(), std::vector<int>{right});
    EXPECT_EQ(RequestsSince(mark, WX_StepPage::MSG_ORDER_COSTS).size(), 1);

    // A shorter list moves the current index to row 0 without a ">" and selects nothing: the
    // key that selects row 0 chooses it although the index already names it.
    ChooseRow(2);
    stepList = ResultSetBuilder(kListTitles);
    for (int r = 0; r < 2; ++r) {
        QStringList cells;
        for (int c = 0; c < kListTitles.size(); ++c) cells << StepList().Cell(r, c);
        stepList.AddRow(cells);
    }
    Query();
    ASSERT_EQ(page->SelectedStepRow(), -1);
    ASSERT_EQ(page->CurrentRow(), 0);
    mark = Mark();
    PressKey(list, Qt::Key_Home);
    WaitIdle();
    EXPECT_EQ(Marked(), std::vector<int>{0});
    EXPECT_EQ(Shown(*page, 1001), QStringLiteral("张三"));
    costs = RequestsSince(mark, WX_StepPage::MSG_ORDER_COSTS);
    ASSERT_EQ(costs.size(), 1);
    EXPECT_EQ(costs[0].Param(1), QStringLiteral(" 701"));
}

// --- actions ----------------------------------------------------------------------------------------

TEST_F(StepPageTest, ActionsWithoutASelectedRowSendNothingAndShowNothing) {
    ASSERT_NE(Show(), nullptr);
    MessageBoxHook boxes;
    int mark = Mark();
    Click(*page, 1005);
    Click(*page, 1004);
    EXPECT_TRUE(SentNothingSince(mark));
    // Listed, but nothing selected yet.
    Query();
    ASSERT_EQ(page->SelectedStepRow(), -1);
    mark = Mark();
    Click(*page, 1005);
    EXPECT_TRUE(SentNothingSince(mark));
    EXPECT_EQ(page->SendAction(page->StepSetup().actions[1]), FALSE);
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(StepPageTest, ActionParametersAreFormattedOneByOneWithTheNoteCutAt48Bytes) {
    ASSERT_NE(Show(), nullptr);
    Query();
    Choose(page->OrderTypeCombo(), 1);
    // 47 bytes with a quote, then a two-byte character across byte 48: the cut keeps 47 bytes
    // and the quote is doubled after it.
    const QByteArray note = "'a''" + QByteArray(45, 'b') + "'";
    MessageBoxHook boxes;
    const struct {
        int button;
        uint32_t code;
        int mode;
    } actions[] = {{1005, 11394, 1}, {1004, 11395, 2}};
    for (const auto& a : actions) {
        ChooseRow(1);
        Type(*page, 1061, "a'" + QString(45, 'b') + QStringLiteral("中文"));
        const int mark = Mark();
        Click(*page, a.button);
        WaitIdle();
        const QList<ParsedRequest> sent = RequestsSince(mark, a.code);
        ASSERT_EQ(sent.size(), 1) << a.code;
        RequestBlock expected(1, page->GetSafeHwnd(), a.code);
        expected.AddParam("702").AddParam("1010").AddParam("10001").AddParam(note).AddParam(QByteArray::number(a.mode));
        EXPECT_EQ(sent[0].block, expected.Bytes()) << a.code;
    }
    EXPECT_EQ(boxes.Count(), 2);
}

TEST_F(StepPageTest, OwnValuesSitBetweenTheEmployeeAndTheNote) {
    ASSERT_NE(Show(kDispatchId), nullptr);
    Query();
    ChooseRow(2);
    Choose(*page->Combo(1025), 1);
    Type(*page, 1062, " -12x'");
    Type(*page, 1061, QStringLiteral("尽快"));
    const int mark = Mark();
    Click(*page, 1004);
    WaitIdle();
    const QList<ParsedRequest> sent = RequestsSince(mark, 11424);
    ASSERT_EQ(sent.size(), 1);
    RequestBlock expected(1, page->GetSafeHwnd(), 11424);
    expected.AddParam("703").AddParam("1000").AddParam("10001").AddParam("5").AddParam("-12").AddParam("' -12x'''");
    expected.AddParam("'" + Gbk("尽快") + "'").AddParam("1");
    EXPECT_EQ(sent[0].block, expected.Bytes());
}

TEST_F(StepPageTest, TheMessageFormShowsEveryResultRowAndListsAgain) {
    ASSERT_NE(Show(), nullptr);
    Query();
    ResultSetBuilder shortRow(QStringList{"结果"});
    shortRow.AddRow({"-1"});
    const struct {
        ResultSetBuilder reply;
        bool shown;
        QString title;
        QString text;
    } cases[] = {
        {ResultSetBuilder::Outcome(0, "提示", "  审核通过!"), true, "提示", "  审核通过!"},
        {ResultSetBuilder::Outcome(-1, "提示", "  该工单不能审核!"), true, "提示", "  该工单不能审核!"},
        {ResultSetBuilder(QStringList{"结果", "标题", "内容"}), false, "", ""},
        {shortRow, true, "", ""},
    };
    for (const auto& c : cases) {
        ChooseRow(0);
        outcome = c.reply;
        MessageBoxHook boxes;
        const int mark = Mark();
        Click(*page, 1005);
        WaitIdle();
        ASSERT_EQ(boxes.Count(), c.shown ? 1 : 0) << c.text.toStdString();
        if (c.shown) {
            EXPECT_EQ(boxes.Last().Caption(), c.title);
            EXPECT_EQ(boxes.Last().Text(), c.text);
        }
        // Listed again after a row, not after a reply without one.
        EXPECT_EQ(RequestsSince(mark, kAuditList).size(), c.shown ? 1 : 0) << c.text.toStdString();
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(StepPageTest, TheDispatchFormOpensOnlyAWebAddressAndShowsRefusals) {
    ASSERT_NE(Show(kDispatchId), nullptr);
    Query();
    ResultSetBuilder shortRow(QStringList{"结果"});
    shortRow.AddRow({"0"});
    const QString web = "http://127.0.0.1:8080/wx/order.aspx?id=701";
    const struct {
        ResultSetBuilder reply;
        QString opened;   // the address opened, if any
        QString message;  // the text shown, if any
    } cases[] = {
        {ResultSetBuilder::Outcome(0, "派工", web), web, ""},
        {ResultSetBuilder::Outcome(-1, "提示", "  该工单已派工!"), "", "  该工单已派工!"},
        {ResultSetBuilder::Outcome(2, "派工", "C:\\Windows\\notepad.exe"), "", "  此地址不是网页地址,未打开:C:\\Windows\\notepad.exe"},
        {ResultSetBuilder::Outcome(0, "派工", "file:///etc/passwd"), "", "  此地址不是网页地址,未打开:file:///etc/passwd"},
        {shortRow, "", "  此地址不是网页地址,未打开:"},
    };
    for (const auto& c : cases) {
        ChooseRow(0);
        outcome = c.reply;
        opened.clear();
        MessageBoxHook boxes;
        const int mark = Mark();
        Click(*page, 1004);
        WaitIdle();
        EXPECT_EQ(opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened}) << c.message.toStdString();
        ASSERT_EQ(boxes.Count(), c.message.isEmpty() ? 0 : 1) << c.opened.toStdString();
        if (!c.message.isEmpty()) EXPECT_EQ(boxes.Last().Text(), c.message);
        EXPECT_EQ(RequestsSince(mark, kDispatchList).size(), 1);
    }
}

TEST_F(StepPageTest, AfterAnAcceptedActionTheSamePositionIsHighlightedWithoutAMark) {
    ASSERT_NE(Show(kDispatchId), nullptr);
    Query();
    ChooseRow(1);
    Type(*page, 1061, QStringLiteral("备注"));
    MessageBoxHook boxes;
    outcome = ResultSetBuilder::Outcome(1, "提示", "  派工成功!");
    Click(*page, 1004);
    WaitIdle();
    EXPECT_EQ(page->SelectedStepRow(), 1);
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(Pane(), EmptyPane());
    // A dispatch that succeeds saved the note: the pane's clearing takes it.
    EXPECT_EQ(Shown(*page, 1061), QString());
    EXPECT_FALSE(page->SelectedRowIsShownOrder());
    // The highlighted row is no choice: pressed again, the action sends nothing and asks for an
    // order; chosen, the order goes.
    int mark = Mark();
    Click(*page, 1004);
    WaitIdle();
    EXPECT_TRUE(SentNothingSince(mark));
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(WX_StepPage::kChooseOrderFirst));
    EXPECT_EQ(page->SelectedStepRow(), 1);
    ChooseRow(1);
    mark = Mark();
    Click(*page, 1004);
    WaitIdle();
    const QList<ParsedRequest> sent = RequestsSince(mark, 11424);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Param(1), QStringLiteral("702"));
    EXPECT_EQ(sent[0].Param(7), QStringLiteral("''"));
}

// The audit-like page keeps its note over a listing and a choice of an order, as the clerk may
// type it first; once an accepted action took it for its order, none of it stays for the next.
TEST_F(StepPageTest, TheNoteAnAcceptedActionTookGoesWithItsOrderAndARefusedOneStays) {
    ASSERT_NE(Show(), nullptr);
    Query();
    ChooseRow(0);
    Type(*page, 1061, QStringLiteral("同意"));
    Query();
    EXPECT_EQ(Shown(*page, 1061), QStringLiteral("同意"));
    ChooseRow(1);
    EXPECT_EQ(Shown(*page, 1061), QStringLiteral("同意"));
    MessageBoxHook boxes;
    const struct {
        int flag;
        QString note;  // the note after the action's listing
    } cases[] = {{-1, QStringLiteral("同意")}, {0, QString()}};
    for (const auto& c : cases) {
        outcome = ResultSetBuilder::Outcome(c.flag, "提示", "  已办理!");
        const int mark = Mark();
        Click(*page, 1005);
        WaitIdle();
        const QList<ParsedRequest> sent = RequestsSince(mark, 11394);
        ASSERT_EQ(sent.size(), 1) << c.flag;
        EXPECT_EQ(sent[0].Param(4), "'" + QStringLiteral("同意") + "'") << c.flag;
        EXPECT_EQ(RequestsSince(mark, kAuditList).size(), 1) << c.flag;
        EXPECT_EQ(Shown(*page, 1061), c.note) << c.flag;
    }
    // 查询 after it empties nothing more: the next note typed stays over it.
    Type(*page, 1061, QStringLiteral("再审"));
    Query();
    EXPECT_EQ(Shown(*page, 1061), QStringLiteral("再审"));
}

// A refused action leaves the form as it was: the order in hand stays chosen and shown, found by
// its id in the list the refusal lists again, with its cost items and the note typed, and a retry
// sends them. An order the listing no longer holds is a load of nobody: the pane and the note go.
TEST_F(StepPageTest, ARefusedActionLeavesTheOrderInHandShownWithTheTyping) {
    const struct {
        const char* name;
        QList<int> listedAfter;  // the rows of StepList() the listing after the refusal holds
        int shownAt;             // where order 702 is then, -1 gone
    } cases[] = {
        {"still listed", {0, 1, 2}, 1},
        {"moved up", {1, 2}, 0},
        {"gone", {0, 2}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stepList = StepList();
        ASSERT_NE(Show(kDispatchId), nullptr);
        Query();
        ChooseRow(1);
        const QStringList pane = Pane();
        ASSERT_NE(pane, EmptyPane());
        Type(*page, 1061, QStringLiteral("备注"));
        Choose(*page->Combo(1025), 1);
        ResultSetBuilder after(kListTitles);
        for (int row : c.listedAfter) after.AddRowGbk(StepList().Rows()[row]);
        stepList = after;
        outcome = ResultSetBuilder::Outcome(-1, "提示", "  派工失败!");
        MessageBoxHook boxes;
        int mark = Mark();
        Click(*page, 1004);
        WaitIdle();
        EXPECT_EQ(boxes.Count(), 1);
        if (c.shownAt < 0) {
            EXPECT_TRUE(Marked().empty());
            EXPECT_EQ(Pane(), EmptyPane());
            EXPECT_EQ(Shown(*page, 1061), QString());
            EXPECT_FALSE(page->ShownOrder().has_value());
            EXPECT_EQ(page->CostList().GetItemCount(), 0);
            EXPECT_TRUE(RequestsSince(mark, WX_StepPage::MSG_ORDER_COSTS).isEmpty());
            continue;
        }
        EXPECT_EQ(page->SelectedStepRow(), c.shownAt);
        EXPECT_EQ(Marked(), std::vector<int>{c.shownAt});
        EXPECT_EQ(Pane(), pane);
        EXPECT_EQ(Shown(*page, 1061), QStringLiteral("备注"));
        EXPECT_EQ(page->SelectedData(1025), 5);
        EXPECT_EQ(page->ShownOrder(), 702);
        EXPECT_TRUE(page->SelectedRowIsShownOrder());
        const QList<ParsedRequest> costs = RequestsSince(mark, WX_StepPage::MSG_ORDER_COSTS);
        ASSERT_EQ(costs.size(), 1);
        EXPECT_EQ(costs[0].Param(1), QStringLiteral(" 702"));
        ASSERT_EQ(page->CostList().GetItemCount(), 1);
        EXPECT_EQ(int(LPARAM(page->CostList().GetItemData(0))), 9702);
        // The retry sends the same order, staff and note.
        mark = Mark();
        Click(*page, 1004);
        WaitIdle();
        const QList<ParsedRequest> sent = RequestsSince(mark, 11424);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].Param(1), QStringLiteral("702"));
        EXPECT_EQ(sent[0].Param(4), QStringLiteral("5"));
        EXPECT_EQ(sent[0].Param(7), QStringLiteral("'备注'"));
        EXPECT_EQ(Shown(*page, 1061), QStringLiteral("备注"));
        // A click on the order is a load of it: the note typed for it goes.
        ChooseRow(c.shownAt);
        EXPECT_EQ(Pane(), pane);
        EXPECT_EQ(Shown(*page, 1061), QString());
    }
}

// --- painting and layout ---------------------------------------------------------------------

TEST_F(StepPageTest, RepaintingNeitherLoopsNorChangesTheOrderType) {
    ASSERT_NE(Show(), nullptr);
    Choose(page->OrderTypeCombo(), 2);
    const int changes = page->typeChanges;
    ASSERT_EQ(changes, 1);
    const QImage shot = page->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    page->Invalidate(TRUE);
    QApplication::processEvents();
    const int erases = page->erases;
    EXPECT_GE(erases, 1);
    // Nothing asks for another erasure: the repaint of the combos stays in the combos.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    EXPECT_EQ(page->erases, erases);
    EXPECT_EQ(page->typeChanges, changes);
    EXPECT_EQ(page->OrderTypeCombo().GetCurSel(), 2);
    // The edits are outlined in 0xAAAAAA one pixel outside.
    const Rect edit = SkinDialog::ChildRect(*page, 1061);
    EXPECT_EQ(shot.pixel(edit.left - 1, (edit.top + edit.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu);
    EXPECT_EQ(shot.pixel((edit.left + edit.right) / 2, edit.top - 1) & 0xFFFFFF, 0xAAAAAAu);
}

TEST_F(StepPageTest, BothListsStretchToTheSameMarginOnTheRight) {
    ASSERT_NE(Show(), nullptr);
    for (int width : {700, 1200}) {
        PageSizeAt(width);
        const Rect page_ = page->GetClientRect();
        for (int id : {WX_StepPage::IDC_STEP_LIST, WX_StepPage::IDC_COST_LIST}) {
            const Rect r = SkinDialog::ChildRect(*page, id);
            EXPECT_EQ(page_.Width() - r.right, r.left) << width << " " << id;
            EXPECT_EQ(r.Height(), id == WX_StepPage::IDC_STEP_LIST ? 180 : 90) << width;
        }
    }
}
