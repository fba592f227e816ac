// The survey's water-use split editor: its four lists and their loads, ">>" and "<<", the check
// that the shares add up to 1, and the two save chains (upper rows, then lower rows), with what a
// user does while the upper chain runs.
#include "ConnectionFixture.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>

using namespace connection_test;

namespace {

using W = YKBZ_WaterTypeEdit;

// Column order that EditorWith fills: the share sits at index 3, the column the tests read and
// write with GetItemText and SetItemText.
const QStringList kChosenTitles = {"id", "用水类型", "价格", "比例"};
const QStringList kSecondTitles = {"id", "用水类型", "价格"};
// The acceptance a test sends by hand for a held save; any reply sent with it lets the chain go on
// to its next request.
const ResultSetBuilder kWaterAccepted = ResultSetBuilder::Outcome(1, "提示", "  保存成功!");

// Fixture for the editor tests: SetUp opens the survey, EditorWith sets the rows, and Mark with
// CodesSince or Params reads back what a click sent. A test takes its mark after the editor has
// opened when the four load requests should stay out of the result.
class WaterTypeEditTest : public ConnectionTest {
protected:
    // ASSERT leaves SetUp at the first null, and gtest then skips the test body, so the tests may
    // use survey without checking it.
    void SetUp() override {
        ConnectionTest::SetUp();
        ASSERT_NE(Open(), nullptr);
        survey = OpenSurvey();
        ASSERT_NE(survey, nullptr);
    }

    // Opens the editor over upper rows (id, share) and lower rows (ids).
    W* EditorWith(const QList<std::pair<int, QString>>& upper, const QList<int>& lower) {
        // The answers have to be set before the editor opens, because it asks for its lists while
        // opening. The pair {1, "0.7"} becomes the row "1", "类型1", "1.00", "0.7", and the lower id
        // 21 becomes "21", "费用21", "0.50".
        QList<QStringList> up;
        for (const auto& [id, share] : upper) up << QStringList{QString::number(id), "类型" + QString::number(id), "1.00", share};
        QList<QStringList> down;
        for (int id : lower) down << QStringList{QString::number(id), "费用" + QString::number(id), "0.50"};
        Answer(W::MSG_CHOSEN_TYPES, Rows(kChosenTitles, up));
        Answer(W::MSG_SECOND_CHOSEN, Rows(kSecondTitles, down));
        return OpenWaterTypeEdit(*survey);
    }
    // Picks one parameter out of each matching request, in sending order. For an upper save the
    // index counts from 0: 2 is the type's id, 3 the share, 4 the running number. A parameter that
    // is absent gives an empty value instead of a crash, so it shows up as a mismatch in the
    // comparison.
    QList<QByteArray> Params(int from, uint32_t code, int index) {
        QList<QByteArray> values;
        for (const ParsedRequest& r : RequestsSince(from, code)) values << r.params.value(index);
        return values;
    }
    // Clicks save and waits until the whole chain has run, so the codes returned include the
    // survey's reload as well as the editor's own requests. The wait uses EXPECT because gtest's
    // ASSERT cannot stand in a function that returns a value.
    QList<uint32_t> Save(W& editor) {
        const int from = Mark();
        Click(editor, W::IDC_SAVE);
        EXPECT_TRUE(WaitIdle());
        return CodesSince(from);
    }

    YKBZ_Survey* survey = nullptr;
    // Records the message boxes and gathers them until Clear, so a test that opens several editors
    // either clears it or counts across all of them.
    MessageBoxHook boxes;
};

}  // namespace

// The exact code list proves the order of the loads, and the block comparison proves that the
// first two go without parameters while the last two carry 201, the same value the saves send as
// their second parameter.
TEST_F(WaterTypeEditTest, TheEditorLoadsItsFourListsOneAfterTheOther) {
    const int from = Mark();
    W* editor = OpenWaterTypeEdit(*survey);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8604, 8614, 8624, 8634}));
    const QList<ParsedRequest> sent = RequestsSince(from);
    const HWND h = editor->GetSafeHwnd();
    EXPECT_EQ(sent[0].block, RequestBlock(3, h, 8604).Bytes());
    EXPECT_EQ(sent[1].block, RequestBlock(3, h, 8614).Bytes());
    EXPECT_EQ(sent[2].block, RequestBlock(3, h, 8624).AddParam("201").Bytes());
    EXPECT_EQ(sent[3].block, RequestBlock(3, h, 8634).AddParam("201").Bytes());
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_EQ(editor->GetTemplateId(), 165);
    EXPECT_EQ(editor->Types().GetItemCount(), 4);
    EXPECT_EQ(editor->SecondTypes().GetItemCount(), 3);
    EXPECT_EQ(editor->Chosen().GetItemCount(), 1);
    EXPECT_EQ(editor->SecondChosen().GetItemCount(), 1);
    // Columns 0 to 2 must have a lock above 0 and columns 3 and 4 none, which leaves the share
    // column open for typing. Comparing the two conditions checks both halves in one loop.
    for (int c = 0; c < 5; ++c) EXPECT_EQ(editor->Chosen().m_locked[size_t(c)] > 0, c < 3) << c;
    EXPECT_EQ(editor->SecondChosen().GetColumnWidth(0), 20);
    EXPECT_EQ(editor->SecondChosen().GetTextBkColor(), COLORREF(0xFFFFE1));
}

// New rows go in at index 0, so the list reads in reverse order of the moves: type 2, type 2 again
// and then type 1 end up as 1, 2, 2. The same type may stand in the list twice.
TEST_F(WaterTypeEditTest, MovesCopyTypeAndPriceToTheTopAndRemovalsKeepTheirIndex) {
    W* editor = EditorWith({}, {});
    ASSERT_NE(editor, nullptr);
    // Nothing marked: nothing moves.
    Click(*editor, W::IDC_MOVE_UPPER);
    EXPECT_EQ(editor->Chosen().GetItemCount(), 0);

    ClickRow(editor->Types(), 1);  // 非居民用水
    Click(*editor, W::IDC_MOVE_UPPER);
    Click(*editor, W::IDC_MOVE_UPPER);  // the same type twice
    ClickRow(editor->Types(), 0);
    const QRect r = RowRect(editor->Types(), 0);
    // A double click on a type moves it just as ">>" does; this is the third move, and the button
    // is not pressed for it.
    QTest::mouseDClick(Viewport(editor->Types()), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
    ASSERT_EQ(editor->Chosen().GetItemCount(), 3);
    EXPECT_EQ(editor->Chosen().GetItemData(0), 1u);
    EXPECT_EQ(FromGbk(editor->Chosen().GetItemText(0, 1)), QStringLiteral("居民生活用水"));
    EXPECT_EQ(FromGbk(editor->Chosen().GetItemText(0, 2)), QStringLiteral("2.80"));
    // The catalogue has no share to copy, so the cell stays empty until the user types one, and an
    // empty share adds nothing to the sum.
    EXPECT_TRUE(editor->Chosen().GetItemText(0, 3).isEmpty());
    EXPECT_EQ(editor->Chosen().GetItemData(1), 2u);
    EXPECT_EQ(editor->Chosen().GetItemData(2), 2u);

    // The lower pair: 1011 to 1048.
    ClickRow(editor->SecondTypes(), 2);
    Click(*editor, W::IDC_MOVE_LOWER);
    ClickRow(editor->SecondTypes(), 0);
    Click(*editor, W::IDC_MOVE_LOWER);
    ASSERT_EQ(editor->SecondChosen().GetItemCount(), 2);
    // The row moved first has been pushed down to index 1 by the second move.
    EXPECT_EQ(FromGbk(editor->SecondChosen().GetItemText(1, 1)), QStringLiteral("垃圾处理费"));

    // "<<" twice without a click removes two neighbours; the index stays.
    ClickRow(editor->Chosen(), 0);
    Click(*editor, W::IDC_REMOVE_UPPER);
    Click(*editor, W::IDC_REMOVE_UPPER);
    ASSERT_EQ(editor->Chosen().GetItemCount(), 1);
    // The first removal took type 1 and the second took the type 2 that had slid into index 0, so
    // one of the two equal rows is left.
    EXPECT_EQ(editor->Chosen().GetItemData(0), 2u);
    EXPECT_EQ(editor->ChosenRow(), 0);
    // A move above the marked row shifts it, so "<<" still removes the row marked ">".
    ClickRow(editor->SecondChosen(), 1);
    // The catalogue still has its row 0 marked from the earlier click, so this copies 污水处理费 a
    // second time, above the marked 垃圾处理费, whose index goes from 1 to 2.
    Click(*editor, W::IDC_MOVE_LOWER);
    EXPECT_EQ(editor->SecondChosenRow(), 2);
    Click(*editor, W::IDC_REMOVE_LOWER);
    ASSERT_EQ(editor->SecondChosen().GetItemCount(), 2);
    EXPECT_EQ(FromGbk(editor->SecondChosen().GetItemText(0, 1)), QStringLiteral("污水处理费"));
    // Had the mark stayed at index 1, "<<" would have removed a 污水处理费 and left 垃圾处理费 here.
    EXPECT_EQ(FromGbk(editor->SecondChosen().GetItemText(1, 1)), QStringLiteral("污水处理费"));

    // A catalogue without 价格: only the type is copied.
    Answer(DictRequests::MSG_WATER_TYPE_CATALOGUE, Rows({"id", "用水类型"}, {{"9", "消防用水"}}));
    editor = EditorWith({}, {});
    ASSERT_NE(editor, nullptr);
    ClickRow(editor->Types(), 0);
    Click(*editor, W::IDC_MOVE_UPPER);
    ASSERT_EQ(editor->Chosen().GetItemCount(), 1);
    EXPECT_EQ(FromGbk(editor->Chosen().GetItemText(0, 1)), QStringLiteral("消防用水"));
    EXPECT_TRUE(editor->Chosen().GetItemText(0, 2).isEmpty());
}

TEST_F(WaterTypeEditTest, TheSharesMustAddUpToOne) {
    // The sum is compared with a small tolerance: 1.0000004 passes, while 1.00001 and 0.999 do
    // not. Text that is no number counts as 0, so "abc" with "1" passes and goes out as 0.0000.
    // Shares are sent with four decimals, which turns 0.5000004 into 0.5000.
    const struct {
        QStringList shares;
        bool accepted;
        // The share parameter of each upper save in row order; empty where the check refuses and
        // nothing may be sent.
        QList<QByteArray> sent;
    } cases[] = {
        {{"0.3", "0.3", "0.4"}, true, {"0.3000", "0.3000", "0.4000"}},
        {{"0.333", "0.333", "0.333"}, false, {}},
        {{"1"}, true, {"1.0000"}},
        {{"abc", "1"}, true, {"0.0000", "1.0000"}},
        {{"0.5", "0.5000004"}, true, {"0.5000", "0.5000"}},
        {{"0.5", "0.50001"}, false, {}},
        {{"", ""}, false, {}},
    };
    for (const auto& c : cases) {
        QList<std::pair<int, QString>> upper;
        for (int i = 0; i < c.shares.size(); ++i) upper << std::pair{i + 1, c.shares[i]};
        W* editor = EditorWith(upper, {});
        ASSERT_NE(editor, nullptr);
        // The hook gathers boxes over all the cases, so without this a refusal would also be
        // counted in the cases after it.
        boxes.Clear();
        const int from = Mark();
        Click(*editor, W::IDC_SAVE);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Params(from, W::MSG_SAVE_TYPE, 3), c.sent) << c.shares.join(' ').toStdString();
        if (c.accepted) {
            EXPECT_EQ(boxes.Count(), 0);
            EXPECT_FALSE(editor->IsWindowVisible());
        } else {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("比例之和必须为 1 ."));
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("比例"));
            EXPECT_EQ(boxes.Last().flags & MB_ICONMASK, MB_ICONEXCLAMATION);
            EXPECT_TRUE(editor->IsWindowVisible());
            // Looks at requests of any code, since a refused sum must stop the save before its
            // first request, not just before the upper rows.
            EXPECT_TRUE(RequestsSince(from).isEmpty());
        }
    }
}

// One 8644 goes out for each upper row, one 8654 for each lower row, then a single 8664, and last
// the survey's own 8545. The chain waits for each answer before it sends the next request.
TEST_F(WaterTypeEditTest, TheUpperRowsGoFirstThenTheLowerOnesThenTheSurveyReloads) {
    W* editor = EditorWith({{1, "0.7"}, {2, "0.3"}}, {21, 22});
    ASSERT_NE(editor, nullptr);
    const int from = Mark();
    EXPECT_EQ(Save(*editor), (QList<uint32_t>{8644, 8644, 8654, 8654, 8664, 8545}));
    // A finished save hides the editor but does not destroy it, so its handle can still be read
    // for the comparison.
    const HWND h = editor->GetSafeHwnd();
    const QList<ParsedRequest> upper = RequestsSince(from, W::MSG_SAVE_TYPE);
    // The last parameter is the row's place counted from 1, and the share typed as 0.7 goes out as
    // 0.7000.
    EXPECT_EQ(upper[0].block, RequestBlock(3, h, 8644).AddParam("-1").AddParam("201").AddParam("1").AddParam("0.7000").AddParam("1").Bytes());
    EXPECT_EQ(upper[1].block, RequestBlock(3, h, 8644).AddParam("-1").AddParam("201").AddParam("2").AddParam("0.3000").AddParam("2").Bytes());
    const QList<ParsedRequest> lower = RequestsSince(from, W::MSG_SAVE_SECOND);
    // The lower rows are counted from 1 again and carry no share.
    EXPECT_EQ(lower[0].block, RequestBlock(3, h, 8654).AddParam("-1").AddParam("201").AddParam("21").AddParam("1").Bytes());
    EXPECT_EQ(lower[1].block, RequestBlock(3, h, 8654).AddParam("-1").AddParam("201").AddParam("22").AddParam("2").Bytes());
    const QList<ParsedRequest> reload = RequestsSince(from, YKBZ_Survey::MSG_WATER_USE_LIST);
    ASSERT_EQ(reload.size(), 1);
    // The reload has to carry the survey's handle and not the editor's, because it is the survey
    // that shows the new list.
    EXPECT_EQ(reload[0].handle, survey->GetSafeHwnd());
    EXPECT_FALSE(editor->IsWindowVisible());
    EXPECT_EQ(boxes.Count(), 0);

    // Two upper rows and no lower ones: no 8654.
    editor = EditorWith({{1, "0.5"}, {2, "0.5"}}, {});
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Save(*editor), (QList<uint32_t>{8644, 8644, 8664, 8545}));
    EXPECT_FALSE(editor->IsWindowVisible());

    // No upper rows: nothing, whatever the lower list holds; nor without a 比例 column.
    editor = EditorWith({}, {21});
    ASSERT_NE(editor, nullptr);
    // No box appears either, though an empty list does not add up to 1: having no upper rows ends
    // the save before the sum is checked.
    EXPECT_TRUE(Save(*editor).isEmpty());
    EXPECT_TRUE(editor->IsWindowVisible());
    Answer(W::MSG_CHOSEN_TYPES, Rows({"id", "用水类型", "份额"}, {{"1", "居民", "1"}}));
    editor = OpenWaterTypeEdit(*survey);
    ASSERT_NE(editor, nullptr);
    // The share column is found by its title. Under the title 份额 the row's "1" is not taken as a
    // share, though it would add up.
    EXPECT_TRUE(Save(*editor).isEmpty());
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(WaterTypeEditTest, ARefusalStopsTheChainAndSaveStartsAgainAtTheTop) {
    W* editor = EditorWith({{1, "0.5"}, {4, "0.25"}, {2, "0.25"}}, {21});
    ASSERT_NE(editor, nullptr);
    // The shares add up to 1, so the chain starts; type 4 is refused as the second request, and
    // neither type 2 nor the lower row is sent.
    EXPECT_EQ(Save(*editor), (QList<uint32_t>{8644, 8644}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  特种行业用水需另行审批!"));
    EXPECT_TRUE(editor->IsWindowVisible());
    // The refused row is at index 1, but the selection already stands on the row after it.
    EXPECT_EQ(editor->Chosen().GetNextItem(-1, LVNI_SELECTED), 2);

    // The refused type removed, 保 存 again: from the top with flag 1, then the lower chain.
    ClickRow(editor->Chosen(), 1);
    Click(*editor, W::IDC_REMOVE_UPPER);
    // Removing type 4 leaves 0.5 and 0.25, so the last share is raised to bring the sum back to 1;
    // otherwise the save would end at the box.
    editor->Chosen().SetItemText(1, 3, "0.5");
    const int from = Mark();
    EXPECT_EQ(Save(*editor), (QList<uint32_t>{8644, 8644, 8654, 8664, 8545}));
    EXPECT_EQ(Params(from, W::MSG_SAVE_TYPE, 4), (QList<QByteArray>{"1", "2"}));
    // Type 1 is sent again although it was accepted the first time: the editor keeps no record of
    // rows already saved.
    EXPECT_EQ(Params(from, W::MSG_SAVE_TYPE, 2), (QList<QByteArray>{"1", "2"}));
}

TEST_F(WaterTypeEditTest, WhatTheUserDoesDuringTheUpperChainChangesOnlyRowsNotYetSent) {
    W* editor = EditorWith({{1, "0.2"}, {2, "0.3"}, {3, "0.3"}, {5, "0.2"}}, {});
    ASSERT_NE(editor, nullptr);
    // Holding the upper saves stops the chain between two requests, which gives the test time to
    // act as the user before it sends each reply itself.
    HeldRequests held;
    held.Hold(client.Server(), W::MSG_SAVE_TYPE);
    const int from = Mark();
    Click(*editor, W::IDC_SAVE);
    ASSERT_TRUE(held.WaitFor(1));
    EXPECT_EQ(held.At(0).params.value(2), QByteArray("1"));
    EXPECT_TRUE(editor->Saving());

    // The third row's share typed anew, the first row chosen by hand, the second row removed.
    editor->Chosen().SetItemText(2, 3, "0.55");
    ClickRow(editor->Chosen(), 1);
    Click(*editor, W::IDC_REMOVE_UPPER);
    // A selection made by hand must not steer the chain: the next row sent is the one after type
    // 1, not the row clicked here.
    ClickRow(editor->Chosen(), 0);
    Reply(held.At(0), kWaterAccepted);
    ASSERT_TRUE(held.WaitFor(2));
    EXPECT_EQ(held.At(1).params.value(2), QByteArray("3"));
    EXPECT_EQ(held.At(1).params.value(3), QByteArray("0.5500"));
    // Type 3 was third when the save began, but with type 2 gone it is sent as number 2.
    EXPECT_EQ(held.At(1).params.value(4), QByteArray("2"));
    Reply(held.At(1), kWaterAccepted);
    ASSERT_TRUE(held.WaitFor(3));
    EXPECT_EQ(held.At(2).params.value(2), QByteArray("5"));
    // Cleared before the last reply, so that a fourth upper save, if the chain wrongly sent one,
    // would be answered and counted below instead of being held.
    client.Server().ClearHandler(W::MSG_SAVE_TYPE);
    Reply(held.At(2), kWaterAccepted);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(RequestsSince(from, W::MSG_SAVE_TYPE).size(), 3);
    EXPECT_EQ(RequestsSince(from, YKBZ_Survey::MSG_WATER_USE_LIST).size(), 1);
    EXPECT_FALSE(editor->IsWindowVisible());
}

TEST_F(WaterTypeEditTest, TheEditorAndItsBoxEndWhenTheSurveyEnds) {
    // The survey ends by its × while the editor's refusal box is up over the editor: the box's
    // loop ends and the editor goes with the survey, so nothing saves behind a hidden survey.
    W* editor = EditorWith({{1, "0.5"}, {2, "0.4"}}, {});
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->IsWindowVisible());
    // Lets a real QMessageBox run its own loop, which this test needs; the other tests just read
    // the recorded boxes.
    MessageBoxHook::Pause shown;
    bool boxShown = false;
    bool closedByTest = false;
    // The save click does not return while the box is up, so the survey has to be closed from
    // inside the box's loop. The queued call is placed first and runs there, and its references
    // stay good because the click below is still on the stack.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            QPointer<QMessageBox> box;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
            }
            boxShown = box != nullptr;
            if (!box) return;
            // Ends the box after three seconds if the survey's end did not, so that a failure is
            // reported instead of hanging the run. The QPointer is null once the box is destroyed,
            // and a late timer then returns before touching closedByTest.
            QTimer::singleShot(3000, qApp, [box, &closedByTest] {
                if (!box) return;
                closedByTest = true;
                box->done(0);
            });
            Click(*survey, YKBZ_Survey::IDC_CLOSE_SMALL);
        },
        Qt::QueuedConnection);
    const int from = Mark();
    // Returns once the box has ended.
    Click(*editor, W::IDC_SAVE);
    EXPECT_TRUE(boxShown) << "the editor showed no box";
    EXPECT_FALSE(closedByTest) << "the box ran on after the survey had ended";
    EXPECT_FALSE(survey->IsWindowVisible());
    EXPECT_FALSE(editor->IsWindowVisible()) << "the editor stayed on screen without its survey";
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(RequestsSince(from, W::MSG_SAVE_TYPE).isEmpty());
}
