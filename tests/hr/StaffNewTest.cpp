// The new-staff page: its combo chain on every showing, the form's presets, the add request in
// both modes byte for byte, and the answer.
#include "Button.h"
#include "Clock.h"
#include "DateTimeCtrl.h"
#include "HrFixture.h"
#include "MessageBoxHook.h"
#include "RSDA_StaffNew.h"

using namespace hr_test;
using SN = RSDA_StaffNew;

namespace {

// Drives the new-staff page against a test server and checks the controls it fills, the add
// requests it sends and the boxes it shows. The tests share one pattern: show the page, take a
// mark, act, then look only at requests recorded after that mark, so earlier traffic can't satisfy
// or spoil a check. Replies are replaced through server handlers, which must be installed before
// the action that triggers the request. The box hook is a member, so it is in place before the
// test body runs.
class StaffNewTest : public HrTest {
protected:
    SN* ShowStaffNew() { return ShowPage<SN>(SN::kFunctionId); }

    // The add requests since `mark`, their parameters.
    QList<QList<QByteArray>> Adds(int mark) const {
        // One inner list per request, so comparing with a one-element list also proves that the
        // add was sent exactly once.
        QList<QList<QByteArray>> out;
        for (const ParsedRequest& r : RequestsSince(mark, SN::MSG_ADD)) out << r.params;
        return out;
    }

    // The combo hands out GBK bytes; they are converted so that they compare with Unicode
    // literals.
    static QStringList ComboTexts(ComboBox& combo) {
        QStringList texts;
        for (int i = 0; i < combo.GetCount(); ++i) texts << FromGbk(combo.GetLBText(i));
        return texts;
    }

    static void SetRadio(SN& page, int id) { page.GetDlgItemAs<Button>(id)->Click(); }

    MessageBoxHook anyBox;
};

// Compared as a whole list, so a missing, extra or reordered request fails the test.
const QList<uint32_t> kStaffNewChain = {SN::MSG_DEPTS, SN::MSG_HISTORY, SN::MSG_NATIONS, SN::MSG_COUNTRIES,
                                        SN::MSG_MARRIAGES};

}  // namespace

TEST_F(StaffNewTest, ShowingRunsTheChainAndFillsEachComboOnce) {
    // The clock must be fixed before the page is shown, because the birthday preset is checked
    // against this date.
    Clock::Fixed now(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    // The module is opened before the mark, so requests made by opening it stay out of the chain.
    ASSERT_NE(OpenModule(), nullptr);
    int mark = Mark();
    SN* page = ShowStaffNew();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(CodesSince(mark), kStaffNewChain);
    for (const ParsedRequest& r : RequestsSince(mark)) {
        EXPECT_EQ(r.form, ParsedRequest::Form::Simple);
        EXPECT_EQ(r.kind, 1u);
    }
    EXPECT_EQ(ComboTexts(page->Combo(SN::IDC_DEPT)), (QStringList{"公司", "供水管理处", "营业所", "水质科", "办公室"}));
    EXPECT_EQ(ComboTexts(page->Combo(SN::IDC_HISTORY)), (QStringList{"赵建国", "钱秀英"}));
    // value(0) yields an empty string for an empty list, so an unfilled combo fails the check
    // without an out-of-range access.
    EXPECT_EQ(ComboTexts(page->Combo(SN::IDC_NATION)).value(0), QStringLiteral("汉族"));
    EXPECT_EQ(ComboTexts(page->Combo(SN::IDC_COUNTRY)), (QStringList{"中国", "新加坡"}));
    EXPECT_EQ(ComboTexts(page->Combo(SN::IDC_MARRIAGE)), (QStringList{"未婚", "已婚", "离异"}));
    EXPECT_EQ(ComboTexts(page->Combo(SN::IDC_SEX)), (QStringList{"男", "女"}));
    EXPECT_EQ(page->Combo(SN::IDC_SEX).GetCurSel(), 0);
    EXPECT_EQ(page->GetDlgItemAs<Button>(SN::IDC_FROM_HISTORY)->GetCheck(), BST_CHECKED);
    EXPECT_EQ(page->GetDlgItemAs<Button>(SN::IDC_CREATE)->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(page->GetDlgItemAs<DateTimeCtrl>(SN::IDC_BIRTHDAY)->GetTime().date(), QDate(2024, 5, 6));

    // A second showing asks again and keeps the lists and the user's choice.
    Choose(page->Combo(SN::IDC_NATION), 2);
    mark = Mark();
    Navigate(SN::kFunctionId);
    EXPECT_EQ(CodesSince(mark), kStaffNewChain);
    EXPECT_EQ(page->Combo(SN::IDC_NATION).GetCurSel(), 2);
    // A refill that appended without clearing would give 10 here.
    EXPECT_EQ(page->Combo(SN::IDC_DEPT).GetCount(), 5);
}

TEST_F(StaffNewTest, AddSendsSixteenParametersInBothModes) {
    SN* page = ShowStaffNew();
    ASSERT_NE(page, nullptr);
    const QByteArray employee = QByteArray::number(testutil::kEmployee);
    page->GetDlgItemAs<DateTimeCtrl>(SN::IDC_BIRTHDAY)->SetTime(QDateTime(QDate(1980, 3, 5), QTime(0, 0)));
    // The request carries ids, not positions: position 1 here is sent as "2", and position 2 of
    // the departments as "3".
    Choose(page->Combo(SN::IDC_HISTORY), 1);
    Choose(page->Combo(SN::IDC_DEPT), 2);
    Choose(page->Combo(SN::IDC_SEX), 1);

    // Mode 1 with an empty name is sent.
    int mark = Mark();
    Click(*page, SN::IDC_ADD);
    ASSERT_TRUE(WaitIdle());
    // History id and department id come first, the employee number and the mode last. Empty texts
    // still travel as a pair of quotes, and the date has no leading zeros: 5 March gives 1980-3-5.
    EXPECT_EQ(Adds(mark), (QList<QList<QByteArray>>{{"2", "3", "''", "''", "'1980-3-5'", "0", "1", "1", "1", "''", "''", "''",
                                                     "''", "''", employee, "1"}}));
    const ParsedRequest first = RequestsSince(mark, SN::MSG_ADD)[0];
    EXPECT_EQ(first.kind, 1u);
    EXPECT_EQ(first.handle, uint32_t(page->GetSafeHwnd()));
    EXPECT_EQ(anyBox.Last().Caption(), QStringLiteral("提示"));

    // Mode 2: a name of blanks only sends nothing; a name is trimmed and sent with the form.
    SetRadio(*page, SN::IDC_CREATE);
    // Choosing one mode must clear the other.
    EXPECT_EQ(page->GetDlgItemAs<Button>(SN::IDC_FROM_HISTORY)->GetCheck(), BST_UNCHECKED);
    Type(*page, SN::IDC_NAME, QStringLiteral("   "));
    // A fresh mark keeps the mode 1 request above out of the check that nothing is sent.
    mark = Mark();
    Click(*page, SN::IDC_ADD);
    EXPECT_FALSE(SentSince(mark));
    Type(*page, SN::IDC_NAME, QStringLiteral("  孙丽 "));
    Type(*page, SN::IDC_ID_CARD, QStringLiteral("330102198003050022"));
    Type(*page, SN::IDC_BIRTHPLACE, QStringLiteral("杭州"));
    // The apostrophe tests the quoting: it must arrive doubled, as O''Neil, inside the quoted
    // parameter.
    Type(*page, SN::IDC_ADDRESS, QStringLiteral("O'Neil路1号"));
    Type(*page, SN::IDC_PHONE, QStringLiteral("0571-1"));
    Type(*page, SN::IDC_MOBILE, QStringLiteral("139"));
    Type(*page, SN::IDC_NOTE, QStringLiteral("新员工"));
    mark = Mark();
    Click(*page, SN::IDC_ADD);
    ASSERT_TRUE(WaitIdle());
    // The history choice is still sent as "2" in this mode; the last parameter tells the modes
    // apart.
    EXPECT_EQ(Adds(mark), (QList<QList<QByteArray>>{{"2", "3", Gbk("'孙丽'"), "'330102198003050022'", "'1980-3-5'", "0",
                                                     "1", "1", "1", Gbk("'杭州'"), Gbk("'O''Neil路1号'"), "'0571-1'",
                                                     "'139'", Gbk("'新员工'"), employee, "2"}}));
    // The form keeps its values.
    EXPECT_EQ(FromGbk(page->GetDlgItemText(SN::IDC_NOTE)), QStringLiteral("新员工"));
}

TEST_F(StaffNewTest, AnEmptyHistoryRosterSendsMinusOneAndAnswersAreShown) {
    // Installed before the page is shown, since showing it requests the history list. The reply
    // has columns but no rows.
    client.Server().SetHandler(SN::MSG_HISTORY, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"id", "姓名"}));
    });
    SN* page = ShowStaffNew();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Combo(SN::IDC_HISTORY).GetCount(), 0);
    // A row supplies the box's caption and text, leading blanks included; a reply without rows
    // must give the fallback error box.
    const struct {
        ResultSetBuilder table;
        const char* caption;
        const char* text;
    } cases[] = {
        {ResultSetBuilder(QStringList{"结果", "标题", "内容"}).AddRow({"-1", "提示", "  该人员已在职!"}), "提示", "  该人员已在职!"},
        {ResultSetBuilder(QStringList{"结果"}), "异常", "  未知错误."},
    };
    for (const auto& c : cases) {
        // Captured by value, so the handler keeps its own table after this iteration ends.
        const ResultSetBuilder table = c.table;
        client.Server().SetHandler(SN::MSG_ADD, [table](const ParsedRequest&) { return DevReply::Of(table); });
        // A new hook for each case starts its count at zero, so exactly one box per answer can be
        // asserted.
        MessageBoxHook boxes;
        const int mark = Mark();
        Click(*page, SN::IDC_ADD);
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(Adds(mark).size(), 1);
        EXPECT_EQ(Adds(mark)[0].value(0), "-1");
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(c.text));
    }
}

TEST_F(StaffNewTest, ThePersonsFieldsStandOneBelowTheOtherInTheirOrderWithTheirLabels) {
    SN* page = ShowStaffNew();
    ASSERT_NE(page, nullptr);
    // Listed in the expected order from top to bottom; the loop below relies on it.
    const struct {
        const char* label;
        int id;
    } fields[] = {
        {"姓名：", SN::IDC_NAME},       {"身份证：", SN::IDC_ID_CARD},   {"出生日期：", SN::IDC_BIRTHDAY},
        {"性别：", SN::IDC_SEX},        {"婚姻状况：", SN::IDC_MARRIAGE}, {"民族：", SN::IDC_NATION},
        {"国籍：", SN::IDC_COUNTRY},    {"籍贯：", SN::IDC_BIRTHPLACE},  {"家庭住址：", SN::IDC_ADDRESS},
        {"电话：", SN::IDC_PHONE},      {"手机：", SN::IDC_MOBILE},      {"备注：", SN::IDC_NOTE},
    };
    // Finds a visible child by its exact text. Without a match it returns a null rectangle, which
    // the caller's assertion catches.
    auto labelRect = [&](const QString& text) {
        for (Wnd* child : page->Children()) {
            if (child->GetWidget() && !child->GetWidget()->isHidden() && child->GetWindowTextW() == text) {
                return child->GetWidget()->geometry();
            }
        }
        return QRect();
    };
    const QRect first = page->GetDlgItem(SN::IDC_NAME)->GetWidget()->geometry();
    // Starts at -1 so that a first field at top 0 would still pass.
    int above = -1;
    for (const auto& f : fields) {
        SCOPED_TRACE(f.label);
        const QRect label = labelRect(QString::fromUtf8(f.label));
        ASSERT_FALSE(label.isNull());
        const QRect field = page->GetDlgItem(f.id)->GetWidget()->geometry();
        EXPECT_EQ(field.left(), first.left()) << "one column of fields";
        EXPECT_GT(field.top(), above) << "below the field before it";
        EXPECT_LT(label.right(), field.left()) << "the label stands left of its field";
        // Same row means that the vertical spans overlap, not that the tops match: a label at 10
        // to 25 and a field at 8 to 28 pass.
        EXPECT_TRUE(label.top() <= field.bottom() && field.top() <= label.bottom()) << "on the field's row";
        // Keeping the bottom edge rather than the top rules out overlap: after a field spanning 10
        // to 29, the next may start at 30 but not at 29.
        above = field.bottom();
    }
}
