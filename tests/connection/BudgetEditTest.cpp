// The survey's budget editor: its two lists and their loads, insert and delete, the running
// total, and the save that sends the grid row by row (what each row sends, the sequence flags,
// refusals, what a user does while a save runs, rows too long for one request).
#include "ConnectionFixture.h"

#include "GridEdit.h"
#include "SkinLibrary.h"

#include <QApplication>
#include <QLineEdit>
#include <QWindow>

using namespace connection_test;

namespace {

using M = YKBZ_MaterialEdit;

class BudgetEditTest : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        ASSERT_NE(Open(), nullptr);
        survey = OpenSurvey();
        ASSERT_NE(survey, nullptr);
    }

    // Opens the editor over a grid of `rows` (material rows in kMaterialTitles order).
    M* EditorWith(const QList<QStringList>& rows) {
        Answer(YKBZ_Survey::MSG_BUDGET_LIST, Rows(kMaterialTitles, rows));
        return OpenBudgetEdit(*survey);
    }
    static QStringList Material(const QString& name, const QString& price, const QString& quantity,
                                const QString& amount, const QString& id = "11") {
        return {id, "管材", name, "DN25", "米", price, quantity, amount};
    }
    // Clicks a catalogue row and presses 插入.
    void InsertFromCatalogue(M& editor, int row) {
        ClickRow(editor.Catalogue(), row);
        Click(editor, M::IDC_INSERT);
    }
    QString Cell(ListCtrl& list, int row, int column) { return FromGbk(list.GetItemText(row, column)); }
    void Tick(M& editor) { ::SendMessage(editor.GetSafeHwnd(), WM_TIMER, M::kTotalTimer, 0); }
    QString Total(M& editor) { return FromGbk(editor.GetDlgItemText(M::IDC_TOTAL)); }
    // The material name (parameter 4, quoted) of each row request since `from`.
    QStringList SentNames(int from) {
        QStringList names;
        for (const ParsedRequest& r : RequestsSince(from, 8594)) names << FromGbk(r.params.value(3));
        return names;
    }

    YKBZ_Survey* survey = nullptr;
    MessageBoxHook boxes;
};

const ResultSetBuilder kBudgetAccepted = ResultSetBuilder::Outcome(1, "提示", "  保存成功!");

}  // namespace

TEST_F(BudgetEditTest, TheEditorAsksForTheCatalogueThenTheSurveysRows) {
    const int from = Mark();
    M* editor = OpenBudgetEdit(*survey);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8144, 8584}));
    const QList<ParsedRequest> sent = RequestsSince(from);
    EXPECT_EQ(sent[0].form, ParsedRequest::Form::CodeOnly);
    EXPECT_EQ(sent[0].block, RequestBlock(3, editor->GetSafeHwnd(), 8144).Bytes());
    EXPECT_EQ(sent[0].block.size(), 20);
    EXPECT_EQ(sent[1].block, RequestBlock(3, editor->GetSafeHwnd(), 8584).AddParam("201").Bytes());

    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_EQ(editor->GetTemplateId(), 164);
    EXPECT_EQ(editor->Catalogue().GetItemCount(), 8);
    EXPECT_EQ(editor->Grid().GetItemCount(), 3);
    // The grid keeps the widths it was made with, the first six columns locked.
    const int widths[] = {20, 100, 100, 100, 80, 80, 60, 100};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(editor->Grid().GetColumnWidth(c), widths[c]) << c;
    for (int c = 0; c < 8; ++c) EXPECT_EQ(editor->Grid().m_locked[size_t(c)] > 0, c < 6) << c;
    EXPECT_EQ(editor->Grid().GetTextBkColor(), COLORREF(0xFFFFE1));
    EXPECT_EQ(editor->TimerPeriod(M::kTotalTimer), M::kTotalPeriodMs);
    // The running total appears at the first tick: 250 + 185 + 48.335.
    EXPECT_TRUE(Total(*editor).isEmpty());
    Tick(*editor);
    EXPECT_EQ(Total(*editor), QStringLiteral("预算金额合计:      483.34 (单位:元)"));
}

TEST_F(BudgetEditTest, InsertCopiesTheCatalogueRowToTheTopUntilATitleIsMissing) {
    M* editor = EditorWith({});
    ASSERT_NE(editor, nullptr);
    // Nothing marked in the catalogue: nothing to insert.
    Click(*editor, M::IDC_INSERT);
    EXPECT_EQ(editor->Grid().GetItemCount(), 0);

    InsertFromCatalogue(*editor, 4);  // 止回阀
    ASSERT_EQ(editor->Grid().GetItemCount(), 1);
    EXPECT_EQ(Cell(editor->Catalogue(), 4, 0), QStringLiteral(">"));
    EXPECT_EQ(editor->Grid().GetItemData(0), 25u);
    const QStringList copied = {"", "阀门", "止回阀", "DN25", "只", "66.00", "", ""};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(Cell(editor->Grid(), 0, c), copied[c]) << c;

    // The same row twice: two equal rows, the newer on top. A double-click inserts too.
    const QRect catalogueRow = RowRect(editor->Catalogue(), 4);
    QTest::mouseDClick(Viewport(editor->Catalogue()), Qt::LeftButton, {},
                       QPoint(catalogueRow.left() + 30, catalogueRow.center().y()));
    ASSERT_EQ(editor->Grid().GetItemCount(), 2);
    for (int c = 1; c < 8; ++c) EXPECT_EQ(Cell(editor->Grid(), 1, c), Cell(editor->Grid(), 0, c)) << c;

    // A catalogue without 计量单位: the copy stops before it.
    Answer(YKBZ_Requests::MSG_MATERIAL_CATALOGUE,
           Rows({"id", "材料类别", "材料名称", "规格说明", "单价"}, {{"7", "配件", "水表箱", "单表位", "75"}}));
    editor = EditorWith({});
    ASSERT_NE(editor, nullptr);
    InsertFromCatalogue(*editor, 0);
    ASSERT_EQ(editor->Grid().GetItemCount(), 1);
    EXPECT_EQ(Cell(editor->Grid(), 0, 3), QStringLiteral("单表位"));
    EXPECT_TRUE(Cell(editor->Grid(), 0, 4).isEmpty());
    EXPECT_TRUE(Cell(editor->Grid(), 0, 5).isEmpty());
}

TEST_F(BudgetEditTest, DeleteRemovesTheMarkedRowEvenAfterAnInsertMovedIt) {
    M* editor = OpenBudgetEdit(*survey);
    ASSERT_NE(editor, nullptr);
    // Nothing marked: nothing deleted.
    Click(*editor, M::IDC_DELETE);
    EXPECT_EQ(editor->Grid().GetItemCount(), 3);

    ClickRow(editor->Grid(), 1);  // 机械水表
    EXPECT_EQ(editor->GridRow(), 1);
    InsertFromCatalogue(*editor, 0);
    ASSERT_EQ(editor->Grid().GetItemCount(), 4);
    // The marked row moved down with its sign.
    EXPECT_EQ(editor->GridRow(), 2);
    EXPECT_EQ(Cell(editor->Grid(), 2, 0), QStringLiteral(">"));
    Click(*editor, M::IDC_DELETE);
    ASSERT_EQ(editor->Grid().GetItemCount(), 3);
    QStringList left;
    for (int row = 0; row < 3; ++row) left << Cell(editor->Grid(), row, 2);
    EXPECT_EQ(left, (QStringList{"PE给水管", "PE给水管", "闸阀"}));
    EXPECT_EQ(editor->GridRow(), -1);
    // A second press deletes nothing more.
    Click(*editor, M::IDC_DELETE);
    EXPECT_EQ(editor->Grid().GetItemCount(), 3);
}

TEST_F(BudgetEditTest, TheRunningTotalIsExactAndWaitsForItsColumn) {
    const struct {
        QStringList amounts;
        QString total;
    } cases[] = {
        {{"10", "abc", "2.5"}, "预算金额合计:       12.50 (单位:元)"},
        {{"2.675"}, "预算金额合计:        2.68 (单位:元)"},
        {{"0.1", "0.2"}, "预算金额合计:        0.30 (单位:元)"},
        {{"-5", "1.004"}, "预算金额合计:       -4.00 (单位:元)"},
        {{"123456789012.5"}, "预算金额合计:123456789012.50 (单位:元)"},
    };
    for (const auto& c : cases) {
        QList<QStringList> rows;
        for (const QString& amount : c.amounts) rows << Material("PE给水管", "1", "1", amount);
        M* editor = EditorWith(rows);
        ASSERT_NE(editor, nullptr);
        Tick(*editor);
        EXPECT_EQ(Total(*editor), c.total);
        // It keeps running while hidden.
        Click(*editor, M::IDC_CLOSE);
        EXPECT_FALSE(editor->IsWindowVisible());
        EXPECT_EQ(editor->TimerPeriod(M::kTotalTimer), M::kTotalPeriodMs);
    }
    // Without the amount column the text stays as it was.
    Answer(YKBZ_Survey::MSG_BUDGET_LIST, Rows({"id", "材料名称", "金额"}, {{"1", "PE", "5"}}));
    M* editor = OpenBudgetEdit(*survey);
    ASSERT_NE(editor, nullptr);
    Tick(*editor);
    EXPECT_TRUE(Total(*editor).isEmpty());
}

TEST_F(BudgetEditTest, ARowSendsItsElevenParametersWithExactAmounts) {
    const struct {
        QString price, quantity, amount;
        QByteArray sentPrice, sentQuantity, sentAmount;
    } cases[] = {
        {"12.5", "3", "37.5", "    12.50", "3", "    37.50"},
        {"12.5", "2.7", "33.75", "    12.50", "2", "    33.75"},
        {"2.675", "1", "2.675", "     2.68", "1", "     2.68"},
        {"abc", "", "-1.5", "     0.00", "0", "    -1.50"},
        {"1234567.891", "10", "12345678.9", "1234567.89", "10", "12345678.90"},
    };
    for (const auto& c : cases) {
        M* editor = EditorWith({Material("PE给水管", c.price, c.quantity, c.amount, "13")});
        ASSERT_NE(editor, nullptr);
        editor->Grid().SetItemText(0, 2, Gbk("O'Neil 管"));
        const int from = Mark();
        Click(*editor, M::IDC_SAVE);
        ASSERT_TRUE(WaitIdle());
        const QList<ParsedRequest> sent = RequestsSince(from, 8594);
        ASSERT_EQ(sent.size(), 1);
        RequestBlock expected(3, editor->GetSafeHwnd(), 8594);
        expected.AddParam("13").AddParam("201").AddParam("'" + Gbk("管材") + "'").AddParam("'" + Gbk("O''Neil 管") + "'");
        expected.AddParam("'DN25'").AddParam("'" + Gbk("米") + "'");
        expected.AddParam(c.sentPrice).AddParam(c.sentQuantity).AddParam(c.sentAmount).AddParam("0").AddParam("1");
        EXPECT_EQ(sent[0].block, expected.Bytes()) << c.price.toStdString();
    }
}

TEST_F(BudgetEditTest, ASaveSendsEveryRowInOrderThenTheSurveyReloadsAndTheEditorEnds) {
    M* editor = OpenBudgetEdit(*survey);
    ASSERT_NE(editor, nullptr);
    // A field of the survey that no one typed in shows the stored record again.
    SetText(*survey, YKBZ_Survey::IDC_NOTE, "未保存的备注");
    boxes.Clear();
    const int from = Mark();
    Click(*editor, M::IDC_SAVE);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8594, 8594, 8594, 8584, 8664, 8545}));
    const QList<ParsedRequest> rows = RequestsSince(from, 8594);
    QList<QByteArray> flags;
    for (const ParsedRequest& r : rows) flags << r.params.value(10);
    EXPECT_EQ(flags, (QList<QByteArray>{"1", "2", "2"}));
    EXPECT_EQ(SentNames(from), (QStringList{"'PE给水管'", "'机械水表'", "'闸阀'"}));
    EXPECT_EQ(rows[2].params.value(8), QByteArray("    48.34"));
    // The survey's requests go to the survey.
    for (const ParsedRequest& r : RequestsSince(from)) {
        EXPECT_EQ(r.handle, r.code == 8594 ? editor->GetSafeHwnd() : survey->GetSafeHwnd()) << r.code;
    }
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_FALSE(editor->IsWindowVisible());
    EXPECT_EQ(survey->BudgetEdit(), editor);
    EXPECT_EQ(FromGbk(survey->GetDlgItemText(YKBZ_Survey::IDC_NOTE)), QStringLiteral("楼道一层有表井"));
    // The selection went back to the top: no row keeps a sign.
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(Cell(editor->Grid(), row, 0).isEmpty()) << row;

    // An empty grid sends nothing and the editor stays.
    editor = EditorWith({});
    ASSERT_NE(editor, nullptr);
    const int later = Mark();
    Click(*editor, M::IDC_SAVE);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(RequestsSince(later).isEmpty());
    EXPECT_TRUE(editor->IsWindowVisible());
    // So does a grid without one of the seven titles.
    Answer(YKBZ_Survey::MSG_BUDGET_LIST,
           Rows({"id", "材料类别", "材料名称", "规格说明", "计量单位", "单价", "数量", "金额"}, {{"1", "a", "b", "c", "d", "1", "1", "1"}}));
    editor = OpenBudgetEdit(*survey);
    ASSERT_NE(editor, nullptr);
    const int last = Mark();
    Click(*editor, M::IDC_SAVE);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(RequestsSince(last).isEmpty());
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(BudgetEditTest, ARefusalStopsTheSaveAndSaveStartsAgainAtTheFirstRow) {
    M* editor = EditorWith({Material("PE给水管", "1", "1", "1"), Material("止回阀", "1", "1", "1", "25"),
                            Material("闸阀", "1", "1", "1", "24")});
    ASSERT_NE(editor, nullptr);
    int from = Mark();
    Click(*editor, M::IDC_SAVE);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(SentNames(from), (QStringList{"'PE给水管'", "'止回阀'"}));
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8594, 8594}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  止回阀暂停供应,不能列入预算!"));
    EXPECT_TRUE(editor->IsWindowVisible());
    // The third row is selected and marked, waiting.
    EXPECT_EQ(editor->Grid().GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(Cell(editor->Grid(), 2, 0), QStringLiteral(">"));

    // Again from the first row with flag 1; the refused row removed first.
    ClickRow(editor->Grid(), 1);
    Click(*editor, M::IDC_DELETE);
    from = Mark();
    Click(*editor, M::IDC_SAVE);
    ASSERT_TRUE(WaitIdle());
    const QList<ParsedRequest> rows = RequestsSince(from, 8594);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].params.value(10), QByteArray("1"));
    EXPECT_EQ(rows[1].params.value(10), QByteArray("2"));
    EXPECT_FALSE(editor->IsWindowVisible());

    // An answer without a row stops the save with the module's message.
    Answer(8594, Rows({"结果", "标题", "内容"}, {}));
    editor = EditorWith({Material("PE给水管", "1", "1", "1"), Material("闸阀", "1", "1", "1")});
    ASSERT_NE(editor, nullptr);
    boxes.Clear();
    from = Mark();
    Click(*editor, M::IDC_SAVE);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CodesSince(from), QList<uint32_t>{8594});
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  未知错误类型!"));
    EXPECT_TRUE(editor->IsWindowVisible());
}

TEST_F(BudgetEditTest, WhatTheUserDoesDuringASaveChangesOnlyRowsNotYetSent) {
    M* editor = EditorWith({Material("一号", "1", "1", "1"), Material("二号", "1", "1", "1"), Material("三号", "1", "1", "1")});
    ASSERT_NE(editor, nullptr);
    HeldRequests held;
    held.Hold(client.Server(), 8594);
    const int from = Mark();
    Click(*editor, M::IDC_SAVE);
    ASSERT_TRUE(held.WaitFor(1));
    EXPECT_TRUE(editor->Saving());
    EXPECT_EQ(held.At(0).Param(4), QStringLiteral("'一号'"));
    EXPECT_EQ(editor->Grid().GetNextItem(-1, LVNI_SELECTED), 1);

    // Row 3's quantity typed before its turn, a row chosen by hand, a row inserted at the top,
    // and 保存 pressed again while an answer is awaited.
    editor->Grid().SetItemText(2, 6, "9");
    ClickRow(editor->Grid(), 0);
    InsertFromCatalogue(*editor, 0);
    Click(*editor, M::IDC_SAVE);
    EXPECT_EQ(held.Count(), 1);
    Reply(held.At(0), kBudgetAccepted);
    ASSERT_TRUE(held.WaitFor(2));
    EXPECT_EQ(held.At(1).Param(4), QStringLiteral("'二号'"));
    EXPECT_EQ(held.At(1).params.value(10), QByteArray("2"));

    // Row 3 edited once more, then sent with what it holds now.
    editor->Grid().SetItemText(3, 7, "2.5");
    Reply(held.At(1), kBudgetAccepted);
    ASSERT_TRUE(held.WaitFor(3));
    EXPECT_EQ(held.At(2).Param(4), QStringLiteral("'三号'"));
    EXPECT_EQ(held.At(2).params.value(7), QByteArray("9"));
    EXPECT_EQ(held.At(2).params.value(8), QByteArray("     2.50"));
    client.Server().ClearHandler(8594);
    Reply(held.At(2), kBudgetAccepted);
    ASSERT_TRUE(WaitIdle());
    // The inserted row waited for the next save; the editor ended after the three.
    EXPECT_EQ(RequestsSince(from, 8594).size(), 3);
    EXPECT_EQ(RequestsSince(from, 8584).size(), 1);
    EXPECT_FALSE(editor->IsWindowVisible());
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(BudgetEditTest, ARowDeletedBeforeItsTurnIsSkippedNeverReplaced) {
    M* editor = EditorWith({Material("一号", "1", "1", "1"), Material("二号", "1", "1", "1"), Material("三号", "1", "1", "1")});
    ASSERT_NE(editor, nullptr);
    HeldRequests held;
    held.Hold(client.Server(), 8594);
    const int from = Mark();
    Click(*editor, M::IDC_SAVE);
    ASSERT_TRUE(held.WaitFor(1));
    ClickRow(editor->Grid(), 1);
    Click(*editor, M::IDC_DELETE);
    ASSERT_EQ(editor->Grid().GetItemCount(), 2);
    Reply(held.At(0), kBudgetAccepted);
    ASSERT_TRUE(held.WaitFor(2));
    EXPECT_EQ(held.At(1).Param(4), QStringLiteral("'三号'"));
    EXPECT_EQ(held.At(1).params.value(10), QByteArray("2"));
    client.Server().ClearHandler(8594);
    Reply(held.At(1), kBudgetAccepted);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8594, 8594, 8584, 8664, 8545}));
    EXPECT_FALSE(editor->IsWindowVisible());

    // The last row deleted while its predecessor's answer is awaited: the save ends there.
    editor = EditorWith({Material("一号", "1", "1", "1"), Material("二号", "1", "1", "1")});
    ASSERT_NE(editor, nullptr);
    HeldRequests again;
    again.Hold(client.Server(), 8594);
    const int later = Mark();
    Click(*editor, M::IDC_SAVE);
    ASSERT_TRUE(again.WaitFor(1));
    ClickRow(editor->Grid(), 1);
    Click(*editor, M::IDC_DELETE);
    client.Server().ClearHandler(8594);
    Reply(again.At(0), kBudgetAccepted);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CodesSince(later), (QList<uint32_t>{8594, 8584, 8664, 8545}));
}

TEST_F(BudgetEditTest, ARowTooLongForOneRequestIsNamedAndNothingIsSent) {
    // Four texts of 1712 bytes each: with the widest numbers the row would not fit.
    const QString longText(856, QChar(0x6C34));
    M* editor = EditorWith({Material("短", "1", "1", "1"),
                            {"12", longText, longText, longText, longText, "1", "1", "1"}});
    ASSERT_NE(editor, nullptr);
    const int from = Mark();
    Click(*editor, M::IDC_SAVE);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(RequestsSince(from).isEmpty());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  第2行文字太长,未保存."));
    EXPECT_TRUE(editor->IsWindowVisible());

    // Texts just short enough go whole, however large the typed numbers are.
    const QString fits(855, QChar(0x6C34));
    editor = EditorWith({{"12", fits, fits, fits, fits, "1", "2147483647", "99999999999999999"}});
    ASSERT_NE(editor, nullptr);
    boxes.Clear();
    const int later = Mark();
    Click(*editor, M::IDC_SAVE);
    ASSERT_TRUE(WaitIdle());
    const QList<ParsedRequest> sent = RequestsSince(later, 8594);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].params.value(3), "'" + Gbk(fits) + "'");
    EXPECT_LE(sent[0].block.size(), RequestBlock::kMaxSize);
}

TEST_F(BudgetEditTest, AClickMarksARowAndAClickOnNothingOnlyTakesTheSignAway) {
    M* editor = OpenBudgetEdit(*survey);
    ASSERT_NE(editor, nullptr);
    ClickRow(editor->Catalogue(), 2);
    EXPECT_EQ(editor->CatalogueRow(), 2);
    EXPECT_EQ(Cell(editor->Catalogue(), 2, 0), QStringLiteral(">"));
    ClickRow(editor->Catalogue(), 5);
    EXPECT_TRUE(Cell(editor->Catalogue(), 2, 0).isEmpty());
    EXPECT_EQ(Cell(editor->Catalogue(), 5, 0), QStringLiteral(">"));
    ClickRow(editor->Grid(), 2);
    EXPECT_EQ(editor->GridRow(), 2);
    editor->Grid().SetItemState(-1, 0, LVIS_SELECTED);
    ClickBelowRows(editor->Grid());
    EXPECT_EQ(editor->GridRow(), 2);
    EXPECT_TRUE(Cell(editor->Grid(), 2, 0).isEmpty());
    // Insert still works from the catalogue's row, and delete from the grid's kept index.
    Click(*editor, M::IDC_INSERT);
    EXPECT_EQ(Cell(editor->Grid(), 0, 2), QStringLiteral("机械水表"));
    Click(*editor, M::IDC_DELETE);
    ASSERT_EQ(editor->Grid().GetItemCount(), 3);
    EXPECT_EQ(Cell(editor->Grid(), 2, 2), QStringLiteral("机械水表"));
}

// Return in a grid cell being edited ends that cell's edit as leaving it does, never the editor:
// the inserted rows and every typed cell stay and nothing is sent; Return once more, on the grid,
// ends nothing either while the typing is unsaved.
TEST_F(BudgetEditTest, ReturnInACellEndsItsEditAndTheEditorKeepsEveryRowAndCell) {
    M* editor = EditorWith({Material("PE给水管", "1", "1", "1")});
    ASSERT_NE(editor, nullptr);
    InsertFromCatalogue(*editor, 0);
    InsertFromCatalogue(*editor, 1);
    GridListCtrl& grid = editor->Grid();
    const int rows = grid.GetItemCount();
    ASSERT_EQ(rows, 3);
    const struct {
        int row;
        const char* column;
        QString typed;
    } cells[] = {{0, "数量", "3"}, {1, "预算金额", "12.5"}, {0, "预算金额", "7"}};
    QWindow* window = editor->GetWidget()->windowHandle();
    const int mark = Mark();
    for (const auto& c : cells) {
        const int column = M::Column(grid, c.column);
        ASSERT_GE(column, 0) << c.column;
        grid.View()->Sync();
        Rect r;
        ASSERT_TRUE(grid.GetSubItemRect(c.row, column, LVIR_LABEL, r));
        const QPoint at = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) - grid.View()->AreaOffset();
        QWidget* area = grid.View()->viewport();
        QApplication::setActiveWindow(editor->GetWidget());
        QTest::mousePress(area, Qt::LeftButton, {}, at);
        QTest::mouseRelease(area, Qt::LeftButton, {}, at);
        ASSERT_TRUE(WaitIdle());
        QTest::mouseDClick(area, Qt::LeftButton, {}, at);
        GridEdit* edit = grid.GetGridEdit();
        ASSERT_NE(edit, nullptr) << c.column;
        ASSERT_TRUE(testutil::WaitUntil([&] { return edit->LineEdit()->hasFocus(); })) << c.column;
        edit->LineEdit()->selectAll();
        for (const QChar ch : c.typed) QTest::keyClick(window, ch.toLatin1());
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_TRUE(editor->IsWindowVisible()) << c.column;
        EXPECT_LT(grid.GetEditingRow(), 0) << c.column;
        EXPECT_EQ(Cell(grid, c.row, column), c.typed) << c.column;
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_TRUE(editor->IsWindowVisible()) << c.column;
    }
    EXPECT_EQ(grid.GetItemCount(), rows);
    EXPECT_FALSE(SentSince(mark));
}
