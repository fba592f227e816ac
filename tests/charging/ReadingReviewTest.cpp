// 抄表复核 (nodes 16074, 16084, 16085) against the stand-in server: the book list once, the
// rules and their boundaries, their order, rules changed without 刷新, missing columns, the
// selection buttons, the kick-out, and the approve and cancel runs with their requests byte for
// byte.
#include "ReadingFixture.h"

#include "SkinDialog.h"

using namespace reading_test;

namespace {

// Short names for the four rule check boxes. The tests loop over them to set or read each box by
// id, so no case depends on what an earlier one left ticked.
constexpr int kRatio = SFXX_ReadingReview::IDC_RATIO_RULE;
constexpr int kVolumeRule = SFXX_ReadingReview::IDC_VOLUME_RULE;
constexpr int kChange = SFXX_ReadingReview::IDC_CHANGE_RULE;
constexpr int kDifference = SFXX_ReadingReview::IDC_DIFFERENCE_RULE;

}  // namespace

// Each of the three nodes must bring the page up in the same frame slot and send one book-list
// request. The second half replaces the server's list, to tell "asked again" from "filled again".
TEST_F(ReadingReviewTest, ThreeNodesShowThePageWhichListsTheBooksOnce) {
    ASSERT_NE(Open(), nullptr);
    for (int node : {16074, 16084, 16085}) {
        // The mark is taken just before each showing, so traffic from opening the module or from
        // the previous node is not counted.
        const int mark = Mark();
        ASSERT_NE(ShowReview(node), nullptr) << node;
        EXPECT_EQ(module->Frame().PageSlot(8), review) << node;
        EXPECT_EQ(module->Frame().VisiblePage(), review) << node;
        const QList<ParsedRequest> sent = RequestsSince(mark);
        ASSERT_EQ(sent.size(), 1) << node;
        EXPECT_EQ(sent[0].code, 7050u);
        EXPECT_EQ(sent[0].form, ParsedRequest::Form::Simple);
        EXPECT_EQ(sent[0].kind, 1u);
    }
    EXPECT_EQ(review->GetTemplateId(), 202);
    EXPECT_EQ(review->GetDlgItem(1000)->GetWindowTextW(), QStringLiteral("抄表管理->抄表复核"));
    // Three showings brought three replies, yet the combo holds three books and not nine: replies
    // after the first add nothing.
    EXPECT_EQ(review->BookCombo().GetCount(), 3);
    EXPECT_EQ(review->BookCombo().GetCurSel(), 0);
    // The limits and the rules as they start.
    const struct {
        int id;
        const char* text;
    } limits[] = {{1001, "20"}, {1002, "30"}, {1015, "0.5000"}, {1016, "1.5000"}};
    for (const auto& l : limits) EXPECT_EQ(review->GetDlgItem(l.id)->GetWindowTextW(), QString(l.text)) << l.id;
    for (int id : {kRatio, kVolumeRule, kChange, kDifference}) {
        EXPECT_EQ(review->GetDlgItemAs<Button>(id)->GetCheck(), BST_UNCHECKED) << id;
    }
    // The grid: several rows selectable, one placeholder column, display only.
    EXPECT_FALSE(Grid().GetStyle() & LVS_SINGLESEL);
    EXPECT_EQ(Grid().GetColumnCount(), 1);
    EXPECT_EQ(Grid().GetColumnWidth(0), 20);
    EXPECT_EQ(Grid().GetTextBkColor(), COLORREF(0xFFFFE1));
    // The lock array is set well beyond the single placeholder column, so columns that a later
    // load adds are locked already. First, middle and index 99 are sampled.
    for (int c : {0, 50, 99}) EXPECT_EQ(Grid().m_locked[size_t(c)], 1) << c;
    EXPECT_EQ(Grid().GetItemCount(), 0) << "nothing is loaded before 刷新";

    // A book chosen and loaded: showing the page again keeps the rows and the choice.
    LoadBook(1);
    ASSERT_EQ(Grid().GetItemCount(), 3);
    // From here the server offers one different book. If a later showing refilled the combo, the
    // count would drop to 1 and the choice would be lost.
    client.Server().SetHandler(7050, [](const ParsedRequest&) {
        return DevReply::Of(MakeTable({"id", "表册"}, {{"99", "9901 新册"}}));
    });
    // Going to another page first makes the return a real showing, which is what sends the
    // book-list request.
    Navigate(16034);
    const int mark = Mark();
    Navigate(16084);
    // The request still goes out. It is the reply that is not used, because the combo already has
    // entries.
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{7050});
    EXPECT_EQ(review->BookCombo().GetCount(), 3);
    EXPECT_EQ(review->BookCombo().GetCurSel(), 1);
    EXPECT_EQ(Grid().GetItemCount(), 3);
}

TEST_F(ReadingReviewTest, RefreshAsksForTheChosenBookOrMinusOne) {
    // A table with titles but no rows leaves the combo empty, so there is no book id to send and
    // 刷新 falls back to -1.
    client.Server().SetHandler(7050, [](const ParsedRequest&) { return DevReply::Of(MakeTable({"id", "表册"}, {})); });
    ASSERT_NE(ShowReview(), nullptr);
    int mark = Mark();
    Press(SFXX_ReadingReview::IDC_REFRESH);
    EXPECT_EQ(FirstParams(mark, 16184), QList<QByteArray>{"-1"});
    // Filled on a later showing, the first book is chosen.
    client.Server().ClearHandler(7050);
    // The combo is still empty, so this showing's reply does fill it. Together with the test
    // above: the list is taken while the combo has no entries.
    Navigate(16074);
    mark = Mark();
    LoadBook(2);
    // The parameter is the book's id, 21, not its position 2 in the combo.
    EXPECT_EQ(FirstParams(mark, 16184), QList<QByteArray>{"21"});
    const QList<ParsedRequest> sent = RequestsSince(mark, 16184);
    EXPECT_EQ(sent[0].kind, 1u);
}

// One row per case, run through a real load with the limits at their starting values: ratio 0.5 up
// to but not including 1.5, volume 20 to 30 with both ends included. When several rules match, the
// flag shown follows the order 1, 4, 2, 3, which is not the numeric order.
TEST_F(ReadingReviewTest, RuleBoundaries) {
    // The ratio is |V - A| / A, with V the first cell and A the fourth: 5 against 10 gives 0.5 and
    // is flagged, 25 against 10 gives 1.5 and is not, 9 against 10 gives 0.1. In the case past 32
    // bits the true difference is 3221225471; wrapped to 32 bits it would become 1073741825, a
    // ratio just above 0.5, and the row would be flagged wrongly.
    const struct {
        const char* what;
        QList<int> rules;
        QStringList row;   // 实抄水量, 实际水量, 拆换水量, 平均水量, 标志 as sent
        const char* flag;  // what 标志 shows
        // Kept apart from the flag because the two can differ: a row the server sent with 7 shows
        // 7 but has no colour when no rule matches.
        bool coloured;
    } cases[] = {
        {"ratio 0.5 below the average", {kRatio}, {"5", "5", "0", "10", "0"}, "1", true},
        {"ratio 0.5 above the average", {kRatio}, {"15", "15", "0", "10", "0"}, "1", true},
        {"ratio 1.5: upper end excluded", {kRatio}, {"25", "25", "0", "10", "0"}, "0", false},
        {"ratio 1.0 for nothing read", {kRatio}, {"0", "0", "0", "10", "0"}, "1", true},
        {"ratio below 0.5", {kRatio}, {"9", "9", "0", "10", "0"}, "0", false},
        {"average 0 never", {kRatio}, {"0", "0", "0", "0", "0"}, "0", false},
        {"average negative never", {kRatio}, {"5", "5", "0", "-10", "0"}, "0", false},
        // |V - A| past 32 bits: 3221225471 / 2147483647 is just above 1.5.
        {"difference past 32 bits", {kRatio}, {"-1073741824", "0", "0", "2147483647", "0"}, "0", false},
        {"volume 20 included", {kVolumeRule}, {"20", "20", "0", "20", "0"}, "2", true},
        {"volume 30 included", {kVolumeRule}, {"30", "30", "0", "30", "0"}, "2", true},
        {"volume 19 outside", {kVolumeRule}, {"19", "19", "0", "19", "0"}, "0", false},
        {"volume 31 outside", {kVolumeRule}, {"31", "31", "0", "31", "0"}, "0", false},
        {"meter change", {kChange}, {"5", "5", "5", "5", ""}, "3", true},
        {"no meter change", {kChange}, {"5", "5", "0", "5", ""}, "", false},
        {"billed differs", {kDifference}, {"5", "6", "0", "5", "0"}, "4", true},
        {"billed equal", {kDifference}, {"6", "6", "0", "5", "0"}, "0", false},
        {"4 over 3", {kChange, kDifference}, {"5", "6", "5", "5", "0"}, "4", true},
        {"2 over 3", {kChange, kVolumeRule}, {"25", "25", "5", "5", "0"}, "2", true},
        {"4 over 2", {kVolumeRule, kDifference}, {"25", "20", "0", "5", "0"}, "4", true},
        {"1 over all", {kRatio, kVolumeRule, kChange, kDifference}, {"25", "20", "5", "60", "0"}, "1", true},
        {"rules off keep the server's flag", {}, {"25", "20", "5", "40", "7"}, "7", false},
        {"a rule that fails keeps it too", {kChange}, {"25", "20", "0", "40", "7"}, "7", false},
    };
    ASSERT_NE(ShowReview(), nullptr);
    for (const auto& c : cases) {
        // Sets each box on or off for this case, since the page and its boxes are shared by the
        // whole table.
        for (int id : {kRatio, kVolumeRule, kChange, kDifference}) Rule(id, c.rules.contains(id));
        LoadTable(Readings({c.row}));
        // Fatal on purpose: the flag and colour checks below read row 0 and need it to exist.
        ASSERT_EQ(Grid().GetItemCount(), 1) << c.what;
        EXPECT_EQ(Flag(0), QString(c.flag)) << c.what;
        // The colour follows a rule match in this load, not the text in 标志.
        EXPECT_EQ(Coloured(0), c.coloured) << c.what;
    }
}

// The rules are applied while a reply is loaded into the grid, so a ticked box or a typed limit
// must leave the rows on screen alone until the next load.
TEST_F(ReadingReviewTest, RulesAndLimitsCountOnlyAtTheNextLoad) {
    ASSERT_NE(ShowReview(), nullptr);
    LoadBook(0);
    ASSERT_EQ(Grid().GetItemCount(), 5);
    for (int r = 0; r < 5; ++r) EXPECT_FALSE(Coloured(r)) << r;
    // Ticking a rule changes nothing on screen...
    Rule(kChange, true);
    // Row 2 is record 5003, which has a meter change. It would turn to 3 here if ticking the box
    // recalculated the grid.
    EXPECT_EQ(Flag(2), QStringLiteral("0"));
    EXPECT_FALSE(Coloured(2));
    // ...until 刷新: the meter change of 5003.
    Press(SFXX_ReadingReview::IDC_REFRESH);
    EXPECT_EQ(Flag(2), QStringLiteral("3"));
    EXPECT_TRUE(Coloured(2));
    for (int r : {0, 1, 3, 4}) EXPECT_FALSE(Coloured(r)) << r;
    // Limits likewise: 25 comes within 24 to 26 only after the load.
    Rule(kChange, false);
    // With the change rule off again, a flag after the next load can come from the volume rule
    // alone.
    Rule(kVolumeRule, true);
    ModuleTest::Type(*review, 1001, "24");
    ModuleTest::Type(*review, 1002, "26");
    // The typed limits have no effect yet, although 25 lies within both the old and the new range.
    EXPECT_FALSE(Coloured(0));
    Press(SFXX_ReadingReview::IDC_REFRESH);
    EXPECT_EQ(Flag(0), QStringLiteral("2"));
    EXPECT_EQ(Flag(1), QStringLiteral("2"));
    // This row tells the new limits from the old ones: 30 passes 20 to 30, whose upper end is
    // included, but not 24 to 26.
    EXPECT_FALSE(Coloured(3)) << "30 is outside 24 to 26";
}

// Drops one column at a time and expects the whole rule step to stand down, including the rules
// that do not need the missing column.
TEST_F(ReadingReviewTest, AMissingRuleColumnFlagsNothing) {
    ASSERT_NE(ShowReview(), nullptr);
    // With the complete table this row would match three rules: 25 is within 20 to 30, the change
    // volume is 5, and 25 differs from 20. Without 平均水量 those three could still be worked out, yet
    // nothing is flagged.
    for (int id : {kRatio, kVolumeRule, kChange, kDifference}) Rule(id, true);
    const QStringList all = {"id", "户号", "实抄水量", "实际水量", "拆换水量", "平均水量", "标志"};
    // Starts at 2 because id and 户号 take no part in the rules.
    for (int drop = 2; drop < all.size(); ++drop) {
        QStringList titles = all;
        titles.removeAt(drop);
        QStringList row = {"6001", "2001", "25", "20", "5", "40", "0"};
        // Title and cell go at the same index, so the remaining cells stay under their own titles.
        row.removeAt(drop);
        LoadTable(MakeTable(titles, {row}));
        ASSERT_EQ(Grid().GetItemCount(), 1) << all[drop].toStdString();
        EXPECT_FALSE(Coloured(0)) << all[drop].toStdString();
        // The last round drops 标志 itself, and then there is no flag cell to read.
        if (drop != all.size() - 1) EXPECT_EQ(Flag(0), QStringLiteral("0")) << all[drop].toStdString();
    }
    // Without 标志 the kick-out does nothing either.
    Press(SFXX_ReadingReview::IDC_KICK_OUT);
    // The grid still holds the table of the last round, the one without 标志, so the button finds no
    // column to judge by and the row stays.
    EXPECT_EQ(Grid().GetItemCount(), 1);
}

// The kick-out works on the grid alone: it takes rows out by their flag and tells the server
// nothing.
TEST_F(ReadingReviewTest, KickOutRemovesTheFlaggedRowsAndSendsNothing) {
    ASSERT_NE(ShowReview(), nullptr);
    // Book 12 without rules: the server flagged 5007 already.
    LoadBook(1);
    ASSERT_EQ(Grid().GetItemCount(), 3);
    int mark = Mark();
    // No rule is ticked here, so the button must go by the flag the server sent and not by the
    // colours.
    Press(SFXX_ReadingReview::IDC_KICK_OUT);
    EXPECT_TRUE(RequestsSince(mark).isEmpty());
    ASSERT_EQ(Grid().GetItemCount(), 2);
    // Item data holds the record id, which identifies the rows that stay and shows that they keep
    // their order.
    EXPECT_EQ(Grid().GetItemData(0), DWORD_PTR(5005));
    EXPECT_EQ(Grid().GetItemData(1), DWORD_PTR(5008));
    // Book 11 with the change rule: exactly the coloured row goes, the colours with it.
    Rule(kChange, true);
    LoadBook(0);
    // Row 2 must be coloured first, or the colour checks after the removal would prove nothing.
    ASSERT_TRUE(Coloured(2));
    mark = Mark();
    Press(SFXX_ReadingReview::IDC_KICK_OUT);
    EXPECT_TRUE(RequestsSince(mark).isEmpty());
    ASSERT_EQ(Grid().GetItemCount(), 4);
    // The old row 3 has moved up to index 2. It must not take over the colour of the row that
    // stood there.
    for (int r = 0; r < 4; ++r) {
        EXPECT_NE(Grid().GetItemData(r), DWORD_PTR(5003)) << r;
        EXPECT_FALSE(Coloured(r)) << r;
    }
    // The next load brings it back.
    Press(SFXX_ReadingReview::IDC_REFRESH);
    // The removal was local, so the same request returns the full five rows.
    EXPECT_EQ(Grid().GetItemCount(), 5);
}

// Invert is checked from a full selection, which must end empty, and from a mixed one, which must
// give exactly the other rows.
TEST_F(ReadingReviewTest, SelectAllAndInvert) {
    ASSERT_NE(ShowReview(), nullptr);
    LoadBook(0);
    Press(SFXX_ReadingReview::IDC_SELECT_ALL);
    EXPECT_EQ(Selected(), (QList<int>{0, 1, 2, 3, 4}));
    Press(SFXX_ReadingReview::IDC_INVERT);
    EXPECT_TRUE(Selected().isEmpty());
    Select({0, 2});
    // Puts the focus on a row that is also selected, so that the next press has a focus to clear.
    Grid().SetItemState(2, LVIS_FOCUSED, LVIS_FOCUSED);
    Press(SFXX_ReadingReview::IDC_INVERT);
    EXPECT_EQ(Selected(), (QList<int>{1, 3, 4}));
    EXPECT_EQ(Grid().GetItemState(2, LVIS_FOCUSED), 0u) << "a selected row loses its focus too";
}

// Covers the ways a run can end: all rows accepted, a refusal, no selection, a reply without a
// row, and an empty grid. They differ in whether a reload follows, which is why the complete list
// of codes is compared each time.
TEST_F(ReadingReviewTest, ApproveRunsOneRowAfterTheOtherAndReloads) {
    ASSERT_NE(ShowReview(), nullptr);
    LoadBook(0);
    // Three accepted rows, each request of kind 2 sent from the previous reply, then a reload.
    Select({0, 1, 3});
    int mark = Mark();
    Press(SFXX_ReadingReview::IDC_APPROVE);
    // One reload follows the whole run, not one per row. Row 2, record 5003, is left out here
    // because the server refuses it.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16194, 16194, 16194, 16184}));
    const QList<ParsedRequest> approvals = RequestsSince(mark, 16194);
    const char* records[] = {"5001", "5002", "5004"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(approvals[i].kind, 2u);
        // The parameters in wire form: the record id, then three values that are the same for each
        // row. The empty text travels as two quotes.
        EXPECT_EQ(approvals[i].params, (QList<QByteArray>{records[i], "10001", "''", "1"}));
    }
    EXPECT_EQ(FirstParams(mark, 16184), QList<QByteArray>{"11"});
    EXPECT_EQ(review->Cursor(), 0);

    // A run of three whose second row is refused: the message, a reload, the third not sent.
    Select({0, 2, 4});
    // Installed before the press, so the message is caught and can be counted.
    MessageBoxHook boxes;
    mark = Mark();
    Press(SFXX_ReadingReview::IDC_APPROVE);
    // 5001 is accepted and 5003 refused. 5006, the third selected row, is not sent, but the reload
    // still comes, so the grid shows what was approved before the refusal.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16194, 16194, 16184}));
    EXPECT_EQ(FirstParams(mark, 16194), (QList<QByteArray>{"5001", "5003"}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该用户有未处理的拆换记录,不能复核!"));
    EXPECT_EQ(review->Cursor(), 0);

    // No selection: only the reload.
    Select({});
    mark = Mark();
    Press(SFXX_ReadingReview::IDC_APPROVE);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{16184});

    // A reply without a row ends the run where it is, with no reload.
    client.Server().SetHandler(16194, [](const ParsedRequest&) {
        // Titles without rows: the next step depends on the row of the previous reply, so there is
        // nothing to go on from.
        return DevReply::Of(MakeTable({"结果", "标题", "内容"}, {}));
    });
    Select({0, 1});
    mark = Mark();
    Press(SFXX_ReadingReview::IDC_APPROVE);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{16194});

    // An empty grid: nothing at all.
    LoadTable(Readings({}));
    // Unlike a filled grid with nothing selected, which still reloads, an empty grid sends no
    // request for either button.
    mark = Mark();
    Press(SFXX_ReadingReview::IDC_APPROVE);
    Press(SFXX_ReadingReview::IDC_CANCEL);
    EXPECT_TRUE(RequestsSince(mark).isEmpty());
}

// Cancelling sends the 22-parameter reading request. The record and the customer are real, the
// last value selects the action, and the rest are placeholders that hold the positions.
TEST_F(ReadingReviewTest, CancelSendsTheReadingRequestWithPlaceholders) {
    ASSERT_NE(ShowReview(), nullptr);
    LoadBook(0);
    Select({3, 4});
    int mark = Mark();
    Press(SFXX_ReadingReview::IDC_CANCEL);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16155, 16155, 16184}));
    const QList<ParsedRequest> cancels = RequestsSince(mark, 16155);
    QList<QByteArray> expected = {"5004", "1004", "''", "''", "-1", "''"};
    // Counts positions from 1: six values stand before the loop, it adds fourteen for positions 7
    // to 20, and two follow, 22 in all.
    for (int i = 7; i <= 20; ++i) expected << "-1";
    expected << "''" << "2";
    // Guards the list built above, so a slip in the loop shows up here and not as a confusing
    // mismatch with the request.
    ASSERT_EQ(expected.size(), 22);
    EXPECT_EQ(cancels[0].kind, 1u);
    EXPECT_EQ(cancels[0].params, expected);
    EXPECT_EQ(cancels[1].params.value(0), "5006");
    EXPECT_EQ(cancels[1].params.value(1), "1006");

    // A refusal (1007 in book 12): the message, then the reload.
    LoadBook(1);
    Select({1, 2});
    MessageBoxHook boxes;
    mark = Mark();
    Press(SFXX_ReadingReview::IDC_CANCEL);
    // The first of the two selected rows is refused, so the second is not sent. The reload follows
    // as after a refused approval.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16155, 16184}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该抄表记录已复核,不能取消!"));

    // Without a 户号 column: no request and no reload.
    LoadTable(MakeTable({"id", "实抄水量", "标志"}, {{"6001", "5", "0"}}));
    Select({0});
    mark = Mark();
    Press(SFXX_ReadingReview::IDC_CANCEL);
    // The second parameter is taken from 户号, so without that column the request cannot be built.
    // The run stops before sending, and no reload follows either.
    EXPECT_TRUE(RequestsSince(mark).isEmpty());
    EXPECT_EQ(review->Cursor(), 0);
}

// The grid keeps its top left corner and grows with the page. The right margin repeats the grid's
// left one, and the bottom margin equals the distance of the heading from the top.
TEST_F(ReadingReviewTest, GridFillsThePageAndTheLimitsAreFramed) {
    ASSERT_NE(ShowReview(), nullptr);
    const Rect title = SkinDialog::ChildRect(*review, 1000);
    const Rect before = SkinDialog::ChildRect(*review, SFXX_ReadingReview::IDC_GRID);
    review->MoveWindow(0, 0, 1200, 900, TRUE);
    const Rect grid = SkinDialog::ChildRect(*review, SFXX_ReadingReview::IDC_GRID);
    EXPECT_EQ(grid.left, before.left);
    EXPECT_EQ(grid.top, before.top);
    // With the left edge at 10, for example, the right edge would have to be 1190.
    EXPECT_EQ(grid.right, 1200 - grid.left);
    EXPECT_EQ(grid.bottom, 900 - title.top);

    // The frames are painted by the page around the limit fields, so they are checked on a picture
    // of the page, in the same coordinates as the child rectangles.
    const QImage shot = review->GetWidget()->grab().toImage();
    for (int id : {1015, 1016, 1001, 1002}) {
        const Rect r = SkinDialog::ChildRect(*review, id);
        // Looks one pixel outside the field at half its height. The mask removes the alpha byte
        // that QImage::pixel returns with the colour.
        EXPECT_EQ(shot.pixel(r.left - 1, (r.top + r.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu) << id;
        EXPECT_EQ(shot.pixel((r.left + r.right) / 2, r.top - 1) & 0xFFFFFF, 0xAAAAAAu) << id;
    }
}
