// The roster's filter editor: what it shows of the page's conditions, how 确定 rewrites them
// (dropped rows, quotes, the OR word, order, the limits), the cancel paths, and the page request
// that carries the edited filter.
#include "FilterBuilder.h"
#include "HrFilterUtil.h"
#include "HrFixture.h"
#include "HrGridUtil.h"
#include "MessageBoxHook.h"
#include "RSDA_FilterDlg.h"
#include "SkinLibrary.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <functional>

using namespace hr_test;

namespace {

// A row as the editor shows it: caption, operator, value 1, value 2, 条件.
QStringList EditorRow(RSDA_FilterDlg& dlg, int row) {
    QStringList cells;
    // Five cells match the editor's five columns. The control holds GBK bytes, so each text is
    // converted before it is compared with a QString literal.
    for (int c = 0; c < 5; ++c) cells << FromGbk(dlg.List().GetItemText(row, c));
    return cells;
}

QList<QStringList> EditorRows(RSDA_FilterDlg& dlg) {
    QList<QStringList> rows;
    for (int r = 0; r < dlg.List().GetItemCount(); ++r) rows << EditorRow(dlg, r);
    return rows;
}

// The fatal checks in EditGridCell return only from that helper. A failed edit marks the test as
// failed, but the steps after it still run.
void EditFilterCell(RSDA_FilterDlg& dlg, int row, int column, const QString& text) {
    EditGridCell(dlg.List(), row, column, text);
}

// Appends a row with "增加" and fills the cells given (empty texts are left alone).
void AddFilterRow(RSDA_FilterDlg& dlg, const QStringList& cells) {
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(RSDA_FilterDlg::IDC_ADD, BN_CLICKED), 0);
    // The new row is taken to be the last one, so the button's handler must have finished by the
    // time SendMessage returns.
    const int row = dlg.List().GetItemCount() - 1;
    for (int c = 0; c < cells.size(); ++c) {
        // An empty text must not reach the operator column: it is a drop-down without an empty
        // choice, and EditGridCell would fail with "is no choice".
        if (!cells[c].isEmpty()) EditFilterCell(dlg, row, c, cells[c]);
    }
}

class FilterEditorTest : public HrTest {
protected:
    void SetUp() override {
        HrTest::SetUp();
        // A fatal failure here keeps the test body from running, so the tests can use `roster`
        // without checking it for null.
        ASSERT_NE(ShowRoster(), nullptr);
    }

    // Presses 筛选 with `work` answering the editor; the editor it opened.
    void OpenEditor(const std::function<void(RSDA_FilterDlg&)>& work) {
        int opened = 0;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            // The cast to a reference throws if some other dialog opens, so `work` runs only on
            // the filter editor.
            auto& dlg = dynamic_cast<RSDA_FilterDlg&>(d);
            ++opened;
            EXPECT_TRUE(client.MainWnd().GetModalFlag()) << "the heartbeat runs while the editor is open";
            work(dlg);
        });
        // `work` runs inside this click, through the hook. That is why it may capture locals by
        // reference, and why the count and the lowered modal flag can be checked straight
        // afterwards. `work` itself has to end the dialog.
        Click(*roster, RSDA_StaffList::IDC_FILTER);
        EXPECT_EQ(opened, 1);
        EXPECT_FALSE(client.MainWnd().GetModalFlag());
    }

    // The page's conditions as the text built from them. Comparing it before and after an edit
    // shows whether the table changed in a way that matters to the filter.
    QByteArray Filter() { return BuildStaffFilter(roster->Filters()); }
};

}  // namespace

TEST_F(FilterEditorTest, ShowsItsColumnsAndTheCaptionAndOperatorChoices) {
    OpenEditor([&](RSDA_FilterDlg& dlg) {
        EXPECT_EQ(dlg.GetTemplateId(), 310);
        EXPECT_EQ(FromGbk(dlg.m_title), QStringLiteral("请输入筛选条件："));
        GridListCtrl& grid = dlg.List();
        const struct {
            const char* title;
            int width;
        } columns[] = {{"筛选条件", 180}, {"比较符", 120}, {"上阀值", 150}, {"下阀值", 150}, {"条件", 100}};
        // Fatal, because the loop below asks for each of the five columns by index.
        ASSERT_EQ(grid.GetColumnCount(), 5);
        for (int c = 0; c < 5; ++c) {
            LVCOLUMN col{};
            col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
            ASSERT_TRUE(grid.GetColumn(c, &col));
            EXPECT_EQ(FromGbk(col.text), QString::fromUtf8(columns[c].title));
            EXPECT_EQ(col.cx, columns[c].width);
            // The format word can carry other bits besides the alignment, so only the justify bits
            // are compared.
            EXPECT_EQ(col.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER);
        }
        // A COLORREF stores blue in the high byte and red in the low one: red E1, green FF, blue
        // FF, a pale cyan.
        EXPECT_EQ(grid.GetTextBkColor(), COLORREF(0xFFFFE1));
        EXPECT_TRUE(grid.GetStyle() & LVS_SINGLESEL);
        QStringList captions;
        for (const QByteArray& c : grid.m_choices[0]) captions << FromGbk(c);
        QStringList expected;
        for (const char* c : RSDA_StaffList::FilterCaptions()) expected << QString::fromUtf8(c);
        EXPECT_EQ(captions, expected);
        // The fixed count is needed beside the comparison above: a caption lost from
        // FilterCaptions() would be missing on both sides there and go unnoticed.
        EXPECT_EQ(captions.size(), 27);
        QStringList ops;
        for (const QByteArray& o : grid.m_choices[1]) ops << FromGbk(o);
        EXPECT_EQ(ops, (QStringList{"等于", "大于", "大于等于", "小于", "小于等于", "不等于", "包含", "介于", "是空",
                                    "不是空", "不包含", "不介于"}));
        EXPECT_TRUE(grid.m_useCombo[0] && grid.m_useCombo[1]);
        // The two values and 条件 are typed freely, so the OR word can arrive misspelt or with
        // blanks, and 确定 has to interpret it.
        EXPECT_FALSE(grid.m_useCombo[2] || grid.m_useCombo[3] || grid.m_useCombo[4]);
        for (int hidden : {1001, 1012, 1013}) EXPECT_FALSE(dlg.GetDlgItem(hidden)->IsWindowVisible()) << hidden;
        EXPECT_TRUE(dlg.GetDlgItem(RSDA_FilterDlg::IDC_CLOSE)->IsWindowVisible());
        EXPECT_EQ(grid.GetItemCount(), 0);
        // 删除 without a selected row does nothing; 增加 appends an empty row.
        Click(dlg, RSDA_FilterDlg::IDC_DELETE);
        Click(dlg, RSDA_FilterDlg::IDC_ADD);
        // One row is left, which shows both that 删除 had nothing to remove and that 增加 added
        // exactly one.
        EXPECT_EQ(EditorRows(dlg), (QList<QStringList>{{"", "", "", "", ""}}));
        Click(dlg, IDCANCEL);
    });
}

TEST_F(FilterEditorTest, OkRewritesTheTableFromTheKeptRowsInOrder) {
    OpenEditor([&](RSDA_FilterDlg& dlg) {
        // The quote inside the value is removed, so a'b is stored as ab. The exact word 或者 sets
        // orNext to 1.
        AddFilterRow(dlg, {"姓名", "包含", "a'b", "", "或者"});
        AddFilterRow(dlg, {"", "等于", "x"});              // no caption: dropped
        AddFilterRow(dlg, {"电话", "", "123"});            // no operator: dropped
        // Only the whole word counts: 或 here, and 或者 with a leading blank in the next row, both
        // give orNext 0.
        AddFilterRow(dlg, {"手机", "等于", "139", "", "或"});
        AddFilterRow(dlg, {"性别", "等于", "男", "", " 或者"});
        // The quotes around the second value are removed as well. As the last kept row it still
        // stores orNext 1, although no condition follows it.
        AddFilterRow(dlg, {"出生日期", "介于", "1980-1-1", "'1990-1-1'", "或者"});
        // 删除 takes the selected row.
        AddFilterRow(dlg, {"岗位", "是空"});
        // Seven rows were added, so 岗位 has index 6. After its removal and the two dropped rows,
        // rows 0, 3, 4 and 5 fill slots 0 to 3 without gaps.
        ClickRow(dlg.List(), 6);
        Click(dlg, RSDA_FilterDlg::IDC_DELETE);
        Click(dlg, IDOK);
    });
    const FilterTable& t = roster->Filters();
    const struct {
        const char* caption;
        uint32_t op;
        const char* v1;
        const char* v2;
        uint32_t orNext;
    } expected[] = {
        {"姓名", FilterOps::kLike, "ab", "", 1},
        {"手机", FilterOps::kEqual, "139", "", 0},
        {"性别", FilterOps::kEqual, "男", "", 0},
        {"出生日期", FilterOps::kBetween, "1980-1-1", "1990-1-1", 1},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(t[i].inUse, 1u) << i;
        EXPECT_EQ(FromGbk(FilterCondition::Text(t[i].caption)), QString::fromUtf8(expected[i].caption)) << i;
        EXPECT_EQ(t[i].op, expected[i].op) << i;
        EXPECT_EQ(FromGbk(FilterCondition::Text(t[i].value1)), QString::fromUtf8(expected[i].v1)) << i;
        EXPECT_EQ(FromGbk(FilterCondition::Text(t[i].value2)), QString::fromUtf8(expected[i].v2)) << i;
        EXPECT_EQ(t[i].orNext, expected[i].orNext) << i;
    }
    // The slots behind the packed conditions must be free. The fatal check stops at the first one
    // in use instead of reporting each.
    for (size_t i = std::size(expected); i < t.size(); ++i) ASSERT_EQ(t[i].inUse, 0u) << i;

    // Reopening shows the packed rows; 确定 without rows clears every condition.
    OpenEditor([&](RSDA_FilterDlg& dlg) {
        // The rows are rebuilt from the stored table, not from what was typed: orNext 0 comes back
        // as an empty 条件, so 或 is gone.
        EXPECT_EQ(EditorRows(dlg), (QList<QStringList>{{"姓名", "包含", "ab", "", "或者"},
                                                       {"手机", "等于", "139", "", ""},
                                                       {"性别", "等于", "男", "", ""},
                                                       {"出生日期", "介于", "1980-1-1", "1990-1-1", "或者"}}));
        while (dlg.List().GetItemCount() > 0) dlg.List().DeleteItem(0);
        Click(dlg, IDOK);
    });
    // No condition in use gives an empty text, without even a bare "where".
    EXPECT_EQ(Filter(), QByteArray());
    for (const FilterCondition& c : roster->Filters()) ASSERT_EQ(c.inUse, 0u);
}

TEST_F(FilterEditorTest, EveryCancelPathLeavesThePagesConditions) {
    // The condition is put straight into the page's table, so this test starts from a known filter
    // without pressing 确定 first.
    roster->Filters() = MakeFilterTable({{"姓名", FilterOps::kEqual, "张伟", ""}});
    const QByteArray before = Filter();
    const std::function<void(RSDA_FilterDlg&)> cancels[] = {
        [](RSDA_FilterDlg& dlg) { Click(dlg, IDCANCEL); },
        [](RSDA_FilterDlg& dlg) { QTest::keyClick(dlg.GetWidget(), Qt::Key_Escape); },
        [](RSDA_FilterDlg& dlg) { Click(dlg, RSDA_FilterDlg::IDC_CLOSE); },
    };
    for (const auto& cancel : cancels) {
        OpenEditor([&](RSDA_FilterDlg& dlg) {
            AddFilterRow(dlg, {"电话", "等于", "1"});
            // One row is added and the existing 张伟 is changed to 李强, so a leak of either kind of
            // edit would alter the filter text.
            EditFilterCell(dlg, 0, 2, QStringLiteral("李强"));
            cancel(dlg);
            EXPECT_EQ(dlg.GetResult(), IDCANCEL);
        });
        EXPECT_EQ(Filter(), before);
    }
    // A close button whose strip is missing ends the editor at once, cancelled: it never
    // shows.
    {
        SkinLibrary::ScopedMissing missing({"IDB_BTN_DLG_SIMPLE"});
        int shown = 0;
        // OpenEditor can't be used here, since it expects exactly one opening. This hook counts
        // any dialog that shows.
        Dialog::ScopedOpenHook hook([&](Dialog&) { ++shown; });
        Click(*roster, RSDA_StaffList::IDC_FILTER);
        EXPECT_EQ(shown, 0);
        // The flag must be down on this path too, even though the editor never appeared.
        EXPECT_FALSE(client.MainWnd().GetModalFlag());
    }
    EXPECT_EQ(Filter(), before);
}

TEST_F(FilterEditorTest, TheEditorsLimitsCutLongValuesAndRefuseMoreThan256Rows) {
    // Installed before the editor opens, so the refusal box is caught by the hook and can be read
    // back below.
    MessageBoxHook boxes;
    OpenEditor([&](RSDA_FilterDlg& dlg) {
        // 300 bytes of value: cut to 255, never inside a character (127 characters and a byte
        // would split the 128th).
        AddFilterRow(dlg, {"姓名", "等于", QStringLiteral("a") + QString(150, QChar(0x5F20))});
        // These rows go directly into the list, without the in-place editor. With the 姓名 row at
        // index 0, the row holding value i has index i, and the total is 257.
        for (int i = 1; i <= 256; ++i) {
            const int row = dlg.List().InsertItem(dlg.List().GetItemCount(), Gbk("电话"));
            dlg.List().SetItemText(row, 1, Gbk("等于"));
            dlg.List().SetItemText(row, 2, QByteArray::number(i));
        }
        Click(dlg, IDOK);
        // 257 kept rows: refused, the dialog stays.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  筛选条件不能超过256条."));
        EXPECT_TRUE(dlg.IsWindowVisible());
        // Removes the last row, the one with value 256. Exactly 256 rows remain, which is the
        // largest number 确定 accepts.
        dlg.List().DeleteItem(256);
        Click(dlg, IDOK);
        EXPECT_EQ(dlg.GetResult(), IDOK);
    });
    const FilterTable& t = roster->Filters();
    const QByteArray value = FilterCondition::Text(t[0].value1);
    // The letter takes one byte and each GBK character two, so 255 bytes are 1 + 127 * 2.
    EXPECT_EQ(value.size(), 255);
    EXPECT_EQ(FromGbk(value), QStringLiteral("a") + QString(127, QChar(0x5F20)));
    // The last kept row lands in slot 255 and carries the value 255, so the order held up to the
    // limit.
    EXPECT_EQ(t[255].inUse, 1u);
    EXPECT_EQ(FilterCondition::Text(t[255].value1), "255");
}

TEST_F(FilterEditorTest, TheNextPageRequestCarriesTheEditedFilterWithItsQuotesDoubled) {
    OpenEditor([&](RSDA_FilterDlg& dlg) {
        AddFilterRow(dlg, {"姓名", "包含", "张"});
        Click(dlg, IDOK);
    });
    // Closing the editor sends nothing.
    const int mark = Mark();
    EXPECT_FALSE(SentSince(mark));
    // Choosing a department asks for its first page, and that request is the one that has to carry
    // the new filter.
    ClickDept(kStaffedDept);
    const QList<QStringList> sent = PageRequests(mark);
    ASSERT_EQ(sent.size(), 1);
    // The parameters are node, filter, key and direction. The filter travels as a quoted literal,
    // so each quote inside it is doubled: like '%张%' is sent as like ''%张%''.
    EXPECT_EQ(sent[0], (QStringList{" 3", "'  where (aaa.u_id in (select u_id from t_yg where u_mc like ''%张%'')) '",
                                    " -1", " 1"}));
    // The sample server narrows the page to 张伟.
    EXPECT_EQ(RowIds(), (QList<int>{301}));
}

TEST_F(FilterEditorTest, ScreenshotOfThreeConditions) {
    // Declared outside the lambda because the picture is taken while the editor is open and
    // checked after it has closed.
    QImage shot;
    OpenEditor([&](RSDA_FilterDlg& dlg) {
        AddFilterRow(dlg, {"姓名", "包含", "张", "", "或者"});
        AddFilterRow(dlg, {"出生日期", "介于", "1970-1-1", "1990-12-31"});
        AddFilterRow(dlg, {"岗位", "等于", "营业员"});
        Click(dlg, IDOK);
    });
    OpenEditor([&](RSDA_FilterDlg& dlg) {
        // What the user sees: the rows with their captions, operators, values and 或者.
        EXPECT_EQ(EditorRows(dlg), (QList<QStringList>{{"姓名", "包含", "张", "", "或者"},
                                                       {"出生日期", "介于", "1970-1-1", "1990-12-31", ""},
                                                       {"岗位", "等于", "营业员", "", ""}}));
        // Brings the view up to date with the list's rows before the picture is taken.
        dlg.List().View()->Sync();
        shot = dlg.GetWidget()->grab().toImage();
        // The rows lie inside the shot, under the header.
        Rect row;
        ASSERT_TRUE(dlg.List().GetItemRect(2, &row, LVIR_BOUNDS));
        Rect list = dlg.List().GetWindowRect();
        // The row's rectangle is relative to the list and the list's is in screen coordinates.
        // Once the list's is converted to the dialog's client area, list.top + row.bottom can be
        // compared with the height of the shot.
        dlg.ScreenToClient(&list);
        EXPECT_LT(list.top + row.bottom, shot.height());
        Click(dlg, IDCANCEL);
    });
    // Also catches a lambda that returned early on a failed check, before the picture was taken.
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("hr_filter_editor.png")));
}
