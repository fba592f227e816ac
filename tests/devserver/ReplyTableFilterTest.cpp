// @filter: one table of a reply file answers a search by the request's parameters.
#include "ReplyTable.h"

#include "DataSet.h"
#include "Gbk.h"
#include "RawWireClient.h"
#include "TestUtil.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using testutil::Gbk;

// Goes through the wire bytes and ParsedRequest::Parse instead of filling in fields, so the
// parameters reach a table in the form a received request has. The code is passed in because the
// sample data set is asked under several codes.
ParsedRequest CodedRequest(uint32_t code, const QList<QByteArray>& params) {
    return ParsedRequest::Parse(RawWireClient::RequestBlock(1, 0, code, params));
}

// Reduces an answer to its first column, which holds the ids the cases expect. value(0) gives an
// empty id for a row without cells instead of asserting.
QList<QByteArray> Ids(const ResultSetBuilder& table) {
    QList<QByteArray> ids;
    for (const auto& row : table.Rows()) ids.append(row.value(0));
    return ids;
}

}  // namespace

// With @filter C=P a row stays when its cell C equals parameter P, with C~P when the cell contains
// it. The section is chosen first, then its filters drop rows, and a row must pass all of them.
// Take parameter 2 as 1 and parameter 3 as 张: the names keep rows 1, 2 and 4, but 200202 contains
// no 1, so the second filter drops row 4.
TEST(ReplyTableFilter, RowsAreKeptByCellAgainstParameter) {
    ReplyTable t;
    QString error;
    ASSERT_TRUE(ReplyTable::Parse(QStringLiteral(u"@when 2=0\n"
                                                 u"@filter 2=3\n"
                                                 u"id\t户号\t户名\n"
                                                 u"1\t100231\t张三\n"
                                                 u"2\t100232\t张丽\n"
                                                 u"3\t200101\n"
                                                 u"@when 2=1\n"
                                                 u"@filter 3~3\n"
                                                 u"@filter 2~2\n"
                                                 u"id\t户号\t户名\n"
                                                 u"1\t100231\t张三\n"
                                                 u"2\t100232\t张丽\n"
                                                 u"4\t200202\t张五\n"
                                                 u"@default\n"
                                                 u"@filter 1=1\n"
                                                 u"id\t户号\t户名\n"
                                                 u"1\t100231\t张三\n"
                                                 u"7\t100237\t王七\n"),
                                  QStringLiteral("f.tsv"), &t, &error))
        << error.toStdString();
    // In the searches parameter 1 is the quoted text, 2 picks the section and 3 is the bare text.
    // The exact filter reads parameter 3 because the cells hold no quotes. With no parameters both
    // rules fail, and @default compares the ids with the empty text, which none of them equals.
    const struct {
        const char* what;
        QList<QByteArray> params;
        QList<QByteArray> ids;
    } cases[] = {
        {"exact hit", {"'100232'", "0", "100232"}, {"2"}},
        {"exact needs the whole cell", {"'10023'", "0", "10023"}, {}},
        {"empty text finds no number", {"''", "0", ""}, {}},
        {"fuzzy: every filter must keep the row", {Gbk(QStringLiteral(u"'张'")), "1", Gbk(QStringLiteral(u"张"))}, {"1", "2"}},
        {"fuzzy: a part of the name", {Gbk(QStringLiteral(u"'丽'")), "1", Gbk(QStringLiteral(u"丽"))}, {"2"}},
        {"default section filters too", {"7"}, {"7"}},
        {"missing parameter is the empty text", {}, {}},
    };
    for (const auto& c : cases) {
        const ResultSetBuilder r = t.Answer(CodedRequest(51224, c.params));
        EXPECT_EQ(Ids(r), c.ids) << c.what;
        // The titles survive even when the filters drop all rows, so an empty answer still has its
        // 3 columns.
        EXPECT_EQ(r.ColumnCount(), 3) << c.what;
    }
}

// A filter has to stand between the directive that opens its section and that section's titles
// line. The number in the message is the line of the filter itself, counted from 1.
TEST(ReplyTableFilter, MisplacedOrBadFiltersAreErrors) {
    const struct {
        const char* what;
        QString text;
        QString expected;
    } cases[] = {
        {"before any section", QStringLiteral("@filter 1=1\na\n"), QStringLiteral("t.tsv:1: @filter belongs after")},
        {"after the titles", QStringLiteral("@when 1=1\na\n@filter 1=1\n"), QStringLiteral("t.tsv:3: @filter belongs after")},
        {"cell 0", QStringLiteral("@when 1=1\n@filter 0=1\na\n"), QStringLiteral("t.tsv:2: cells and parameters are counted from 1")},
        {"parameter 0", QStringLiteral("@default\n@filter 1~0\na\n"), QStringLiteral("t.tsv:2: cells and parameters are counted from 1")},
        {"no parameter number", QStringLiteral("@when 1=1\n@filter 1=x\na\n"), QStringLiteral("t.tsv:2: unknown directive")},
    };
    for (const auto& c : cases) {
        ReplyTable t;
        QString error;
        EXPECT_FALSE(ReplyTable::Parse(c.text, QStringLiteral("t.tsv"), &t, &error)) << c.what;
        // Only the start is compared, so the wording after it can change without breaking the
        // test.
        EXPECT_TRUE(error.startsWith(c.expected)) << c.what << ": " << error.toStdString();
    }
}

// Runs on the sample files on disk, so the expected ids have to change together with that data.
// 10023 finds nothing as a whole number but four customers as a part of one.
TEST(ReplyTableFilter, SampleCustomerSearchAnswersByTheText) {
    DataSet data;
    QString error;
    ASSERT_TRUE(DataSet::Load(testutil::SampleDataDir(), &data, &error)) << error.toStdString();
    const struct {
        uint32_t code;
        QString text;
        const char* fuzzy;
        QList<QByteArray> ids;
    } cases[] = {
        {51224, "100231", "0", {"1001"}},
        {51224, "10023", "0", {}},
        {51224, "10023", "1", {"1001", "1002", "1003", "1008"}},
        {51234, QStringLiteral(u"张"), "1", {"1001", "1002"}},
        {51234, QStringLiteral(u"张三"), "0", {"1001"}},
        {51284, "4", "0", {"1006", "1007"}},
        {51274, "13800000002", "0", {"1002"}},
    };
    for (const auto& c : cases) {
        const QByteArray text = Gbk(c.text);
        // Same parameter order as in the table above: quoted text, fuzzy flag, bare text. The text
        // is turned into GBK first, since parameters and cells are compared as GBK bytes.
        const ResultSetBuilder r = data.Answer(CodedRequest(c.code, {"'" + text + "'", c.fuzzy, text}));
        EXPECT_EQ(Ids(r), c.ids) << c.code << " " << c.text.toStdString() << " " << c.fuzzy;
    }
    // The customer's lists by its id.
    EXPECT_EQ(data.Answer(CodedRequest(7154, {"1003", "1003"})).RowCount(), 2);
    EXPECT_EQ(data.Answer(CodedRequest(7144, {"1003"})).RowCount(), 1);
    // A customer without entries gets an empty list, not the rows of another one.
    EXPECT_EQ(data.Answer(CodedRequest(7144, {"1002"})).RowCount(), 0);
}
