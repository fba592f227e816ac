// The step list: its colours, the hidden columns, the hand-over of states and module ids to the
// flow chart (by the columns' titles), and the way from a step row or a chart node to a step
// dialog.
#include "ConnectionFixture.h"

using namespace connection_test;

namespace {

class StepListTest : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        ASSERT_NE(Open(), nullptr);
    }
    GridListCtrl& Grid() { return Step().Grid(); }
    // The node of a step type.
    const YKBZ_FlowNode* NodeOf(int type) {
        for (int i = 0; i < Flow().NodeCount(); ++i) {
            if (Flow().Node(i).type == type) return &Flow().Node(i);
        }
        return nullptr;
    }
    int IndexOf(int type) {
        for (int i = 0; i < Flow().NodeCount(); ++i) {
            if (Flow().Node(i).type == type) return i;
        }
        return -1;
    }
    void DoubleClickRow(int row) {
        const QRect r = RowRect(Grid(), row);
        QTest::mouseDClick(Viewport(Grid()), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
        ASSERT_TRUE(WaitIdle());
    }
    void DoubleClickNode(int type) {
        const int i = IndexOf(type);
        ASSERT_GE(i, 0);
        const Rect r = Flow().ShiftedRect(i);
        testutil::SendMouse(Flow().GetWidget(), QEvent::MouseButtonDblClick, QPoint(r.left + 3, r.top + 3), Qt::LeftButton,
                            Qt::LeftButton);
        ASSERT_TRUE(WaitIdle());
    }
    // Makes every node show that it was not touched: state 7, module id 7.
    void MarkNodes() {
        for (int i = 0; i < Flow().NodeCount(); ++i) Flow().SetStepState(Flow().Node(i).type, 7, 7);
    }
};

constexpr QRgb kPlain = Rgb(YKBZ_Step::kTextBackground);
constexpr QRgb kLight = Rgb(YKBZ_Step::kAppliedBackground);
constexpr QRgb kMedium = Rgb(YKBZ_Step::kCurrentBackground);

}  // namespace

TEST_F(StepListTest, AppliedStepsAreLightGreenAndOnlyTheFirstCurrentStepMediumGreen) {
    const struct {
        QString name;
        QList<std::pair<int, int>> appliedAndFlag;  // per row
        QList<QRgb> colours;
    } cases[] = {
        {"applied, current, neither", {{1, 0}, {1, 1}, {0, 0}}, {kLight, kMedium, kPlain}},
        {"two current rows", {{1, 1}, {1, 1}, {0, 1}}, {kMedium, kLight, kPlain}},
        {"current but not applied", {{0, 0}, {0, 1}, {1, 0}}, {kPlain, kMedium, kLight}},
        {"values other than 1", {{2, 2}, {-1, 0}, {1, 11}}, {kPlain, kPlain, kLight}},
    };
    for (const auto& c : cases) {
        QList<QStringList> rows;
        int type = 50;
        for (const auto& [applied, flag] : c.appliedAndFlag) {
            rows << StepRow(rows.size() + 1, 2024001, "环节", applied, flag, type, 100 + type);
            type += 10;
        }
        LoadSteps(rows);
        ASSERT_EQ(Grid().GetItemCount(), rows.size()) << c.name.toStdString();
        for (int r = 0; r < rows.size(); ++r) EXPECT_EQ(RowColour(Grid(), r), c.colours[r]) << c.name.toStdString() << r;
    }
    // The four columns the client reads are hidden; the others show.
    for (int column : {7, 8, 9, 10}) EXPECT_EQ(Grid().GetColumnWidth(column), 0) << column;
    for (int column : {1, 2, 3}) EXPECT_GT(Grid().GetColumnWidth(column), 0) << column;
    EXPECT_EQ(Grid().GetColumnWidth(0), 20);
    // The columns cannot be edited in place.
    for (int column = 0; column < YKBZ_Step::kLockedColumns; ++column) EXPECT_EQ(Grid().m_locked[size_t(column)], 1);
}

TEST_F(StepListTest, EachStepHandsItsStateAndModuleIdToTheNodeOfItsType) {
    MarkNodes();
    LoadSteps({StepRow(1, 2024003, "业务申请", 1, 0, 50, 103), StepRow(2, 2024003, "业务查勘", 1, 0, 60, 202),
               StepRow(3, 2024003, "业务审核", 1, 1, 70, 301), StepRow(4, 2024003, "其他", 1, 1, 75, 999),
               StepRow(5, 2024003, "业务查勘", 1, 1, 60, 205)});
    // Every node is reset first; the later row of a type wins; a type no node has changes nothing.
    EXPECT_EQ(NodeOf(50)->state, 0);
    EXPECT_EQ(NodeOf(50)->moduleId, 103);
    EXPECT_EQ(NodeOf(60)->state, 1);
    EXPECT_EQ(NodeOf(60)->moduleId, 205);
    EXPECT_EQ(NodeOf(70)->state, 1);
    EXPECT_EQ(NodeOf(70)->moduleId, 301);
    for (int type : {80, 90, 100, 110, 120, 130}) {
        EXPECT_EQ(NodeOf(type)->state, -1) << type;
        EXPECT_EQ(NodeOf(type)->moduleId, -1) << type;
    }
}

TEST_F(StepListTest, WithoutTheFlagOrAppliedColumnThereAreNoColoursAndTheChartIsUntouched) {
    for (const QString& missing : {QStringLiteral("标志1"), QStringLiteral("应用1")}) {
        MarkNodes();
        QStringList titles = kStepTitles;
        titles[titles.indexOf(missing)] = "其他";
        LoadSteps({StepRow(1, 2024003, "业务申请", 1, 1, 50, 103), StepRow(2, 2024003, "业务查勘", 1, 0, 60, 202)}, titles);
        ASSERT_EQ(Grid().GetItemCount(), 2);
        EXPECT_EQ(RowColour(Grid(), 0), kPlain) << missing.toStdString();
        EXPECT_EQ(RowColour(Grid(), 1), kPlain) << missing.toStdString();
        EXPECT_EQ(NodeOf(50)->state, 7) << missing.toStdString();
        EXPECT_EQ(NodeOf(60)->moduleId, 7) << missing.toStdString();
        // The known columns that are there are hidden all the same.
        for (const char* title : {"标志1", "应用1", "类型1", "模块ID"}) {
            const int c = titles.indexOf(QString::fromUtf8(title));
            if (c >= 0) EXPECT_EQ(Grid().GetColumnWidth(c), 0) << title;
        }
    }
}

TEST_F(StepListTest, TheChartReadsTheColumnsByTheirTitlesWhereverTheServerPutsThem) {
    // 模块ID first, 类型1 and 标志1 swapped: the grid and the chart agree.
    const QStringList titles = {"id", "模块ID", "业务编号", "环节", "类型1", "标志1", "应用1", "开始时间", "办理人", "完成时间", "备注"};
    LoadSteps({{"1", "103", "2024003", "业务申请", "50", "0", "1", "", "", "", ""},
               {"2", "202", "2024003", "业务查勘", "60", "1", "1", "", "", "", ""}},
              titles);
    EXPECT_EQ(RowColour(Grid(), 0), kLight);
    EXPECT_EQ(RowColour(Grid(), 1), kMedium);
    EXPECT_EQ(NodeOf(50)->state, 0);
    EXPECT_EQ(NodeOf(50)->moduleId, 103);
    EXPECT_EQ(NodeOf(60)->state, 1);
    EXPECT_EQ(NodeOf(60)->moduleId, 202);

    // Without 类型1 or 模块ID every node keeps -1; the colours still show.
    for (const char* missing : {"类型1", "模块ID"}) {
        MarkNodes();
        QStringList without = kStepTitles;
        without[without.indexOf(QString::fromUtf8(missing))] = "其他";
        LoadSteps({StepRow(1, 2024003, "业务申请", 1, 1, 50, 103)}, without);
        EXPECT_EQ(RowColour(Grid(), 0), kMedium) << missing;
        for (int i = 0; i < Flow().NodeCount(); ++i) {
            EXPECT_EQ(Flow().Node(i).state, -1) << missing;
            EXPECT_EQ(Flow().Node(i).moduleId, -1) << missing;
        }
    }
}

TEST_F(StepListTest, ADoubleClickOpensTheRowsStepWithItsFlagAndModuleId) {
    Navigate(8524);
    const int from = Mark();
    ClickRow(List().List(), 0);  // 2024001: one step, the form, flag 1, module id 101
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Grid().GetItemCount(), 1);
    DoubleClickRow(0);
    YKBZ_ApplicationForm* form = Form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->IsWindowVisible());
    EXPECT_EQ(form->BusinessNumber(), 2024001);
    EXPECT_EQ(form->StepFlag(), 1);
    EXPECT_EQ(form->ModuleId(), 101);
    EXPECT_EQ(Step().CurrentRow(), 0);
    const QList<ParsedRequest> load = RequestsSince(from, YKBZ_ApplicationForm::MSG_LOAD_FORM);
    ASSERT_EQ(load.size(), 1);
    EXPECT_EQ(load[0].params, (QList<QByteArray>{"2024001", "101"}));
}

TEST_F(StepListTest, OnlyTheNineStepTypesOpenAndTheBusinessNumberComesFromRowZero) {
    // Row 1 names another business number: row 0's is taken.
    LoadSteps({StepRow(1, 2024002, "其他", 1, 1, 75, 999), StepRow(2, 2024009, "业务申请", 1, 0, 50, 102)});
    DoubleClickRow(0);
    EXPECT_EQ(Form(), nullptr);
    DoubleClickRow(1);
    ASSERT_NE(Form(), nullptr);
    EXPECT_EQ(Form()->BusinessNumber(), 2024002);
    EXPECT_EQ(Form()->StepFlag(), 0);
    EXPECT_EQ(Form()->ModuleId(), 102);

    // OpenStepDialog itself: the types, and a row 0 without a business number.
    EXPECT_FALSE(Step().OpenStepDialog(1, 75, 5));
    EXPECT_FALSE(Step().OpenStepDialog(1, 0, 5));
    EXPECT_TRUE(Step().OpenStepDialog(1, 70, 5));  // every step type has its opener
    ASSERT_TRUE(WaitIdle());
    LoadSteps({StepRow(1, 0, "业务申请", 1, 1, 50, 101)});
    EXPECT_FALSE(Step().OpenStepDialog(1, 50, 101));
    LoadSteps({StepRow(1, 2024001, "业务申请", 1, 1, 50, 101)}, QStringList(kStepTitles).replaceInStrings("业务编号", "编号"));
    EXPECT_FALSE(Step().OpenStepDialog(1, 50, 101));
}

TEST_F(StepListTest, AChartNodeOpensItsStepEvenInStateMinusOneButNotWithoutSteps) {
    // No steps at all: a double-click on a node opens nothing.
    Step().ClearSteps();
    DoubleClickNode(50);
    EXPECT_EQ(Form(), nullptr);

    // Steps without a row of type 50: the node is in state -1 and opens a form that loads nothing.
    LoadSteps({StepRow(1, 2024002, "业务查勘", 1, 1, 60, 201)});
    ASSERT_EQ(NodeOf(50)->state, -1);
    const int from = Mark();
    DoubleClickNode(50);
    ASSERT_NE(Form(), nullptr);
    EXPECT_EQ(Form()->BusinessNumber(), 2024002);
    EXPECT_EQ(Form()->StepFlag(), -1);
    EXPECT_EQ(Form()->ModuleId(), -1);
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8184, 7034, 7048}));

    // With its row the node hands over the row's flag and module id.
    LoadSteps({StepRow(1, 2024001, "业务申请", 1, 1, 50, 101)});
    DoubleClickNode(50);
    ASSERT_NE(Form(), nullptr);
    EXPECT_EQ(Form()->StepFlag(), 1);
    EXPECT_EQ(Form()->ModuleId(), 101);
    // A press outside every node opens nothing new.
    YKBZ_ApplicationForm* open = Form();
    testutil::SendMouse(Flow().GetWidget(), QEvent::MouseButtonDblClick, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Form(), open);
}
