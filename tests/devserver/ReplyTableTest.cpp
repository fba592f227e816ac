/*
 * Checks how the text of a reply table becomes answers. A text is parsed into sections, a request
 * is built from wire bytes, and the answer comes from the first section whose conditions all hold,
 * or else from the default. The tests start with that choice by equality, containment and number,
 * go on to escapes, padding and trimming, and end with the errors that refuse a text. Each test
 * parses its own tables, so no state passes between them.
 */
#include "ReplyTable.h"

#include "Gbk.h"
#include "RawWireClient.h"

#include <gtest/gtest.h>

namespace {

// Uses EXPECT because a gtest ASSERT can only stand in a function returning void. After a failed
// parse the test therefore goes on with whatever the table holds.
ReplyTable ParseOk(const QString& text) {
    ReplyTable t;
    QString error;
    EXPECT_TRUE(ReplyTable::Parse(text, QStringLiteral("test.tsv"), &t, &error)) << error.toStdString();
    return t;
}

// The code is the same for all requests, so differences between the answers come from the
// parameters alone.
ParsedRequest Request(const QList<QByteArray>& params) {
    return ParsedRequest::Parse(RawWireClient::RequestBlock(1, 0, 51134, params));
}

using testutil::Gbk;

}  // namespace

// Sections are tried from top to bottom. Two @when lines above one titles line form a single rule,
// and both must hold: exact with axb passes, exact with ab fails on the second and drops to the
// default.
TEST(ReplyTable, RulesChooseTheTableByParameters) {
    // The @default section has titles but no rows, so a request that matches no rule gives an
    // empty list which still has 2 columns.
    const ReplyTable t = ParseOk(QStringLiteral(
        u"# customer search\n"
        u"@when 2~张\n"
        u"id\t户名\n"
        u"1\t张三\n"
        u"2\t张丽\n"
        u"@when 2='0100231'\n"
        u"id\t户名\n"
        u"1\t张三\n"
        u"@when 1=exact\n"
        u"@when 3~x\n"
        u"id\t户名\n"
        u"9\tboth\n"
        u"@default\n"
        u"id\t户名\n"));
    // Quotes are part of the compared value, so '0100231 without its closing quote does not equal
    // '0100231'. The text '0100231张' contains 张 and is answered by the first rule.
    struct Case { const char* what; QList<QByteArray> params; QList<QByteArray> firstColumn; } cases[] = {
        {"contains", {"0", Gbk(QStringLiteral(u"'张%'"))}, {"1", "2"}},
        {"equals with quotes", {"0", "'0100231'"}, {"1"}},
        {"equals needs the whole value", {"0", "'0100231"}, {}},
        {"first matching rule wins", {"0", Gbk(QStringLiteral(u"'0100231张'"))}, {"1", "2"}},
        {"all conditions of a rule", {"exact", "", "axb"}, {"9"}},
        {"one condition failing", {"exact", "", "ab"}, {}},
        {"missing parameter is empty", {"exact"}, {}},
        {"no parameters at all", {}, {}},
    };
    for (const auto& c : cases) {
        const ResultSetBuilder r = t.Answer(Request(c.params));
        QList<QByteArray> ids;
        for (const auto& row : r.Rows()) ids.append(row[0]);
        EXPECT_EQ(ids, c.firstColumn) << c.what;
        EXPECT_EQ(r.ColumnCount(), 2) << c.what;
    }
}

// A simple request carries an employee number instead of parameters, and the rules see it as
// parameter 1. So 10002 meets the rule and gives id 2, while 10001 gets the default row.
TEST(ReplyTable, SimpleRequestEmployeeIsParameterOne) {
    const ReplyTable t = ParseOk(QStringLiteral("@when 1=10002\nid\tname\n2\tLi\n@default\nid\tname\n1\tall\n"));
    EXPECT_EQ(t.Answer(ParsedRequest::Parse(RawWireClient::SimpleBlock(1, 0, 7, 10002))).CellGbk(0, 0), QByteArray("2"));
    EXPECT_EQ(t.Answer(ParsedRequest::Parse(RawWireClient::SimpleBlock(1, 0, 7, 10001))).CellGbk(0, 0), QByteArray("1"));
}

// A table above the first directive acts as the default even though it comes first in the text:
// the rule below it is still tried before it. Parameter 3 as 0 gives -1, as 5 it falls back to 1.
TEST(ReplyTable, LeadingTableIsTheDefaultAndNoDefaultGivesTitlesOnly) {
    const ReplyTable withDefault = ParseOk(QStringLiteral("result\ttitle\ttext\n1\tok\tdone\n@when 3=0\nresult\ttitle\ttext\n-1\tno\tzero\n"));
    EXPECT_EQ(withDefault.Answer(Request({"a", "b", "0"})).CellGbk(0, 0), QByteArray("-1"));
    EXPECT_EQ(withDefault.Answer(Request({"a", "b", "5"})).CellGbk(0, 0), QByteArray("1"));

    const ReplyTable noDefault = ParseOk(QStringLiteral("@when 1=x\nid\tname\tmore\n1\ta\tb\n"));
    QString how;
    // Without a default the answer keeps the titles and has no rows, and the optional last
    // argument receives a text saying how the answer was chosen.
    const ResultSetBuilder r = noDefault.Answer(Request({"y"}), &how);
    EXPECT_EQ(r.ColumnCount(), 3);
    EXPECT_EQ(r.RowCount(), 0);
    EXPECT_TRUE(how.contains(QStringLiteral("no rule matched")));
}

// The comparison is strict and the whole parameter must be a number, apart from blanks around it.
// Reading only the leading digits would take 1.5x as 1.5 and wrongly answer -1.
TEST(ReplyTable, AboveComparesTheParameterAsANumber) {
    // A share "%.4f" above 1 is refused; the rule after it sees only what the first let pass.
    const ReplyTable t = ParseOk(QStringLiteral(
        "@when 2>1\nresult\n-1\n@when 2>-0.5\n@when 1=x\nresult\n2\n@default\nresult\n1\n"));
    // The result tells which section answered: -1 the first rule, 2 the second, 1 the default.
    // With x and 0.5 the first rule fails since 0.5 is not above 1, the second holds since 0.5 is
    // above -0.5; with -0.6 both fail.
    struct Case { const char* what; QList<QByteArray> params; QByteArray result; } cases[] = {
        {"just above", {"a", "1.0001"}, "-1"},
        {"above, no 1 in it", {"a", "1.5000"}, "-1"},
        {"a whole number", {"a", "2"}, "-1"},
        {"ten", {"a", "10.0000"}, "-1"},
        {"an exponent", {"a", "1e3"}, "-1"},
        {"blanks around", {"a", " 3.5 "}, "-1"},
        {"equal is not above", {"a", "1.0000"}, "1"},
        {"below", {"a", "0.9999"}, "1"},
        {"negative", {"a", "-2.0000"}, "1"},
        {"quoted literal is no number", {"a", "'5'"}, "1"},
        {"text is no number", {"a", "1.5x"}, "1"},
        {"empty", {"a", ""}, "1"},
        {"missing", {"a"}, "1"},
        {"with a second condition", {"x", "0.5"}, "2"},
        {"negative bound", {"x", "-0.6"}, "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(t.Answer(Request(c.params)).CellGbk(0, 0), c.result) << c.what;
}

TEST(ReplyTable, CellsTakeEscapesAndShortRowsArePadded) {
    // The doubled backslashes are C++ escapes, so the parser sees \r, \n, \t, \#, \@ and \s as two
    // characters each. The real CR at the end of the titles line, the blank lines and the #comment
    // line must leave no trace, which leaves three rows. A leading \# or \@ keeps a cell from
    // being read as a comment or directive, and \s writes a blank.
    const ReplyTable t = ParseOk(QStringLiteral("a\tb\tc\r\nline1\\r\\nline2\t\\ttab\\\\\n\\#x\n\n   \n#comment\n\\@y\t\t\\s\n"));
    const ResultSetBuilder r = t.Answer(Request({}));
    ASSERT_EQ(r.RowCount(), 3);
    EXPECT_EQ(r.Rows()[0], (QList<QByteArray>{"line1\r\nline2", "\ttab\\", ""}));
    EXPECT_EQ(r.Rows()[1], (QList<QByteArray>{"#x", "", ""}));
    EXPECT_EQ(r.Rows()[2], (QList<QByteArray>{"@y", "", " "}));
}

// Trailing blanks are cut from the rule's line but not from the parameter. So the rule value is "a
// b", which "a b  " does not equal, and a rule that wants a trailing blank has to write it as \s.
TEST(ReplyTable, WhenValueKeepsInnerBlanksDropsTrailingOnes) {
    const ReplyTable t = ParseOk(QStringLiteral("@when 1=a b  \nid\n1\n@when 1=c\\s\nid\n2\n"));
    EXPECT_EQ(t.Answer(Request({"a b"})).RowCount(), 1);
    EXPECT_EQ(t.Answer(Request({"a b  "})).RowCount(), 0);
    EXPECT_EQ(t.Answer(Request({"c "})).CellGbk(0, 0), QByteArray("2"));
}

// Messages start with the file name and, where one line is to blame, its number counted from 1. A
// leading table already counts as the default, hence "a second @default" in a text that has the
// word only once. The bound inf is refused although common number conversions accept it.
TEST(ReplyTable, ErrorsNameTheLine) {
    struct Case { const char* what; QString text; QString expected; } cases[] = {
        {"empty file", QStringLiteral("# nothing\n"), QStringLiteral("test.tsv: no table")},
        {"too many cells", QStringLiteral("a\tb\n1\t2\t3\n"), QStringLiteral("test.tsv:2: 3 cells in a table of 2 columns")},
        {"unknown directive", QStringLiteral("a\n@otherwise\n"), QStringLiteral("test.tsv:2: unknown directive")},
        {"bad operator", QStringLiteral("@when 1<2\na\n"), QStringLiteral("test.tsv:1: unknown directive")},
        {"above without a number", QStringLiteral("@when 1>one\na\n"), QStringLiteral("test.tsv:1: @when N> takes a decimal number")},
        {"above an empty value", QStringLiteral("@when 1>\na\n"), QStringLiteral("test.tsv:1: @when N> takes a decimal number")},
        {"above infinity", QStringLiteral("@when 1>inf\na\n"), QStringLiteral("test.tsv:1: @when N> takes a decimal number")},
        {"parameter 0", QStringLiteral("@when 0=2\na\n"), QStringLiteral("test.tsv:1: parameters are counted from 1")},
        {"two defaults", QStringLiteral("a\n@default\nb\n"), QStringLiteral("test.tsv:2: a second @default")},
        {"rule without table", QStringLiteral("a\n@when 1=2\n"), QStringLiteral("test.tsv:2: section without a titles line")},
        {"default before titles", QStringLiteral("@when 1=2\n@default\na\n"), QStringLiteral("test.tsv:2: @default before the titles")},
        {"bad escape", QStringLiteral("a\n\\q\n"), QStringLiteral("test.tsv:2: unknown escape \\q")},
        {"lone backslash", QStringLiteral("a\nx\\\n"), QStringLiteral("test.tsv:2: a lone backslash")},
        {"not GBK", QStringLiteral(u"a\n\U0001F600\n"), QStringLiteral("test.tsv:2:")},
    };
    for (const auto& c : cases) {
        ReplyTable t;
        QString error;
        EXPECT_FALSE(ReplyTable::Parse(c.text, QStringLiteral("test.tsv"), &t, &error)) << c.what;
        // A prefix is enough here: for the character outside GBK only the place of the error is
        // fixed, not the wording.
        EXPECT_TRUE(error.startsWith(c.expected)) << c.what << ": " << error.toStdString();
    }
}
