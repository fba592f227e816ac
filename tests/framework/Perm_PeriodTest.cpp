// The permission-period page and its period dialog: the path and periods of a node, the ranges
// and times sent, the range checks and deleting a period.
#include "PermPageFixture.h"

using namespace perm_test;

namespace {

// ---------------------------------------------------------------------------------------------
// Permission periods.
TEST_F(PermPagesTest, PeriodTreeClickShowsThePathAndListsThePeriods) {
    auto* page = Page<Perm_Period>(4);
    ASSERT_NE(page, nullptr);
    // The mark is taken before the page is shown, so the tree request the page sends on showing
    // counts as later than it. Taken afterwards, that request could fall before the mark and be
    // missed.
    int mark = Mark();
    Show(kPeriodId);
    ASSERT_TRUE(Request(kPermTree, mark));
    ASSERT_TRUE(WaitUntil([&] { return page->PermTree().GetCount() == 8u; }));
    // A check that nothing was sent means something only once traffic has settled. Without this
    // wait the zero count below could pass just because a request was still on its way.
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(RequestCount(kPeriods, mark), 0) << "the tree alone lists nothing";
    EXPECT_EQ(page->PermTree().GetSelectedItem(), nullptr);

    // No node: "增加" and "删除" do nothing.
    EXPECT_FALSE(OpensADialog([&] {
        Press(*page, 1003);
        Press(*page, 1004);
    }));

    mark = Mark();
    ClickLabel(page->PermTree(), FindNode(page->PermTree(), "购票"));
    // The control holds GBK bytes, so they are converted before the comparison. The path ends each
    // name with a backslash, the selected node's included, which is why the top node alone reads
    // "票据管理\".
    EXPECT_EQ(FromGbk(page->GetDlgItemText(1001)), QString::fromUtf8("票据管理\\购票\\"));
    auto periods = Request(kPeriods, mark);
    ASSERT_TRUE(periods);
    EXPECT_EQ(periods->params, QList<QByteArray>{"11544"});
    EXPECT_EQ(periods->kind, 1u);
    ASSERT_TRUE(WaitUntil([&] { return page->PeriodList().GetItemCount() == 2; }));
    ASSERT_TRUE(client.WaitIdle());

    // A node of id 0 lists its periods (none); the earlier rows go.
    mark = Mark();
    ClickLabel(page->PermTree(), FindNode(page->PermTree(), "票据管理"));
    auto top = Request(kPeriods, mark);
    // Id 0 is still a valid id to ask for, unlike the negative id in the next test. The request
    // goes out, and its empty answer must clear the two rows left by the node clicked before.
    ASSERT_TRUE(top);
    EXPECT_EQ(top->params, QList<QByteArray>{"0"});
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(page->PeriodList().GetItemCount(), 0);
    EXPECT_EQ(FromGbk(page->GetDlgItemText(1001)), QString::fromUtf8("票据管理\\"));
}

TEST_F(PermPagesTest, PeriodNodeWithANegativeIdListsNothingAndAddsNothing) {
    // The handler is replaced before the page is shown, because showing the page is what fetches
    // the tree. The single row gives a root node whose last column, the id used for periods, is
    // -3.
    client.Server().SetHandler(kPermTree, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"节点", "父节点", "层", "名称", "权限"});
        t.AddRow({"1", "-1", "0", "禁用", "-3"});
        return DevReply::Of(t);
    });
    auto* page = Page<Perm_Period>(4);
    Show(kPeriodId);
    ASSERT_TRUE(WaitUntil([&] { return page->PermTree().GetCount() == 1u; }));
    const int mark = Mark();
    ClickLabel(page->PermTree(), page->PermTree().GetRootItem());
    const bool opened = OpensADialog([&] { Press(*page, 1003); });
    // The click and the button press are both finished here, so one wait covers any request either
    // of them could have caused before the count is checked.
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_FALSE(opened);
    EXPECT_EQ(RequestCount(kPeriods, mark), 0);
    // The path follows the selection even for a negative id; only the listing and the add dialog
    // are held back.
    EXPECT_EQ(FromGbk(page->GetDlgItemText(1001)), QString::fromUtf8("禁用\\"));
}


TEST_F(PermPagesTest, PeriodAddUnchangedSendsTheFullRangesAndTheTimes) {
    auto* page = ShowPeriodsOf("购票");
    ASSERT_NE(page, nullptr);
    // The page's own listing has to be finished first, so that the later check for a new listing
    // cannot be met by this one.
    ASSERT_TRUE(WaitUntil([&] { return page->PeriodList().GetItemCount() == 2; }));
    MessageBoxHook boxes;
    int mark = Mark();
    // These values are filled in by the callback and checked after the dialog ends. An ASSERT
    // inside a lambda leaves only the lambda, so the starting values are ones that fail the checks
    // below if the callback stops early.
    int comboItems = -1;
    bool deptHidden = false, deptDisabled = false;
    // The callback runs while the dialog is open, and the returned value is the dialog's result.
    // The mark is captured by reference: its first value finds the department request, and it is
    // moved just before the confirming press.
    const int result = RunPeriodAdd(*page, [&](Perm_PeriodAdd& add) {
        EXPECT_EQ(add.GetTemplateId(), 284);
        auto depts = Request(kPeriodDepts, mark);
        ASSERT_TRUE(depts);
        EXPECT_EQ(depts->kind, 2u);
        EXPECT_EQ(depts->form, ParsedRequest::Form::Simple);
        ASSERT_TRUE(WaitUntil([&] { return add.DeptCombo().GetCount() == 3; }));
        ASSERT_TRUE(client.WaitIdle());
        EXPECT_TRUE(client.MainWnd().GetModalFlag()) << "held while the dialog runs";
        // A second department list changes nothing once the combo has items.
        ResultSetBuilder other(QStringList{"id", "部门"});
        other.AddRow({"9", "其他"});
        // This answers the same department request a second time with one different row. The count
        // must stay at 3: 1 would mean the list was replaced, and 4 that it was appended to.
        ASSERT_TRUE(client.Server().SendReply(client.ClientId(), *depts, DevReply::Of(other)));
        ASSERT_TRUE(client.WaitIdle());
        comboItems = add.DeptCombo().GetCount();
        EXPECT_EQ(add.DeptCombo().GetCurSel(), -1) << "no department selected";
        // Visibility is asked relative to the dialog, so the result reflects the control's own
        // hidden state and not whether the dialog itself is on screen.
        deptHidden = !add.GetDlgItem(1059)->GetWidget()->isVisibleTo(add.GetWidget());
        deptDisabled = !add.GetDlgItem(1012)->IsWindowEnabled();
        EXPECT_EQ(add.GetDlgItemText(1001), QByteArray("2000"));
        EXPECT_EQ(add.GetDlgItemText(1020), QByteArray("7"));
        // 8:05:00 on 2 March 2009 and 23:59:59 on the same day.
        add.GetDlgItemAs<DateTimeCtrl>(1013)->SetTime(QDateTime(QDate(2009, 3, 2), QTime(8, 5, 0)));
        add.GetDlgItemAs<DateTimeCtrl>(1049)->SetTime(QDateTime(QDate(2009, 3, 2), QTime(23, 59, 59)));
        EXPECT_TRUE(add.GetWidget()->grab().save(testutil::ArtefactDir() + "/perm-period-add.png"));
        mark = Mark();
        Press(add, 1005);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(comboItems, 3);
    EXPECT_TRUE(deptHidden);
    EXPECT_TRUE(deptDisabled);
    auto sent = Request(kAddPeriod, mark);
    ASSERT_TRUE(sent);
    // After the node id come four from/to pairs in the order year, month, day, weekday, then -1
    // for no department, then the two times. The quotes are part of each time parameter, and its
    // parts carry no leading zeros: 8:05:00 on 2 March goes as '2009-3-2 8:5:0'.
    EXPECT_EQ(sent->params, (QList<QByteArray>{"11544", "2000", "2999", "1", "12", "1", "31", "1", "7", "-1",
                                               "'2009-3-2 8:5:0'", "'2009-3-2 23:59:59'", "10001", "''", "1"}));
    ASSERT_TRUE(Request(kPeriods, mark)) << "the answer lists the periods again";
    ASSERT_TRUE(client.WaitIdle());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  增加周期成功!"));
    // The flag seen set while the dialog ran must be cleared again once it has ended.
    EXPECT_FALSE(client.MainWnd().GetModalFlag());
}

TEST_F(PermPagesTest, PeriodRangeChecks) {
    auto* page = ShowPeriodsOf("领票");
    ASSERT_NE(page, nullptr);

    struct Field {
        int id;
        const char* text;
    };
    struct Case {
        const char* what;
        std::vector<Field> edits;
        // Ids of the check boxes to clear. 1113 governs the month pair and 1062 the day pair; 1122
        // governs the two times, as the test with the times switched off shows.
        std::vector<int> untick;
        bool passes;
        // Parameters 2..9 when it passes.
        std::vector<QByteArray> ranges;
    };
    // The values sent when no field is edited. They are also the widest ranges accepted: 1999,
    // 3000, month 0 or 13 and day 0 or 32 are each refused below.
    const std::vector<QByteArray> full{"2000", "2999", "1", "12", "1", "31", "1", "7"};
    // A range passes only if its start is strictly below its end: 2010 to 2011 is accepted, 2010
    // to 2010 is not. Editing only the starting day to 31 therefore fails, since the end is
    // already 31. An unticked range is sent as -1 for both ends and its order is not checked, so
    // month 9 to 2 passes once 1113 is cleared. At least one of the five boxes must stay ticked.
    const Case cases[] = {
        {"unchanged", {}, {}, true, full},
        {"all five unticked", {}, {1064, 1113, 1062, 1118, 1122}, false, {}},
        {"year 2010 to 2010", {{1001, "2010"}, {1002, "2010"}}, {}, false, {}},
        {"year 2010 to 2011", {{1001, "2010"}, {1002, "2011"}}, {}, true,
         {"2010", "2011", "1", "12", "1", "31", "1", "7"}},
        {"year 1999", {{1001, "1999"}}, {}, false, {}},
        {"year to 3000", {{1002, "3000"}}, {}, false, {}},
        {"month 3 to 3", {{1015, "3"}, {1016, "3"}}, {}, false, {}},
        {"month 3 to 4", {{1015, "3"}, {1016, "4"}}, {}, true, {"2000", "2999", "3", "4", "1", "31", "1", "7"}},
        {"month 0", {{1015, "0"}}, {}, false, {}},
        {"month to 13", {{1016, "13"}}, {}, false, {}},
        {"day 0", {{1017, "0"}}, {}, false, {}},
        {"day to 32", {{1018, "32"}}, {}, false, {}},
        {"day 31 to 31", {{1017, "31"}}, {}, false, {}},
        {"weekday from 7", {{1019, "7"}, {1020, "7"}}, {}, false, {}},
        {"weekday from 7 to 9", {{1019, "7"}, {1020, "9"}}, {}, false, {}},
        {"weekday from 0", {{1019, "0"}}, {}, false, {}},
        {"weekday 6 to 7", {{1019, "6"}, {1020, "7"}}, {}, true, {"2000", "2999", "1", "12", "1", "31", "6", "7"}},
        {"bad ranges left off", {{1015, "9"}, {1016, "2"}}, {1113}, true,
         {"2000", "2999", "-1", "-1", "1", "31", "1", "7"}},
        {"only the time", {}, {1064, 1113, 1062, 1118}, true, {"-1", "-1", "-1", "-1", "-1", "-1", "-1", "-1"}},
    };
    MessageBoxHook boxes;
    for (const Case& c : cases) {
        int mark = Mark();
        int refusals = 0;
        QByteArray monthAfter;
        const int result = RunPeriodAdd(*page, [&](Perm_PeriodAdd& add) {
            ASSERT_TRUE(WaitUntil([&] { return add.DeptCombo().GetCount() == 3; }));
            ASSERT_TRUE(client.WaitIdle());
            for (const Field& f : c.edits) add.GetDlgItem(f.id)->SetWindowText(f.text);
            for (int id : c.untick) add.GetDlgItemAs<Button>(id)->SetCheck(BST_UNCHECKED);
            // One hook serves the whole loop and also records the success boxes of earlier cases,
            // so refusals are counted as the difference across this press.
            const int before = boxes.Count();
            mark = Mark();
            Press(add, 1005);
            refusals = boxes.Count() - before;
            monthAfter = add.IsCreated() ? add.GetDlgItemText(1015) : QByteArray();
            // Only a refused press leaves the dialog open. Its fields are read first, then 1006
            // ends it, which gives the IDCANCEL expected below.
            if (add.IsCreated() && add.GetResult() != IDOK && refusals) {
                // The dialog stays open with the user's values.
                for (const Field& f : c.edits) EXPECT_EQ(add.GetDlgItemText(f.id), QByteArray(f.text)) << c.what;
                Press(add, 1006);
            }
        });
        if (!c.passes) {
            EXPECT_EQ(result, IDCANCEL) << c.what;
            ASSERT_EQ(refusals, 1) << c.what;
            EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8("失败"));
            EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("    设置周期的范围不符合要求."));
            // The wait comes before the zero count, so that a request sent in spite of the refusal
            // would have arrived by then.
            ASSERT_TRUE(client.WaitIdle());
            EXPECT_EQ(RequestCount(kAddPeriod, mark), 0) << c.what;
            continue;
        }
        EXPECT_EQ(result, IDOK) << c.what;
        EXPECT_EQ(refusals, 0) << c.what;
        auto sent = Request(kAddPeriod, mark);
        ASSERT_TRUE(sent) << c.what;
        // The size is asserted and not merely expected, because the lines below index into the
        // list and would read past the end of a shorter one.
        ASSERT_EQ(sent->params.size(), 15) << c.what;
        EXPECT_EQ(sent->params[0], QByteArray("11564"));
        // Skips the node id at index 0 and takes the eight range values at indexes 1 to 8. For
        // "month 3 to 4" these are 2000, 2999, 3, 4, 1, 31, 1, 7.
        EXPECT_EQ(sent->params.mid(1, 8), QList<QByteArray>(c.ranges.begin(), c.ranges.end())) << c.what;
        EXPECT_EQ(sent->params[9], QByteArray("-1")) << "the department is never chosen";
        // The time check stays on in every passing case: both times go as date-time literals.
        EXPECT_TRUE(sent->params[10].size() > 2 && sent->params[10].startsWith("'") && sent->params[10].endsWith("'"))
            << c.what;
        // Lets the answer to this add, and the success box that comes with it, finish before the
        // next case. A late box would otherwise be counted there as a refusal.
        ASSERT_TRUE(client.WaitIdle());
    }
}

// Letters in a range's field: the data exchange's box alone answers them, once, and the press
// ends there: the dialog stays open with what the clerk typed, the keyboard in the refused field,
// and nothing is sent.
TEST_F(PermPagesTest, ALetterInARangeIsRefusedByOneBoxAndSendsNothing) {
    auto* page = ShowPeriodsOf("购票");
    ASSERT_NE(page, nullptr);
    // The last case differs from the range checks: an unticked range may hold numbers in the wrong
    // order, but its text must still be a whole number, because the fields are read before the
    // ticks matter.
    const struct {
        const char* what;
        int field;
        const char* typed;
        int untick;  // a range's check box unticked first, 0 for none
        bool byEnter;
    } cases[] = {
        {"letters in 月（起）, 确定 clicked", 1015, "ab", 0, false},
        {"a letter after digits in 年（止）, Enter", 1002, "2010x", 0, true},
        {"a letter in an unticked range's 日（起）", 1017, "q", 1062, false},
    };
    MessageBoxHook boxes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int mark = 0;
        QStringList shown;
        bool open = false, focused = false;
        QByteArray kept;
        const int result = RunPeriodAdd(*page, [&](Perm_PeriodAdd& add) {
            ASSERT_TRUE(WaitUntil([&] { return add.DeptCombo().GetCount() == 3; }));
            ASSERT_TRUE(client.WaitIdle());
            if (c.untick) Click(add, c.untick);
            Type(add, c.field, QString::fromLatin1(c.typed));
            const int before = boxes.Count();
            mark = Mark();
            if (c.byEnter) {
                // The key goes to the edit that holds the bad text, so this case covers confirming
                // from the keyboard instead of through the button.
                QTest::keyClick(add.GetDlgItem(c.field)->GetWidget(), Qt::Key_Return);
            } else {
                Click(add, 1005);
            }
            // Gathers the text of each box shown since the press. They are joined with a separator
            // below, so a second box, even with the same text, would make the comparison fail.
            for (int i = before; i < boxes.Count(); ++i) shown << boxes.Records()[size_t(i)].Text();
            open = add.IsCreated() && add.IsWindowVisible() && add.GetResult() != IDOK;
            // If the press closed the dialog, its controls can no longer be read; the check on the
            // open flag after the run reports the failure.
            if (!open) return;
            kept = add.GetDlgItemText(c.field);
            // Focus has to be read before the click on 1006, which ends the dialog.
            focused = add.GetDlgItem(c.field)->GetWidget()->hasFocus();
            Click(add, 1006);
        });
        EXPECT_EQ(shown.join(QStringLiteral(" | ")).toStdString(), "请输入一个整数。") << "one refusal, one box";
        EXPECT_TRUE(open) << "the refused press ended the dialog";
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(kept, QByteArray(c.typed)) << "the dialog keeps what the clerk typed";
        EXPECT_TRUE(focused) << "the refused field has not the keyboard";
        EXPECT_FALSE(SentSince(mark)) << "sent: " << ::testing::PrintToString(CodesSince(mark));
    }
}

TEST_F(PermPagesTest, PeriodTimesOffAreSentEmpty) {
    auto* page = ShowPeriodsOf("购票");
    ASSERT_NE(page, nullptr);
    MessageBoxHook boxes;
    int mark = 0;
    RunPeriodAdd(*page, [&](Perm_PeriodAdd& add) {
        // Clearing this box must empty both times and leave the four ranges as they were, so the
        // request keeps its length and order with '' in the two time positions.
        add.GetDlgItemAs<Button>(1122)->SetCheck(BST_UNCHECKED);
        mark = Mark();
        Press(add, IDOK);  // Enter confirms as "确定" does
    });
    auto sent = Request(kAddPeriod, mark);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->params.mid(1, 8), (QList<QByteArray>{"2000", "2999", "1", "12", "1", "31", "1", "7"}));
    EXPECT_EQ(sent->params[10], QByteArray("''"));
    EXPECT_EQ(sent->params[11], QByteArray("''"));
    ASSERT_TRUE(client.WaitIdle());

    // Cancelled: nothing is sent.
    for (int how : {1006, 1004, int(IDCANCEL)}) {
        // The three ways out must be alike: each gives IDCANCEL, and none sends an add request.
        mark = Mark();
        EXPECT_EQ(RunPeriodAdd(*page, [&](Perm_PeriodAdd& add) { Press(add, how); }), IDCANCEL);
        ASSERT_TRUE(client.WaitIdle());
        EXPECT_EQ(RequestCount(kAddPeriod, mark), 0) << how;
    }
}

TEST_F(PermPagesTest, AReplyForAClosedPeriodDialogIsDropped) {
    auto* page = ShowPeriodsOf("购票");
    ASSERT_NE(page, nullptr);
    std::optional<ParsedRequest> held;
    // The handler keeps the request and answers nothing, so the dialog can be closed while its
    // department list is still outstanding. The test then sends the answer itself, at a moment it
    // chooses.
    client.Server().SetHandler(kPeriodDepts, [&](const ParsedRequest& r) {
        held = r;
        return DevReply::NoReply();
    });
    HWND dialogHandle = 0;
    const int mark = Mark();
    EXPECT_EQ(RunPeriodAdd(*page, [&](Perm_PeriodAdd& add) {
                  // The handle is copied while the dialog exists, because it is needed after the
                  // dialog has gone.
                  dialogHandle = add.GetSafeHwnd();
                  ASSERT_TRUE(WaitUntil([&] { return held.has_value(); }));
                  Press(add, 1006);
              }),
              IDCANCEL);
    ASSERT_TRUE(held);
    EXPECT_FALSE(IsWindow(dialogHandle));
    // The request carries the handle of the window that asked. The late answer is therefore
    // addressed to a window that no longer exists, which is the situation under test.
    EXPECT_EQ(held->handle, uint32_t(dialogHandle));
    ASSERT_TRUE(client.Server().SendReply(client.ClientId(), *held, DevReply::Of(ResultSetBuilder(QStringList{"id", "部门"}))));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(RequestCount(kAddPeriod, mark), 0);
    EXPECT_EQ(page->PeriodList().GetItemCount(), 2) << "the page is untouched";
}

TEST_F(PermPagesTest, EnterConfirmsAndEscCancelsThePopUps) {
    auto* period = ShowPeriodsOf("购票");
    ASSERT_NE(period, nullptr);
    MessageBoxHook boxes;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        const int mark = Mark();
        const int result = RunPeriodAdd(*period, [&](Perm_PeriodAdd& add) {
            ASSERT_TRUE(client.WaitIdle());
            QWidget* edit = add.GetDlgItem(1001)->GetWidget();
            // The key is sent to an edit inside the dialog and not to a button, so the dialog
            // itself has to turn Enter and Esc into confirm and cancel.
            edit->setFocus();
            QTest::keyClick(edit, key);
        });
        ASSERT_TRUE(client.WaitIdle());
        EXPECT_EQ(result, key == Qt::Key_Return ? IDOK : IDCANCEL);
        EXPECT_EQ(RequestCount(kAddPeriod, mark), key == Qt::Key_Return ? 1 : 0);
    }

    auto* assign = ShowRoleAssign(0);
    ASSERT_NE(assign, nullptr);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        const int mark = Mark();
        const int result = RunStaffPick(*assign, [&](Perm_StaffPick& pick) {
            ASSERT_TRUE(DeptsListed(pick));
            ASSERT_TRUE(StaffListed(pick, 0));
            // One person is moved to the chosen list before the key is pressed, in both rounds.
            // Esc must then drop a choice that Enter would have sent.
            ClickRow(pick.StaffList(), 0);
            Press(pick, 1008);
            QWidget* list = pick.ChosenList().GetWidget();
            list->setFocus();
            QTest::keyClick(list, key);
            // With Enter the result is not expected at once, so the callback waits for IDOK before
            // returning. Esc needs no such wait.
            if (key == Qt::Key_Return) ASSERT_TRUE(WaitUntil([&] { return pick.GetResult() == IDOK; }));
        });
        ASSERT_TRUE(client.WaitIdle());
        EXPECT_EQ(result, key == Qt::Key_Return ? IDOK : IDCANCEL);
        EXPECT_EQ(RequestCount(kAddStaff, mark), key == Qt::Key_Return ? 1 : 0);
    }
    // The hook spans both loops. The one box comes from the Enter round of the period dialog; the
    // Esc round and both staff rounds must add none.
    EXPECT_EQ(boxes.Count(), 1) << "only the answer to the added period";
}

TEST_F(PermPagesTest, PeriodDeleteSendsTheSelectedPeriod) {
    auto* page = ShowPeriodsOf("购票");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return page->PeriodList().GetItemCount() == 2; }));
    MessageBoxHook boxes;
    int mark = Mark();
    // With no row selected the press must send nothing and show no box, which the total of one box
    // at the end also confirms.
    Press(*page, 1004);
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(RequestCount(kDeletePeriod, mark), 0) << "no period selected";

    ClickRow(page->PeriodList(), 1);
    mark = Mark();
    Press(*page, 1004);
    auto del = Request(kDeletePeriod, mark);
    ASSERT_TRUE(del);
    // The first parameter is the id of the selected period: the second row, index 1, gives 32. The
    // node's id is not sent.
    EXPECT_EQ(del->params, (QList<QByteArray>{"32", "10001", "''", "1"}));
    ASSERT_TRUE(Request(kPeriods, mark));
    ASSERT_TRUE(client.WaitIdle());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  删除周期成功!"));
    // The list was fetched again after the delete and still shows two rows, so the new answer
    // takes the place of the old rows and is not added below them.
    EXPECT_EQ(page->PeriodList().GetItemCount(), 2);
}

}  // namespace
