/*
 * Checks the data set without starting a server: request blocks are built in memory, parsed and
 * handed to DataSet::Answer, and the returned table is inspected. Loading runs against the sample
 * folder and against a temporary folder that is filled step by step, while user files are also
 * parsed straight from strings. The first test is tied to the contents of the sample data, so
 * editing that data can break it.
 */
#include "DataSet.h"

#include "GbkText.h"
#include "RawWireClient.h"
#include "TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {


using testutil::WriteFile;

}  // namespace

TEST(DataSet, SampleDataLoads) {
    DataSet data;
    QString error;
    ASSERT_TRUE(DataSet::Load(testutil::SampleDataDir(), &data, &error)) << error.toStdString();

    // The pointer is null for an unknown number, as 99999 shows below, so the fatal assertion has
    // to come before the first dereference.
    const DevUser* zhang = data.FindUser(10001);
    ASSERT_NE(zhang, nullptr);
    EXPECT_EQ(zhang->name, QStringLiteral(u"张明"));
    EXPECT_EQ(zhang->password, QStringLiteral("517"));
    const DevUser* li = data.FindUser(10002);
    ASSERT_NE(li, nullptr);
    EXPECT_NE(li->password, QStringLiteral("517"));
    EXPECT_NE(data.FindUser(10003), nullptr);
    EXPECT_EQ(data.FindUser(99999), nullptr);

    // The last two arguments are the request code and the employee number.
    const ResultSetBuilder employees = data.Answer(ParsedRequest::Parse(RawWireClient::SimpleBlock(1, 0, 7051, 10001)));
    // Fatal, because the cell checks below read row 0.
    ASSERT_GE(employees.RowCount(), 3);
    EXPECT_EQ(employees.ColumnCount(), 2);
    EXPECT_EQ(employees.CellGbk(0, 0), QByteArray("10001"));
    EXPECT_EQ(employees.CellGbk(0, 1), QByteArray("\xD5\xC5\xC3\xF7"));  // 张明 in GBK

    // Function trees: five columns, the module's default node among the function ids.
    struct Tree { uint32_t root; QByteArray defaultNode; } trees[] = {{51024, "51124"}, {11524, "11534"}, {16024, "16034"}};
    for (const auto& tree : trees) {
        const ResultSetBuilder t = data.Answer(ParsedRequest::Parse(RawWireClient::CodeOnlyBlock(1, 0, tree.root)));
        EXPECT_EQ(t.ColumnCount(), 5) << tree.root;
        bool found = false;
        // The default node may sit in whichever row, so the flag gathers over the whole table;
        // index 4 is the last of the five columns.
        for (const auto& row : t.Rows()) found = found || row[4] == tree.defaultNode;
        EXPECT_TRUE(found) << tree.root;
    }

    // Announcements: fifteen cells (the display period last); no forced one, one normal one.
    const ResultSetBuilder forced = data.Answer(ParsedRequest::Parse(RawWireClient::SimpleBlock(9, 0, 32034, 10001)));
    EXPECT_EQ(forced.ColumnCount(), 15);
    // A reply without rows still carries its full set of columns.
    EXPECT_EQ(forced.RowCount(), 0);
    const ResultSetBuilder normal = data.Answer(ParsedRequest::Parse(RawWireClient::SimpleBlock(9, 0, 32084, 10001)));
    EXPECT_EQ(normal.ColumnCount(), 15);
    ASSERT_EQ(normal.RowCount(), 1);
    EXPECT_FALSE(normal.CellGbk(0, 10).isEmpty());
    EXPECT_EQ(normal.Cell(0, 9), QStringLiteral(u"宋体"));
}

TEST(DataSet, UnknownCodeGetsAnEmptyButValidTable) {
    DataSet data;
    QString how;
    // Nothing was loaded into this data set, so the code has no table; the reason comes back
    // through the second argument.
    const ResultSetBuilder r = data.Answer(ParsedRequest::Parse(RawWireClient::CodeOnlyBlock(1, 0, 99994)), &how);
    EXPECT_EQ(r, DataSet::EmptyTable());
    EXPECT_EQ(r.ColumnCount(), 1);
    EXPECT_EQ(r.RowCount(), 0);
    EXPECT_TRUE(how.contains(QStringLiteral("no table")));
}

TEST(DataSet, UserRecordLayout) {
    DevUser u{10001, QStringLiteral(u"张明"), QStringLiteral("517"), 101, QStringLiteral(u"营业所"), QStringLiteral(u"收费员")};
    const QByteArray r = u.Record();
    // 4 bytes number + 50 name + 50 password + 4 for the second number + two texts of 50 = 208,
    // which gives the offsets 0, 4, 54, 104, 108 and 158 below.
    ASSERT_EQ(r.size(), 208);
    EXPECT_EQ(r.left(4), RawWireClient::U32(10001));
    EXPECT_EQ(r.mid(4, 50), QByteArray("\xD5\xC5\xC3\xF7") + QByteArray(46, '\0'));
    EXPECT_EQ(r.mid(54, 50), QByteArray("517") + QByteArray(47, '\0'));
    EXPECT_EQ(r.mid(104, 4), RawWireClient::U32(101));
    // Three characters take 6 GBK bytes, so 44 zeros fill the field.
    EXPECT_EQ(r.mid(108, 50), GbkText::FromUnicode(QStringLiteral(u"营业所")) + QByteArray(44, '\0'));
    EXPECT_EQ(r.mid(158, 50), GbkText::FromUnicode(QStringLiteral(u"收费员")) + QByteArray(44, '\0'));

    // A long name is cut at a character boundary and keeps its terminating zero.
    DevUser longName{10009, QString(30, QChar(0x5F20)), "x"};
    const QByteArray lr = longName.Record();
    // Thirty characters would need 60 bytes. With one byte kept for the zero, 49 remain, which
    // hold 24 whole characters (48 bytes); the 25th would be split, so two zeros end the field.
    EXPECT_EQ(lr.mid(4, 50), QByteArray("\xD5\xC5").repeated(24) + QByteArray(2, '\0'));
}

TEST(DataSet, UserFileErrors) {
    struct Case { const char* what; QString text; QString expected; } cases[] = {
        {"not a number", QStringLiteral(u"工号\t姓名\t密码\nabc\tA\t1\n"), QStringLiteral("users.tsv:2: \"abc\" is no employee number")},
        {"too few cells", QStringLiteral("n\tname\tpw\n10001\tA\n"), QStringLiteral("users.tsv:2: a user has 3 to 6 cells")},
        {"twice", QStringLiteral("n\tname\tpw\n10001\tA\t1\n10001\tB\t2\n"), QStringLiteral("users.tsv:3: employee 10001 twice")},
        {"long password", QStringLiteral("n\tname\tpw\n10001\tA\t") + QString(50, 'p') + "\n",
         QStringLiteral("users.tsv:2: the password is longer than 49 GBK bytes")},
        {"no name", QStringLiteral("n\tname\tpw\n10001\t\t1\n"), QStringLiteral("users.tsv:2: a user needs a name")},
    };
    for (const auto& c : cases) {
        QList<DevUser> users;
        QString error;
        EXPECT_FALSE(DataSet::ParseUsers(c.text, QStringLiteral("users.tsv"), &users, &error)) << c.what;
        // Compares the beginning, so a message may go on after the expected text.
        EXPECT_TRUE(error.startsWith(c.expected)) << c.what << ": " << error.toStdString();
        // The error never repeats a password.
        EXPECT_FALSE(error.contains(QString(50, 'p'))) << c.what;
    }
}

TEST(DataSet, FolderErrorsNameTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DataSet data;
    QString error;
    EXPECT_FALSE(DataSet::Load(dir.filePath("missing"), &data, &error));
    EXPECT_TRUE(error.contains("no such folder")) << error.toStdString();

    EXPECT_FALSE(DataSet::Load(dir.path(), &data, &error));  // no users.tsv
    EXPECT_TRUE(error.contains("users.tsv")) << error.toStdString();

    WriteFile(dir.filePath("users.tsv"), "n\tname\tpw\n10001\tA\t517\n");
    // With an empty replies folder the load succeeds and yields no codes.
    ASSERT_TRUE(QDir(dir.path()).mkdir("replies"));
    ASSERT_TRUE(DataSet::Load(dir.path(), &data, &error)) << error.toStdString();
    EXPECT_TRUE(data.Codes().isEmpty());

    WriteFile(dir.filePath("replies/employees.tsv"), "id\n");
    EXPECT_FALSE(DataSet::Load(dir.path(), &data, &error));
    EXPECT_TRUE(error.contains("employees.tsv: a reply file is named after its request code")) << error.toStdString();
    // Left in place, this file could fail the next loads and hide what they are meant to check.
    QFile::remove(dir.filePath("replies/employees.tsv"));

    // The byte 0xFF occurs nowhere in valid UTF-8.
    WriteFile(dir.filePath("replies/7051.tsv"), "id\tname\n1\t\xFF\xFE\n");  // not UTF-8
    EXPECT_FALSE(DataSet::Load(dir.path(), &data, &error));
    EXPECT_TRUE(error.contains("7051.tsv: not UTF-8")) << error.toStdString();

    WriteFile(dir.filePath("replies/7051.tsv"), "\xEF\xBB\xBFid\tname\n1\tA\n");  // a byte-order mark is fine
    ASSERT_TRUE(DataSet::Load(dir.path(), &data, &error)) << error.toStdString();
    EXPECT_EQ(data.Codes(), QList<uint32_t>{7051});
    // Had the mark been kept, the first title would be U+FEFF followed by "id" and would not
    // match.
    EXPECT_EQ(data.Table(7051)->Sections().first().table.Title(0), QStringLiteral("id"));
}
