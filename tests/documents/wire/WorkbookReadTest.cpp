// Workbooks as the phone-list import reads them through the Excel stand-in: real .xls files made
// by the tests' writer, the texts the driver gave for their cells, the rows and personal
// messages made from them, and files that are no readable workbook.
#include "DXPT_SmsImport.h"
#include "ExcelWorkbook.h"
#include "Gbk.h"
#include "GbkText.h"
#include "ReaderLimits.h"
#include "ReadingWait.h"
#include "SheetReading.h"
#include "SmsImportRows.h"
#include "TestUtil.h"
#include "WorkbookCipher.h"
#include "WorkbookStreams.h"
#include "XlsWriter.h"
#include "../hostile/HostileReader.h"
#include "../hostile/ReaderFrames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <future>
#include <optional>
#include <random>
#include <tuple>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testutil::Gbk;

// A made message as bytes of its own.
std::optional<QByteArray> Bytes(std::optional<QByteArrayView> message) {
    // No message and an empty message are different results here: the cap test has a case whose
    // message is 0 bytes long and others that give none at all. So nullopt is passed through and
    // not turned into an empty array.
    if (!message) return std::nullopt;
    // The view owns nothing, so its bytes are copied out at once. A caller may then call Make
    // again on the same maker and still compare the earlier message by content.
    return message->toByteArray();
}

// The order page's message template.
const char* const kReadTemplate =
    "尊敬的&&HH&&客户:您好!您已欠缴&&QFQS&&期水费金额为$$QFJE$$元,为了您的正常用水,请于本月31号前缴清欠费,谢谢合作! ";

// Each test gets a fixture object of its own, so the folder starts empty and is removed with the
// object. A test hands a path in this folder to ExcelWorkbook::ReadSheet; Read and Error wrap that
// call for the two outcomes, success with a sheet and failure with a text.
class WorkbookRead : public ::testing::Test {
protected:
    // Opening for writing only truncates, so saving under a name used before replaces that file,
    // and a path returned earlier then names the new bytes. The QFile closes when the method
    // returns, which flushes everything before another process opens the path. Tests that need two
    // files side by side must pass different names.
    QString Save(const QByteArray& bytes, const QString& name = QStringLiteral("list.xls")) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The table is plain text: tabs part the cells and line ends the rows. A cell may start with a
    // mark for how it is stored, such as "#d:" for a double or "#n:" for an integer; a cell
    // without a mark is a text. The result goes to the default name, so a second call in the same
    // test replaces the first workbook.
    QString SaveTable(const QString& table, const QString& sheetName = QStringLiteral("Sheet1")) {
        xls::Workbook wb;
        wb.sheets << xls::SheetFromTable(sheetName, table);
        return Save(xls::Write(wb));
    }
    // The failure is recorded with EXPECT because an ASSERT cannot be used in a function that
    // returns a value. The test therefore runs on with whatever sheet came back, which is why
    // callers assert RecordCount before they take a record by its index.
    ExcelWorkbook::Sheet Read(const QString& path, const char* sheet = "Sheet1$") {
        ExcelWorkbook::Sheet out;
        QByteArray error;
        EXPECT_TRUE(ExcelWorkbook::ReadSheet(path, Gbk(sheet), &out, &error)) << Gbk(sheet).constData();
        return out;
    }
    // The counterpart of Read: the reading has to fail, and only its text is handed back. If the
    // reading succeeds, the expectation fails here and the caller's comparison of the text comes
    // on top of it.
    QByteArray Error(const QString& path, const char* sheet = "Sheet1$") {
        ExcelWorkbook::Sheet out;
        QByteArray error;
        EXPECT_FALSE(ExcelWorkbook::ReadSheet(path, Gbk(sheet), &out, &error));
        return error;
    }

    // It deletes itself and what is in it on destruction. A reading started on another thread has
    // to be joined before the test returns, since it works on a path in here.
    QTemporaryDir dir;
};

}  // namespace

TEST(ExcelNumberText, AtLeastOneDecimalFifteenDigitsAndNoExponent) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {501, "501.0"},          {125.5, "125.5"},       {13812345678.0, "13812345678.0"},
        {0, "0.0"},              {-0.0, "0.0"},          {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},      {1e20, "100000000000000000000.0"},
        {1.5e-7, "0.00000015"},  {123456789012345678.0, "123456789012346000.0"},
        {2.0 / 3.0, "0.666666666666667"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExcelWorkbook::NumberText(c.value), QByteArray(c.text)) << c.text;
}

// WriteNumber is checked against WriteNumberInFull, which serves as the reference: whatever path a
// value takes, the bytes have to be the same. A change to either function that alters one digit
// for one kind of value shows up here.
TEST(ExcelNumberText, TheShortcutsForWholeNumbersAndShortDecimalsGiveWhatTheFullConversionGives) {
    // The seed is fixed and the generator's sequence is laid down by the C++ standard, so a value
    // that fails in one run fails in the next one too.
    std::mt19937_64 random(2718);
    int checked = 0;
    const auto same = [&checked](double value) {
        // Without an exponent the largest double needs 309 digits before its point, and the
        // smallest one 323 zeros after it and then up to 15 digits, about 341 characters with sign
        // and "0.". 400 bytes hold both; a smaller buffer would be overrun by the edge values
        // below.
        char fast[400], full[400];
        const int a = SheetReading::WriteNumber(value, fast);
        const int b = SheetReading::WriteNumberInFull(value, full);
        ++checked;
        // The lengths are compared first, so memcmp runs only when both are equal and looks at no
        // byte beyond what each call wrote. The buffers are not initialised, and a comparison of
        // all 400 bytes would read garbage.
        return a == b && std::memcmp(fast, full, size_t(a)) == 0;
    };
    // Values on both sides of 1e11 and 1e15, both zeros, the smallest and the largest double, and
    // decimals that binary cannot hold exactly. Random draws would hardly hit such borders.
    const double edges[] = {0.0, -0.0, 0.5, -0.5, 1e15, -1e15, 1e15 - 1, 999999999999999.9, 1e11, -1e11,
                            99999999999.9999, 1e-5, 0.00005, 5e-324, 1.7976931348623157e308, 13800000001.0, 35.5};
    for (double value : edges) EXPECT_TRUE(same(value)) << value;
    for (int i = 0; i < 200000; ++i) {
        // Whole numbers and amounts of a few decimals, as sheets hold them, and any bits at all.
        const long long whole = static_cast<long long>(random() % 2000000000000000ULL) - 1000000000000000LL;
        // The range is from -1e15 to 1e15 - 1, well below 2^53, so the conversion to double loses
        // nothing and the value tested is the whole number drawn.
        ASSERT_TRUE(same(double(whole))) << whole;
        // Dividing by 10 up to 100000 gives one to five decimals. For whole = 123456789012345 and
        // a scale of 100, the remainder 9012345 gives 90123.45 and the quotient 1234567890 gives
        // 12345678.9, so short and long integer parts are both covered. The remainder keeps the
        // sign of the number, so negative amounts occur too.
        for (double scale : {10.0, 100.0, 1000.0, 10000.0, 100000.0}) {
            ASSERT_TRUE(same(double(whole % 10000000) / scale)) << whole << "/" << scale;
            ASSERT_TRUE(same(double(whole / 100000) / scale)) << whole << "/" << scale;
        }
        // All 64 bits are drawn, so the double can also be a NaN, an infinity or a denormal. That
        // is why the two texts are compared and not the values: a NaN is unequal even to itself.
        const uint64_t bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        ASSERT_TRUE(same(any)) << bits;
    }
    // Guards against a loop that was shortened by mistake. Each round makes 12 comparisons (one
    // whole number, ten scaled ones, one of any bits), so 200,000 rounds and the 17 edges come to
    // 2,400,017.
    EXPECT_GT(checked, 2000000);
}

TEST_F(WorkbookRead, ThePhoneListOfTheOrderPageGivesPhonesAndPersonalMessages) {
    // Numbers stored as integers (#n) and as doubles (#d) read alike.
    const QString path = SaveTable(QStringLiteral("SJHM\tHH\tQFQS\tQFJE\n"
                                                  "#d:13800000001\t#n:501\t#d:3\t#d:125.5\n"
                                                  "#n:13800002\t#d:501\t#n:3\t1.2.3\n"
                                                  "\t#n:7\t#n:1\t#n:9\n"
                                                  ".5\t#n:8\t#n:1\t#n:9\n"));
    // The two kinds of stored number have to come out alike: 501 is stored as an integer in the
    // first record and as a double in the second, and both read "501.0". The cell "1.2.3" has no
    // mark, is a text and stays as it is.
    const ExcelWorkbook::Sheet sheet = Read(path);
    EXPECT_EQ(sheet.fields, (QList<QByteArray>{"SJHM", "HH", "QFQS", "QFJE"}));
    ASSERT_EQ(sheet.RecordCount(), 4);
    EXPECT_EQ(sheet.Record(0), (QList<QByteArray>{"13800000001.0", "501.0", "3.0", "125.5"}));
    EXPECT_EQ(sheet.Record(1), (QList<QByteArray>{"13800002.0", "501.0", "3.0", "1.2.3"}));
    // The name of the phone column is matched with its case: "SJHM" is found at 0, while "sjhm"
    // further down gives -1. Sheet names follow another rule and are found whatever the case of
    // their ASCII letters.
    const int phone = SmsImportRows::PhoneField(sheet.fields, "SJHM");
    ASSERT_EQ(phone, 0);
    // The phone is the cell up to its last dot, which takes off the decimal that the reader gives
    // each number: "13800000001.0" becomes "13800000001".
    EXPECT_EQ(SmsImportRows::Phone(sheet.Record(0), phone), QByteArray("13800000001"));
    // Both placeholder forms in one message. "&&HH&&" and "&&QFQS&&" take the value before its
    // last dot, so "501.0" and "3.0" show as 501 and 3; "$$QFJE$$" takes the value whole, so the
    // amount stays 125.5.
    EXPECT_EQ(SmsImportRows::Message(Gbk(kReadTemplate), sheet.fields, sheet.Record(0), phone),
              Gbk("尊敬的501客户:您好!您已欠缴3期水费金额为125.5元,为了您的正常用水,请于本月31号前缴清欠费,谢谢合作! "));
    // "1.2.3" in a "$$" placeholder stays whole; an empty phone and ".5" make no row.
    EXPECT_TRUE(SmsImportRows::Message(Gbk(kReadTemplate), sheet.fields, sheet.Record(1), phone).value().contains("1.2.3"));
    EXPECT_TRUE(SmsImportRows::Phone(sheet.Record(2), phone).isEmpty());
    // Cutting ".5" before its dot leaves nothing, so this record counts as one without a phone,
    // just like the empty cell in the record before it.
    EXPECT_TRUE(SmsImportRows::Phone(sheet.Record(3), phone).isEmpty());
    // A phone column that is not there.
    EXPECT_EQ(SmsImportRows::PhoneField(sheet.fields, "sjhm"), -1);
    EXPECT_EQ(SmsImportRows::PhoneField(sheet.fields, "手机"), -1);
}

TEST(SmsImportMessage, PlaceholdersAsTheRowBuildingFillsThem) {
    // The order of the names matters: the fields are replaced one after the other in this order,
    // each on the result of the one before. In the case where HH has the value "$$户名$$", that text
    // lands in the message first and is then filled with 李, because 户名 comes later.
    const QList<QByteArray> fields{"SJHM", "HH", Gbk("户名")};
    const struct {
        const char* what;
        const char* messageTemplate;
        // It may hold fewer values than there are fields. A missing value counts as empty, so
        // "[$$户名$$]" with a record of one value gives "[]" and the placeholder does not stay in
        // the message.
        QList<QByteArray> record;
        const char* message;
    } cases[] = {
        {"&& cuts before the last dot", "&&HH&&", {"1", "1.2.3", ""}, "1.2"},
        {"$$ keeps the value whole", "$$HH$$", {"1", "501.0", ""}, "501.0"},
        {"$$ wins over && for the same field", "$$HH$$/&&HH&&", {"1", "501.0", ""}, "501.0/&&HH&&"},
        {"every occurrence", "&&HH&&,&&HH&&", {"1", "7.0", ""}, "7,7"},
        {"GBK names", "$$户名$$先生", {"1", "", Gbk("张明")}, "张明先生"},
        {"the phone column is never a placeholder", "$$SJHM$$", {"138", "", ""}, "$$SJHM$$"},
        {"a later field works on the earlier result", "&&HH&&", {"1", Gbk("$$户名$$"), Gbk("李")}, "李"},
        {"a value without a dot for &&", "&&HH&&", {"1", "abc", ""}, "abc"},
        {"a record shorter than the fields", "[$$户名$$]", {"1"}, "[]"},
    };
    for (const auto& c : cases) {
        // The last argument is the index of the phone column. That field is skipped when
        // placeholders are filled, so "$$SJHM$$" stays in the message as it was typed.
        EXPECT_EQ(SmsImportRows::Message(Gbk(c.messageTemplate), fields, c.record, 0), Gbk(c.message)) << c.what;
    }
}

// The cap holds for the message after each replacement and not only for the final one. In the
// first case every value holds 40 placeholders of the next field: 200 bytes after A, 8,000 after
// B, 320,000 after C and 12.8 million after D, although E would shrink that again. Checking the
// end alone would let the text grow that far in memory.
TEST(SmsImportMessage, NoMessagePassesTheCapAtAnyReplacement) {
    const QList<QByteArray> fields{"SJHM", "A", "B", "C", "D", "E"};
    // The cases are built from this constant, so they follow it when it changes. One condition
    // remains: the case that fills kCap / 8 placeholders with 8 bytes each expects exactly kCap,
    // which holds only while the cap is a multiple of 8.
    constexpr qsizetype kCap = SmsImportRows::kMaxMessage;
    const auto times = [](const QByteArray& text, qsizetype n) { return text.repeated(n); };
    const QByteArray plain(kCap, 'x');
    const struct {
        const char* what;
        QByteArray messageTemplate;
        QList<QByteArray> record;
        // Where a length is given, it is the length of the finished message. With A of kCap - 3
        // bytes before "$$B$$", the text is kCap + 2 long after the first step and is refused,
        // though B is empty; with A empty and B of kCap - 3 bytes it passes, because "$$A$$" is
        // gone before the long value comes.
        qsizetype length;  // -1: no message
    } cases[] = {
        {"values holding the next placeholder 40 times", "$$A$$",
         {"1", times("$$B$$", 40), times("$$C$$", 40), times("$$D$$", 40), times("$$E$$", 40), "x"}, -1},
        {"the same through the && forms", "&&A&&",
         {"1", times("&&B&&", 40), times("&&C&&", 40), times("&&D&&", 40), times("&&E&&", 40), "x.5"}, -1},
        {"a value exactly as long as the cap", "$$A$$", {"1", plain}, kCap},
        {"a value one byte longer", "$$A$$", {"1", plain + "y"}, -1},
        {"a value longer than the cap cut before its dot to the cap", "&&A&&", {"1", plain + ".25"}, kCap},
        {"a template as long as the cap", plain, {"1", "v"}, kCap},
        {"a template longer than the cap", plain + "y", {"1", "v"}, -1},
        {"a long value beside a placeholder replaced later by nothing", "$$A$$$$B$$", {"1", plain.left(kCap - 3), ""}, -1},
        {"a long value after the placeholder before it", "$$A$$$$B$$", {"1", "", plain.left(kCap - 3)}, kCap - 3},
        {"a value that grows past the cap and shrinks again", "$$A$$", {"1", times("$$B$$", kCap / 5 + 1), ""}, -1},
        {"a value that grows to the cap and shrinks again", "$$A$$", {"1", times("$$B$$", kCap / 5), ""}, 0},
        {"a value whose placeholders the next value fills to the cap", "$$A$$",
         {"1", times("$$B$$", kCap / 8), "12345678"}, kCap},
        {"and one byte past it", "$$A$$", {"1", times("$$B$$", kCap / 8) + "z", "12345678"}, -1},
    };
    for (const auto& c : cases) {
        const std::optional<QByteArray> one = SmsImportRows::Message(c.messageTemplate, fields, c.record, 0);
        SmsImportRows::MessageMaker maker(c.messageTemplate, fields, 0);
        // The views point into the record's own byte arrays, so the record has to stay alive and
        // unchanged until Make has returned. Here it belongs to the table of cases and outlives
        // the loop.
        const std::vector<QByteArrayView> values(c.record.begin(), c.record.end());
        const std::optional<QByteArray> made = Bytes(maker.Make(values.data(), qsizetype(values.size())));
        // The reusable maker and the function for a single record must agree before the expected
        // length is looked at, refusals included: nullopt equals only nullopt.
        EXPECT_EQ(made, one) << c.what;
        if (c.length < 0) {
            EXPECT_FALSE(one.has_value()) << c.what;
        } else {
            ASSERT_TRUE(one.has_value()) << c.what;
            EXPECT_EQ(one->size(), c.length) << c.what;
        }
        // The maker goes on making the next record's message.
        const QList<QByteArray> next{"2", "a", "b", "c", "d", "e"};
        // A refused message breaks off in the middle of its replacements. What the maker keeps
        // between records must not carry any of that over, so an ordinary record has to give the
        // same message as a call that starts from nothing.
        const std::vector<QByteArrayView> nextValues(next.begin(), next.end());
        EXPECT_EQ(Bytes(maker.Make(nextValues.data(), qsizetype(nextValues.size()))),
                  SmsImportRows::Message(c.messageTemplate, fields, next, 0))
            << c.what;
    }
}

TEST(SmsImportMessage, ManyRecordsGiveTheMessagesOfOneRecordEach) {
    const QList<QByteArray> fields{"SJHM", "HH", "QFQS", "QF", "A$B"};
    // Templates and records where a value, or the template around a value, makes a placeholder
    // of a later field, beside plain ones.
    const struct {
        // The hard cases are placeholders that exist only after a replacement. "$$QF&&HH&&S$$"
        // with HH = "Q" becomes "$$QFQS$$", which the later field QFQS then fills with 9; with HH
        // = "X" it becomes "$$QFXS$$", which names no field and stays. A maker that looked for
        // placeholders in the template alone would miss the first.
        const char* messageTemplate;
        QList<QByteArray> records[3];
    } cases[] = {
        {kReadTemplate, {{"1", "501.0", "3.0", "", "125.5"}, {"2", "7", "12.0"}, {"3", "$$QFQS$$", "4.0"}}},
        {"$$QF&&HH&&S$$", {{"1", "Q", "9"}, {"1", "", "9", "8"}, {"1", "X", "9"}}},
        {"&&HH&&QFQS$$", {{"1", "$$", "9"}, {"1", "$", "9"}, {"1", "1.0", "9"}}},
        {"x&&HH&&QFQS&&y", {{"1", "&&", "9.5"}, {"1", "&&.5", "9.5"}, {"1", "", "9.5"}}},
        {"&&HH&&&&QFQS&&$$QF$$", {{"1", "a", "b", "c"}, {"1", "&&", "QFQS&&", "c"}, {"1"}}},
        {"$$$HH$$$&&&QF&&&", {{"1", "2", "", "3.5"}, {"1", "$", "", "&"}, {}}},
        {"$$A$B$$$$QF$$", {{"1", "", "", "7", "8"}, {"1", "", "", "$A", "B$$"}, {"1", "", "", "$$A", "9"}}},
        {"&&HH&&&&HH&&", {{"1", "&&HH&&"}, {"1", "1.2.3"}, {"1", "HH"}}},
        {"$$HH$$ QF&&QF&&", {{"1", "$$QF$$", "", "x"}, {"1", "&&", "", "QF&&"}, {"1", "5", "", "6"}}},
    };
    for (const auto& c : cases) {
        // One maker serves all the records of a template, so anything left over from one record
        // would show in the next. The function it is compared with starts afresh each time.
        SmsImportRows::MessageMaker maker(Gbk(c.messageTemplate), fields, 0);
        for (const QList<QByteArray>& record : c.records) {
            // One record in the table has no value at all, not even a phone. The vector is then
            // empty and Make is called with a count of 0, so it must not look at the first value
            // without checking the count.
            const std::vector<QByteArrayView> values(record.begin(), record.end());
            EXPECT_EQ(Bytes(maker.Make(values.data(), qsizetype(values.size()))),
                      SmsImportRows::Message(Gbk(c.messageTemplate), fields, record, 0))
                << c.messageTemplate << " / " << record.join('|').constData();
        }
    }
    // Templates and values put together from the pieces placeholders are made of, each maker
    // used for many records in turn.
    const char* const templatePieces[] = {"$$", "&&", "$", "&", "HH", "QF", "QS", "QFQS", "$$HH$$", "&&HH&&",
                                          "$$QFQS$$", "&&QFQS&&", "$$QF$$", "&&QF&&", "x", "。", ".", "A$B"};
    // Pieces of placeholders and of field names, so that joined values often complete a
    // placeholder begun in the template: "Q" beside "QS", "F" after a "Q", or a lone "$" next to
    // another one. "2.0.1" has two dots, where only the part after the last one may be cut.
    const char* const valuePieces[] = {"", "1", "1.5", "Q", "QS", "$", "$$", "&", "&&", "HH", "F", "2.0.1", "S$$", "。"};
    std::mt19937 random(4711);
    // Joins from 0 to `most` pieces, each drawn on its own, so the empty text occurs as well. The
    // pieces are turned to GBK one by one, since both the maker and the function work on GBK
    // bytes.
    const auto pick = [&random](const auto& pieces, int most) {
        QByteArray out;
        for (int n = int(random() % unsigned(most + 1)); n > 0; --n) out += Gbk(pieces[random() % std::size(pieces)]);
        return out;
    };
    // 3,000 templates with 8 records each make 24,000 comparisons. The eight records share one
    // maker, so the order in which they come is part of what is checked.
    for (int t = 0; t < 3000; ++t) {
        const QByteArray messageTemplate = pick(templatePieces, 6);
        SmsImportRows::MessageMaker maker(messageTemplate, fields, 0);
        for (int r = 0; r < 8; ++r) {
            QList<QByteArray> record{"1"};
            // Starts at 1 because index 0 is the phone, which the record already holds and which
            // fills no placeholder.
            for (int f = 1; f < fields.size(); ++f) record << pick(valuePieces, 2);
            const std::vector<QByteArrayView> values(record.begin(), record.end());
            ASSERT_EQ(Bytes(maker.Make(values.data(), qsizetype(values.size()))),
                      SmsImportRows::Message(messageTemplate, fields, record, 0))
                << messageTemplate.constData() << " / " << record.join('|').constData();
        }
    }
}

TEST_F(WorkbookRead, TheHeaderIsTheFirstRowWithAValueAndColumnsWithoutANameAreNoFields) {
    const QString path = SaveTable(QStringLiteral("\t\n"
                                                  "户号\t\t手机号\n"
                                                  "#n:1001\tx\t#d:13900000000\n"),
                                   QStringLiteral("欠费名单"));
    // The first row has only empty cells and is passed over, so the header is the second row. Its
    // middle cell is empty, and that column is dropped from the records as well: the "x" below it
    // appears nowhere, and the phone in the third column of the sheet is value 1 of the record.
    const ExcelWorkbook::Sheet sheet = Read(path, "欠费名单$");
    EXPECT_EQ(sheet.fields, (QList<QByteArray>{Gbk("户号"), Gbk("手机号")}));
    ASSERT_EQ(sheet.RecordCount(), 1);
    EXPECT_EQ(sheet.Record(0), (QList<QByteArray>{"1001.0", "13900000000.0"}));
    EXPECT_EQ(SmsImportRows::PhoneField(sheet.fields, Gbk("手机号")), 1);
}

TEST_F(WorkbookRead, SheetsAreFoundByNameWithoutRegardToAsciiCase) {
    // Two sheets, so that a lookup that took the first one whatever the name would be caught by
    // the one named Data.
    xls::Workbook wb;
    wb.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), QStringLiteral("A\n#n:1\n"))
              << xls::SheetFromTable(QStringLiteral("Data"), QStringLiteral("B\n#n:2\n"));
    const QString path = Save(xls::Write(wb));
    EXPECT_EQ(Read(path, "sheet1$").fields, QList<QByteArray>{"A"});
    // The name is found with or without the closing "$". The error text in the next check repeats
    // the name just as the caller gave it, "$" included.
    EXPECT_EQ(Read(path, "DATA").fields, QList<QByteArray>{"B"});
    EXPECT_EQ(Error(path, "Sheet2$"), Gbk("找不到子表 Sheet2$"));
    // A name is only a name: brackets and semicolons find nothing and change nothing.
    EXPECT_EQ(Error(path, "Sheet1]; DROP$"), Gbk("找不到子表 Sheet1]; DROP$"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The comparison is with a second run of the writer, so it also relies on the writer giving
    // the same bytes for the same workbook each time.
    EXPECT_EQ(file.readAll(), xls::Write(wb)) << "the file is only read";
}

TEST_F(WorkbookRead, FilesThatAreNoReadableWorkbookEndInTheErrorText) {
    const QByteArray unopened = Gbk("无法打开工作簿");
    xls::Workbook wb;
    wb.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), QStringLiteral("SJHM\n#d:13800000001\n"));
    // Written before the flag for encryption is set on the same object, so these bytes are the
    // readable ones. All the damaged files below are derived from them.
    const QByteArray good = xls::Write(wb);
    wb.encrypted = true;
    // The first directory entry's name length at 0xFFFF, far past the entry's 64 bytes (a
    // reader that converted that many bytes read past its buffer): the root's name is never
    // needed, so the workbook reads as it is.
    QByteArray overlongName = good;
    // The header names the sector where the directory starts. The header fills the first 512
    // bytes, so sector n begins at (n + 1) * 512: sector 0 at 512, sector 3 at 2048. The length of
    // an entry's name stands after the 64 bytes of the name itself.
    const uint32_t directorySector = qFromLittleEndian<uint32_t>(good.constData() + 0x30);
    qToLittleEndian(uint16_t(0xFFFF), overlongName.data() + (directorySector + 1) * 512 + 64);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a text file", "SJHM\t13800000001\n"},
        {"an empty file", ""},
        {"an encrypted workbook", xls::Write(wb)},
        {"a header without its sectors", good.left(512)},
    };
    for (const auto& c : cases) EXPECT_EQ(Error(Save(c.bytes, QStringLiteral("bad.xls"))), unopened) << c.what;
    EXPECT_EQ(Read(Save(overlongName, QStringLiteral("name.xls"))).Record(0), QList<QByteArray>{"13800000001.0"});
    EXPECT_EQ(Error(dir.filePath(QStringLiteral("missing.xls"))), unopened);
    // Bytes of a good workbook turned to 0xFF, or the file cut short, at a stride: an error text
    // or what could be read, never a crash.
    for (qsizetype at = 0; at < good.size(); at += 37) {
        // A fresh copy each time, so only one byte differs from the good file. The second file of
        // each round is the first `at` bytes alone; at 0 that is an empty file.
        QByteArray broken = good;
        broken[at] = char(0xFF);
        for (const QByteArray& bytes : {broken, good.left(at)}) {
            ExcelWorkbook::Sheet sheet;
            QByteArray error;
            const bool read = ExcelWorkbook::ReadSheet(Save(bytes, QStringLiteral("flip.xls")), "Sheet1$", &sheet, &error);
            // The two results have to agree whatever the damage did: a reading that succeeds
            // leaves no text, and one that fails says why. Whether a given byte matters is left
            // open, as many bytes of the file are never looked at.
            EXPECT_EQ(read, error.isEmpty()) << at;
        }
    }
}

namespace {

// One frame as the reading child sends it.
QByteArray SheetFrame(char kind, const QList<QByteArray>& texts) {
    // A frame is one byte of kind, four bytes of payload length and the payload, in which each
    // text follows a four-byte length of its own; all lengths are little-endian. A record of "1"
    // and "2" has a payload of 4 + 1 + 4 + 1 = 10 bytes and is 15 bytes long as a frame. Tests
    // that patch offset 1 change the payload's length, and offset 5 the first text's.
    std::vector<std::string> payload;
    for (const QByteArray& text : texts) payload.push_back(text.toStdString());
    return QByteArray::fromStdString(reader_frames::Frame(kind, payload));
}

// An end frame has one byte of payload, which says how the reading ended. 0 stands for a sheet
// read to its end, as the checks of Ending show; a byte that is no known ending is refused.
QByteArray SheetEnd(char how) { return QByteArray::fromStdString(reader_frames::End(how)); }

}  // namespace

TEST(SheetFrames, WhatTheReadingChildSendsIsTakenHoweverThePipeCutsIt) {
    const QByteArray stream = SheetFrame('F', {"SJHM", Gbk("户名")}) + SheetFrame('R', {"13800000001.0", Gbk("张明")}) +
                              SheetFrame('R', {"", ""}) + SheetEnd(0);
    // Pieces of one byte split each length into four calls, and 3 and 7 do not divide the five
    // bytes of a frame's head, so cuts fall at changing places. The last size gives the whole
    // stream in one call.
    for (qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(7), stream.size()}) {
        ExcelWorkbook::Sheet sheet;
        ExcelWorkbook::SheetFrames frames(&sheet);
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            // The last piece is shorter when the size does not divide the stream, hence the
            // minimum; without it Feed would be given bytes past the end of the array.
            ASSERT_TRUE(frames.Feed(stream.constData() + at, std::min(piece, stream.size() - at))) << piece;
            // Up to the last byte there is no ending, though the end frame may already be there in
            // part. A client that took a half-received end for a whole one would stop too early.
            if (at + piece < stream.size()) EXPECT_EQ(frames.Ending(), ExcelWorkbook::SheetFrames::End::None);
        }
        EXPECT_EQ(frames.Ending(), ExcelWorkbook::SheetFrames::End::Read) << piece;
        EXPECT_EQ(sheet.fields, (QList<QByteArray>{"SJHM", Gbk("户名")}));
        ASSERT_EQ(sheet.RecordCount(), 2);
        EXPECT_EQ(sheet.Record(0), (QList<QByteArray>{"13800000001.0", Gbk("张明")}));
        EXPECT_EQ(sheet.Record(1), (QList<QByteArray>{"", ""}));
    }
}

TEST(SheetFrames, AnythingMalformedEndsTheStreamAndKeepsOnlyWholeRecords) {
    const QByteArray fields = SheetFrame('F', {"A", "B"});
    const QByteArray record = SheetFrame('R', {"1", "2"});
    QByteArray overlong = SheetFrame('R', {"1", "2"});
    // Offset 5 is the length of the first text, right after the frame's head. It now claims 1,000
    // bytes in a payload of 10, and following it would lead into the frames behind it.
    qToLittleEndian(uint32_t(1000), overlong.data() + 5);  // a text longer than its frame
    QByteArray huge("R\0\0\0\0", 5);
    // Only a head, with a length one above the largest allowed. No payload follows, so the refusal
    // can rest on the announced length alone.
    qToLittleEndian(uint32_t(ExcelWorkbook::SheetFrames::kMaxPayload + 1), huge.data() + 1);
    const struct {
        const char* what;
        QByteArray stream;
        // Records that came whole before the bad frame stay in the sheet, so this is 1 wherever a
        // good record precedes it. It is for the caller to throw the sheet away.
        qsizetype records;
    } cases[] = {
        {"a record before the fields", record + fields + SheetEnd(0), 0},
        {"fields twice", fields + record + fields + SheetEnd(0), 1},
        {"a record with a text too few", fields + record + SheetFrame('R', {"1"}) + SheetEnd(0), 1},
        {"a record with a text too many", fields + SheetFrame('R', {"1", "2", "3"}) + SheetEnd(0), 0},
        {"a text longer than its frame", fields + record + overlong + SheetEnd(0), 1},
        {"a frame longer than any", fields + huge, 0},
        {"an empty field name", SheetFrame('F', {"A", ""}) + SheetEnd(0), 0},
        {"no field at all", SheetFrame('F', {}) + SheetEnd(0), 0},
        {"an unknown kind", fields + SheetFrame('X', {"1", "2"}) + SheetEnd(0), 0},
        {"an unknown end", fields + record + SheetEnd(7), 1},
        {"an end of two bytes", fields + QByteArray("E\x02\0\0\0\0\0", 7), 0},
        {"bytes after the end", fields + SheetEnd(0) + record, 0},
    };
    for (const auto& c : cases) {
        ExcelWorkbook::Sheet sheet;
        ExcelWorkbook::SheetFrames frames(&sheet);
        // The whole stream goes in with one call. Feed takes the good frames in front and still
        // answers false for the call, so a caller cannot tell from the answer how many frames were
        // accepted.
        EXPECT_FALSE(frames.Feed(c.stream.constData(), c.stream.size())) << c.what;
        EXPECT_EQ(frames.Ending(), ExcelWorkbook::SheetFrames::End::None) << c.what;
        // These fields are well-formed, so the refusal comes from the state of the object: after
        // one bad frame nothing more is taken, even if it would be correct by itself.
        EXPECT_FALSE(frames.Feed(fields.constData(), fields.size())) << c.what << ": broken for good";
        EXPECT_EQ(sheet.RecordCount(), c.records) << c.what;
        EXPECT_EQ(sheet.fields.size(), c.stream.startsWith(fields) ? 2 : 0) << c.what << ": fields whole or none";
        // `ends` holds one entry for each cell of the sheet, records times fields. Entries left by
        // a broken record would break that product and shift the place of each cell added later.
        EXPECT_EQ(sheet.ends.size(), size_t(sheet.RecordCount() * sheet.fields.size())) << c.what;
    }
}

TEST(SheetFrames, ASheetTakesAtMost65536RecordsOf256FieldsWithTheirEndsCounted) {
    using Frames = ExcelWorkbook::SheetFrames;
    {
        QList<QByteArray> names;
        for (int i = 1; i <= Frames::kMaxFields + 1; ++i) names << "F" + QByteArray::number(i);
        ExcelWorkbook::Sheet sheet;
        Frames frames(&sheet);
        // One name more than a sheet may have. PastBound tells this refusal, a sheet that is too
        // big, from a malformed stream, for which it stays false.
        const QByteArray tooMany = SheetFrame('F', names);
        EXPECT_FALSE(frames.Feed(tooMany.constData(), tooMany.size()));
        EXPECT_TRUE(frames.PastBound());
        EXPECT_TRUE(sheet.fields.isEmpty());
    }
    // Records of empty cells only: each cell is an end kept in the sheet, 4 bytes for nothing.
    QList<QByteArray> names;
    for (int i = 1; i <= Frames::kMaxFields; ++i) names << "F" + QByteArray::number(i);
    const QByteArray fields = SheetFrame('F', names);
    // Each of these records has a payload of 256 lengths and no text, 1,024 bytes. It adds nothing
    // to the texts and yet 256 ends to the sheet, so a bound on the texts alone would not stop it.
    const QByteArray empty = SheetFrame('R', QList<QByteArray>(Frames::kMaxFields));
    ExcelWorkbook::Sheet sheet;
    Frames frames(&sheet);
    ASSERT_TRUE(frames.Feed(fields.constData(), fields.size()));
    for (qsizetype r = 0; r < Frames::kMaxRecords; ++r) ASSERT_TRUE(frames.Feed(empty.constData(), empty.size())) << r;
    EXPECT_EQ(sheet.RecordCount(), Frames::kMaxRecords);
    // Held counts payloads without the five bytes of head, so the fields count for their frame
    // less 5. The records add 65,536 * 256 * 4 bytes, which is 64 MB for cells that are all empty.
    EXPECT_EQ(frames.Held(), fields.size() - 5 + Frames::kMaxRecords * Frames::kMaxFields * 4);
    EXPECT_EQ(sheet.texts.size(), 0);
    // Capacity and not size is checked: a vector that simply doubles when it is full can reserve
    // far more than it uses, and that memory counts for the client just as well.
    EXPECT_LE(sheet.ends.capacity(), size_t(Frames::kMaxRecords * Frames::kMaxFields)) << "grown no further than the bound";
    EXPECT_FALSE(frames.Feed(empty.constData(), empty.size()));
    EXPECT_TRUE(frames.PastBound());
    EXPECT_EQ(frames.Ending(), Frames::End::None);
    EXPECT_EQ(sheet.RecordCount(), Frames::kMaxRecords);
}

TEST(SheetFrames, ASheetHoldsNoMoreBytesThanItsBoundAndAFrameBeyondIsRefusedBeforeItsPayloadComes) {
    using Frames = ExcelWorkbook::SheetFrames;
    const QByteArray fields = SheetFrame('F', {"A"});
    ExcelWorkbook::Sheet sheet;
    Frames frames(&sheet);
    ASSERT_TRUE(frames.Feed(fields.constData(), fields.size()));
    // Records of one text each up to the bound to the byte, 16 MB at a time.
    constexpr qsizetype kPiece = qsizetype(16) << 20;
    // The 4 bytes taken off are the text's own length field, so the payload is 16 MB to the byte.
    // The record is built once and sent again and again with its two lengths rewritten.
    QByteArray record = SheetFrame('R', {QByteArray(kPiece - 4, 'x')});
    qsizetype left = Frames::kMaxHeld - frames.Held();
    while (left > 0) {
        // The last record is shorter, just what is left up to the bound. It must still be at least
        // 4 bytes, the size of a text's length field, or the subtraction below would go under
        // zero.
        const qsizetype payload = std::min(left, kPiece);
        // Both lengths have to shrink together: the payload's at offset 1 and the text's at offset
        // 5, which is 4 less. If only one were changed, the frame would be malformed and the test
        // would end for the wrong reason.
        qToLittleEndian(uint32_t(payload), record.data() + 1);
        qToLittleEndian(uint32_t(payload - 4), record.data() + 5);
        ASSERT_TRUE(frames.Feed(record.constData(), 5 + payload)) << left;
        left -= payload;
    }
    EXPECT_EQ(frames.Held(), Frames::kMaxHeld);
    // The count and the memory agree: a text's length field of 4 bytes in the frame becomes an end
    // of 4 bytes in the sheet. So the texts, the ends and the payload of the fields add up to what
    // Held says.
    EXPECT_EQ(sheet.texts.size() + 4 * qsizetype(sheet.ends.size()) + (fields.size() - 5), Frames::kMaxHeld);
    EXPECT_LE(sheet.texts.capacity(), Frames::kMaxHeld) << "grown no further than the bound";
    const qsizetype records = sheet.RecordCount();
    // One more empty cell would pass it: its frame's head alone ends the stream.
    const QByteArray one = SheetFrame('R', {QByteArray()});
    // Only the five bytes of the head are given. The announced 4 bytes would pass the bound, and
    // the refusal has to come now, before memory is taken for them.
    EXPECT_FALSE(frames.Feed(one.constData(), 5));
    EXPECT_TRUE(frames.PastBound());
    EXPECT_EQ(sheet.RecordCount(), records);
}

TEST(SheetFrames, AFrameWhoseLengthItsKindCannotHaveIsRefusedOnceItsHeadIsIn) {
    using Frames = ExcelWorkbook::SheetFrames;
    const QByteArray fields = SheetFrame('F', {"A", "B"});
    const QByteArray record = SheetFrame('R', {"1", "2"});
    const auto head = [](char kind, uint32_t length) {
        // All five bytes are first set to the kind, then the last four are overwritten by the
        // length, so only the first one keeps it.
        QByteArray out(5, kind);
        qToLittleEndian(length, out.data() + 1);
        return out;
    };
    constexpr uint32_t k64Mb = 64u << 20;
    const struct {
        const char* what;
        QByteArray before;  // taken whole
        // With two fields a record has at least two length fields, 8 bytes, so an announced 7 can
        // be refused without seeing more. In the case past the bound, the fields and the record
        // already hold 10 bytes each, and kMaxHeld - 8 more would pass the bound by 12.
        QByteArray head;    // refused alone, before any of its payload
        bool pastBound;
    } cases[] = {
        {"an end announcing 64 MB", fields + record, head('E', k64Mb), false},
        {"an end announcing 2 bytes", fields, head('E', 2), false},
        {"an end announcing none", fields, head('E', 0), false},
        {"a frame of no kind announcing 64 MB", fields + record, head('X', k64Mb), false},
        {"a frame of no kind first", {}, head('\0', 1), false},
        {"fields longer than any frame", {}, head('F', Frames::kMaxPayload + 1), false},
        {"fields without a text", {}, head('F', 0), false},
        {"fields twice", fields, head('F', 8), false},
        {"a record before the fields", {}, head('R', 8), false},
        {"a record too short for a length per field", fields, head('R', 7), false},
        {"a record longer than any frame", fields, head('R', Frames::kMaxPayload + 1), false},
        {"a record past what the sheet may hold", fields + record, head('R', uint32_t(Frames::kMaxHeld) - 8), true},
        {"a frame after the end", fields + record + SheetEnd(0), head('R', 8), false},
    };
    for (const auto& c : cases) {
        ExcelWorkbook::Sheet sheet;
        Frames frames(&sheet);
        ASSERT_TRUE(frames.Feed(c.before.constData(), c.before.size())) << c.what;
        // Taken before the head is given, so that the check below proves that an announced length
        // is not counted as held when the frame is refused.
        const qsizetype held = frames.Held();
        EXPECT_FALSE(frames.Feed(c.head.constData(), c.head.size())) << c.what;
        EXPECT_EQ(frames.PastBound(), c.pastBound) << c.what;
        EXPECT_EQ(frames.Ending(), Frames::End::None) << c.what;
        EXPECT_EQ(frames.Held(), held) << c.what;
        EXPECT_EQ(sheet.RecordCount(), c.before.contains(record) ? 1 : 0) << c.what;
        // The good record's two texts are "1" and "2", so 2 bytes are in the sheet and a refused
        // head adds none.
        EXPECT_EQ(sheet.texts.size(), c.before.contains(record) ? 2 : 0) << c.what << ": nothing of it kept";
    }
}

TEST(SheetFrames, ARecordCutAnywhereByThePipeIsTakenIntoTheSheetAsItComesAndAMalformedOneLeavesNoText) {
    // A record's texts go into the sheet's texts as they come, never gathered first; the sheet
    // counts the record once it is whole.
    using Frames = ExcelWorkbook::SheetFrames;
    const QByteArray fields = SheetFrame('F', {"A", "B", "C"});
    const QByteArray whole = SheetFrame('R', {"", QByteArray(300000, 'y'), "z"});
    ExcelWorkbook::Sheet sheet;
    Frames frames(&sheet);
    ASSERT_TRUE(frames.Feed(fields.constData(), fields.size()));
    // The head takes 5 bytes, the empty first text 4 for its length, the second one 4 for its own,
    // and then come 1,000 of its 300,000 bytes. The cut lies inside a text, where the reader of
    // frames has to remember how much is still to come.
    ASSERT_TRUE(frames.Feed(whole.constData(), 5 + 4 + 4 + 1000));
    // The texts already hold bytes that belong to no record yet. Code that looks at the sheet
    // while it is being read must go by RecordCount and not by the size of the texts.
    EXPECT_EQ(sheet.RecordCount(), 0);
    EXPECT_EQ(sheet.texts.size(), 1000) << "the text's first bytes are in the sheet";
    ASSERT_TRUE(frames.Feed(whole.constData() + 1013, whole.size() - 1013));
    ASSERT_EQ(sheet.RecordCount(), 1);
    EXPECT_EQ(sheet.Record(0), (QList<QByteArray>{"", QByteArray(300000, 'y'), "z"}));
    EXPECT_EQ(frames.Held(), fields.size() - 5 + whole.size() - 5);
    // A record whose last text is cut by its frame's end: the texts of its earlier ones are taken
    // out again.
    QByteArray cut = SheetFrame('R', {"1", QByteArray(5000, 'q'), "3"});
    // The payload's length is lowered by one and the last byte taken away, so the frame is
    // complete by its head while its third text, announced with 1 byte, has none. The two texts
    // before it are well-formed and have been stored by then.
    qToLittleEndian(uint32_t(cut.size() - 5 - 1), cut.data() + 1);
    cut.chop(1);
    EXPECT_FALSE(frames.Feed(cut.constData(), cut.size()));
    EXPECT_EQ(sheet.RecordCount(), 1);
    // 0 + 300,000 + 1 bytes of the good record. The 5,001 bytes of "1" and the run of q's, taken
    // in before the fault was seen, are gone again, and so are their ends.
    EXPECT_EQ(sheet.texts.size(), 300001);
    EXPECT_EQ(sheet.ends.size(), 3u);
}

TEST_F(WorkbookRead, AReaderThatCannotStartOrSendsNoSheetEndsInTheErrorText) {
    const QString path = SaveTable(QStringLiteral("SJHM\tHH\n13800000001\t0102\n"));
    // Shows that the workbook itself is readable, so the failures below come from the program put
    // in the reader's place.
    ASSERT_EQ(Read(path).RecordCount(), 1);
    const struct {
        const char* what;
        // The one that ends with status 0 and sends nothing is the telling case: a good exit alone
        // does not make a reading, the end frame has to have come.
        QString program;
    } cases[] = {
        {"no reader where it should be", dir.filePath(QStringLiteral("tarnwick-sheet-reader"))},
        {"a folder in its place", dir.path()},
        {"a program that ends well and sends nothing", QStringLiteral("/bin/true")},
        {"a program that fails", QStringLiteral("/bin/false")},
        {"a program that sends anything but frames", QStringLiteral("/bin/echo")},
    };
    for (const auto& c : cases) {
        ExcelWorkbook::SetReaderProgramOverride(c.program);
        ExcelWorkbook::Sheet sheet;
        QByteArray error;
        EXPECT_FALSE(ExcelWorkbook::ReadSheet(path, "Sheet1$", &sheet, &error)) << c.what;
        EXPECT_EQ(error, Gbk("无法打开工作簿")) << c.what;
        EXPECT_EQ(sheet.RecordCount(), 0) << c.what;
    }
    // The override holds for the whole process and not for the fixture, so it is taken back here.
    // The reading after it shows that the usual reader is in place again.
    ExcelWorkbook::SetReaderProgramOverride({});
    EXPECT_EQ(Read(path).RecordCount(), 1);
}

QByteArray ReadProcFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The readers this process started and has not waited for: the processes below it (the reader
// runs below a keeper of the reading) that lead a process group of their own and write into a
// pipe (the tests' folder watchers, in groups of their own too, write nowhere).
QStringList ReaderProcesses() {
    // Parent of each process by its id. The whole of /proc is read first, because a reader is not
    // a direct child of this process and the way up to it can be followed only once all the links
    // are known.
    QHash<long, long> parents;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const long pid = name.toLong(&number);
        if (!number) continue;
        // The fields after the command's closing parenthesis: state, parent, group.
        const QByteArray stat = ReadProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
        // The command's name stands in parentheses and may itself hold spaces or parentheses, so
        // the split starts two characters after the last ")". From "123 (sleep) S 100 123 ..." it
        // gives S, the parent 100 and the group 123. If the process is gone, the text is empty and
        // the split yields a single empty field, which the size check drops.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        // State Z is a process that has ended and waits to be collected. It is left out, so this
        // list is about readers that still run; ProcessThere is the check that sees ended ones
        // too.
        if (fields.size() > 2 && fields[0] != "Z") parents.insert(pid, fields[1].toLong());
    }
    const long self = ::getpid();
    const auto below = [&](long pid) {
        // The list is not taken at one instant, so an id can be used anew meanwhile and the links
        // could form a ring; the limit of 64 steps ends such a walk. An id that is not in the list
        // gives 0 and ends it as well.
        for (int depth = 0; depth < 64 && pid > 1; ++depth) {
            pid = parents.value(pid, 0);
            if (pid == self) return true;
        }
        return false;
    };
    QStringList readers;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        const long pid = it.key();
        if (!below(pid)) continue;
        // Read a second time, as the map keeps only the parents. A process that ended in between
        // gives an empty text here and is not counted.
        const QByteArray stat = ReadProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        char output[64] = {};
        const QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/fd/1").arg(pid));
        // readlink puts no zero at the end of what it writes, so the buffer is zeroed and one byte
        // kept back. The link of a pipe reads "pipe:" and a number. When the link cannot be read
        // the call gives -1, and the process is not taken for a reader.
        const bool toPipe = ::readlink(link.constData(), output, sizeof output - 1) > 0 && std::strncmp(output, "pipe:", 5) == 0;
        if (fields.size() > 2 && fields[2].toLong() == pid && toPipe) readers << QString::number(pid);
    }
    return readers;
}

// Whether the process is there, ended or not (a process ended and not waited for is still
// there).
bool ProcessThere(pid_t pid) { return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }


TEST_F(WorkbookRead, AReadingProcessThatDiesOfASignalEndsInTheErrorText) {
    // A reader that waits and sends nothing; it is then killed as a crash would end it.
    const QString path = SaveTable(QStringLiteral("SJHM\n#d:13800000001\n"));
    const QString waiting = dir.filePath(QStringLiteral("waiting-reader"));
    {
        // The inner block closes the script before it is started, since Linux refuses to run a
        // file that is still open for writing. In the script, exec puts sleep in the shell's own
        // process, so the id found below is the waiting program itself and a signal leaves no
        // child of the shell behind.
        QFile script(waiting);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 60\n");
    }
    ASSERT_TRUE(QFile::setPermissions(waiting, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ExcelWorkbook::SetReaderProgramOverride(waiting);
    // ReadSheet blocks until the reading is over, so it runs on another thread while this one
    // looks for the reader and kills it. The lambda uses `path` by reference, so get() has to come
    // before the test returns.
    auto reading = std::async(std::launch::async, [&] {
        ExcelWorkbook::Sheet sheet;
        QByteArray error;
        const bool read = ExcelWorkbook::ReadSheet(path, "Sheet1$", &sheet, &error);
        return std::pair{read, error};
    });
    // The reader is the only child of this process in its group.
    QStringList children;
    ASSERT_TRUE(testutil::WaitUntil([&] {
        children = ReaderProcesses();
        return !children.isEmpty();
    }));
    ASSERT_EQ(children.size(), 1);
    ASSERT_EQ(::kill(children[0].toInt(), SIGSEGV), 0);
    // Waits for the thread as well as for the result. Only then is the override taken back, so it
    // does not change under a reading that is still going on.
    const auto [read, error] = reading.get();
    ExcelWorkbook::SetReaderProgramOverride({});
    EXPECT_FALSE(read);
    EXPECT_EQ(error, Gbk("无法打开工作簿"));
}

TEST_F(WorkbookRead, TheReadersKeeperIsAProgramOfItsOwnNotACopyOfTheClient) {
    // A copy of this process kept for the whole reading would share every page of it: each page
    // written meanwhile would be copied first, which made a big list's import several times
    // slower. The keeper is the program beside this one, holding only what it was given.
    const QString path = SaveTable(QStringLiteral("SJHM\n#d:13800000001\n"));
    const QString waiting = dir.filePath(QStringLiteral("waiting-reader"));
    {
        QFile script(waiting);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 60\n");
    }
    ASSERT_TRUE(QFile::setPermissions(waiting, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Links are resolved on both sides of the comparisons below, because /proc gives the resolved
    // path of a running program.
    const QString keeperProgram = QFileInfo(ExcelWorkbook::KeeperProgram()).canonicalFilePath();
    ASSERT_EQ(keeperProgram, QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/tarnwick-reader-keeper"));
    ExcelWorkbook::SetReaderProgramOverride(waiting);
    auto reading = std::async(std::launch::async, [&] {
        ExcelWorkbook::Sheet sheet;
        QByteArray error;
        return ExcelWorkbook::ReadSheet(path, "Sheet1$", &sheet, &error);
    });
    QStringList readers;
    ASSERT_TRUE(testutil::WaitUntil([&] {
        readers = ReaderProcesses();
        return !readers.isEmpty();
    }));
    ASSERT_EQ(readers.size(), 1);
    const QByteArray stat = ReadProcFile(QStringLiteral("/proc/%1/stat").arg(readers[0]));
    // The second field after the command is the parent, and the parent of the reader is the
    // keeper.
    const QString keeper = QString::fromLatin1(stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1));
    const QString proc = QStringLiteral("/proc/%1/").arg(keeper);
    EXPECT_EQ(QFileInfo(proc + QStringLiteral("exe")).canonicalFilePath(), keeperProgram);
    // Here the whole line is split, so the parent is field 3 after the id, the command and the
    // state. That is right only because the keeper's name has no space in it.
    EXPECT_EQ(ReadProcFile(proc + QStringLiteral("stat")).split(' ').value(3), QByteArray::number(::getpid()))
        << "the keeper is this process's child";
    // Of this process's descriptors it holds only the order: /dev/null as its standard ones, the
    // order's pipe, and the signal descriptor it made itself (the reader's output went to the
    // reader).
    const auto held = [&proc] {
        QStringList held;
        // QDir::System is needed: the targets of these links, such as "pipe:[8123]", are no files,
        // and QDir leaves broken links out without it.
        for (const QString& fd : QDir(proc + QStringLiteral("fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
            char target[256] = {};
            const QByteArray link = QFile::encodeName(proc + QStringLiteral("fd/") + fd);
            // A descriptor can be closed between the listing and this call; it is passed over
            // then, and the next round of the wait lists the folder again.
            if (::readlink(link.constData(), target, sizeof target - 1) < 0) continue;
            // Only the part before the colon is kept, since the number behind it differs in each
            // run: "pipe:[8123]" on descriptor 3 becomes "3=pipe". "/dev/null" has no colon and
            // stays whole.
            held << fd + QLatin1Char('=') + QString::fromLatin1(target).section(QLatin1Char(':'), 0, 0);
        }
        held.sort();
        return held;
    };
    const QStringList expected{"0=/dev/null", "1=/dev/null", "2=/dev/null", "3=pipe", "5=anon_inode"};
    // Polled and not checked once, because the keeper may still be closing or opening descriptors
    // when the reader is first seen.
    EXPECT_TRUE(testutil::WaitUntil([&] { return held() == expected; })) << held().join(' ').toStdString();
    ::kill(readers[0].toInt(), SIGKILL);
    EXPECT_FALSE(reading.get());
    ExcelWorkbook::SetReaderProgramOverride({});
}

TEST_F(WorkbookRead, AReaderPastABoundOrTheDeadlineIsKilledAndNothingItSentIsKept) {
    // A reader gone bad sends well-formed frames, as the file it is given says.
    const QString planned = dir.filePath(QStringLiteral("plan.xls"));
    constexpr int kDeadlineMs = 1000;
    struct Outcome {
        bool read;
        QByteArray error;
        qsizetype fields;
        qsizetype records;
        qsizetype came;  // records the caller was told of while they came
        qint64 elapsedMs;
        QStringList readers;  // this process's readers once the reading is over
    };
    ExcelWorkbook::SetReaderProgramOverride(QStringLiteral(HOSTILE_SHEET_READER));
    for (const hostile::Plan& c : {hostile::kCells, hostile::kTrickle}) {
        const QString path = hostile::Write(c, planned);
        ASSERT_FALSE(path.isEmpty());
        // A plan that lasts long gets a deadline of one second; for the other, 0 puts the usual
        // deadline back, as the last check of this test confirms. So one reading ends by a bound
        // and the other by the clock.
        ExcelWorkbook::SetReadingDeadlineOverride(c.lastsLong ? kDeadlineMs : 0);
        const auto read = [&] {
            ExcelWorkbook::Sheet sheet;
            QByteArray error;
            qsizetype came = 0;
            QElapsedTimer clock;
            clock.start();
            // The callback sees the sheet while records still arrive. `came` above 0 together with
            // an empty sheet afterwards shows that records had been taken and were thrown away,
            // and not that none ever came.
            const bool read = ExcelWorkbook::ReadSheet(path, "Sheet1$", &sheet, &error,
                                                       [&](const ExcelWorkbook::Sheet& so) { came = so.RecordCount(); });
            // The values in braces are evaluated from left to right, so the time is taken before
            // the slower walk through /proc.
            return Outcome{read, error, sheet.fields.size(), sheet.RecordCount(), came, clock.elapsed(), ReaderProcesses()};
        };
        // On the application's thread, from its event loop, and on a thread of its own.
        for (const bool elsewhere : {false, true}) {
            const Outcome o = elsewhere ? std::async(std::launch::async, read).get() : read();
            const std::string where = std::string(c.what) + (elsewhere ? ", on a thread of its own" : "");
            EXPECT_FALSE(o.read) << where;
            EXPECT_EQ(o.error, Gbk("无法打开工作簿")) << where;
            EXPECT_GT(o.came, 0) << where << ": records had come";
            EXPECT_EQ(o.fields, 0) << where;
            EXPECT_EQ(o.records, 0) << where;
            EXPECT_EQ(o.readers, QStringList()) << where << ": the reader was ended and waited for";
            if (c.lastsLong) EXPECT_GE(o.elapsedMs, kDeadlineMs) << where;
        }
    }
    // At the bound itself the same reader's sheet is taken whole.
    ExcelWorkbook::SetReadingDeadlineOverride(0);
    ExcelWorkbook::Sheet sheet;
    QByteArray error;
    EXPECT_TRUE(ExcelWorkbook::ReadSheet(hostile::Write(hostile::kCellsAtTheBound, planned), "Sheet1$", &sheet, &error));
    EXPECT_EQ(sheet.fields.size(), ExcelWorkbook::SheetFrames::kMaxFields);
    EXPECT_EQ(sheet.RecordCount(), ExcelWorkbook::SheetFrames::kMaxRecords);
    ExcelWorkbook::SetReaderProgramOverride({});
    EXPECT_EQ(ExcelWorkbook::ReadingDeadlineMs(), ExcelWorkbook::kReadingDeadlineMs);
}

TEST_F(WorkbookRead, AFrameAnnouncingMoreThanItsKindHoldsEndsTheReadingAtItsHead) {
    // The reader sends such a head and then nothing: the reading ends at once, not at its
    // deadline, and nothing of it is kept.
    constexpr int kDeadlineMs = 30000;
    ExcelWorkbook::SetReaderProgramOverride(QStringLiteral(HOSTILE_SHEET_READER));
    ExcelWorkbook::SetReadingDeadlineOverride(kDeadlineMs);
    // Both frames announce more than their kind can hold and then stay silent. A client that
    // waited for the announced bytes would sit until its deadline of 30 seconds, which is what the
    // elapsed time is held against.
    for (const hostile::Plan& c : {hostile::kEndAnnounced, hostile::kUnknownAnnounced}) {
        const QString path = hostile::Write(c, dir.filePath(QStringLiteral("plan.xls")));
        ASSERT_FALSE(path.isEmpty());
        ExcelWorkbook::Sheet sheet;
        QByteArray error;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(ExcelWorkbook::ReadSheet(path, "Sheet1$", &sheet, &error)) << c.what;
        EXPECT_LT(clock.elapsed(), kDeadlineMs) << c.what << ": ended before its deadline";
        EXPECT_EQ(error, Gbk("无法打开工作簿")) << c.what;
        EXPECT_EQ(sheet.RecordCount(), 0) << c.what;
        EXPECT_EQ(ReaderProcesses(), QStringList()) << c.what;
    }
    ExcelWorkbook::SetReadingDeadlineOverride(0);
    ExcelWorkbook::SetReaderProgramOverride({});
}

TEST(SheetReaderMemory, AFloodingReaderLeavesTheClientWithinItsBoundAndASmallConstant) {
    // A client of its own reads from a reader that sends records of 256 texts of 4 KB for as
    // long as they are read: it holds up to its bound, then ends the reading; at its peak it
    // held no more than the bound and a small constant beyond what it held before (the sanitizer's
    // shadow of what it holds besides, in such builds).
    using Frames = ExcelWorkbook::SheetFrames;
    QTemporaryDir dir;
    const QString plan = hostile::Write(hostile::kFlood, dir.filePath(QStringLiteral("plan.xls")));
    ASSERT_FALSE(plan.isEmpty());
    // The measuring is done in a process of its own, as the peak of this one would include
    // whatever earlier tests had used.
    QProcess client;
    // What the client says on its error output goes straight to that of the tests. Its standard
    // output stays apart and holds only the line of results matched below.
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QStringLiteral(READING_MEMORY_CLIENT), {QStringLiteral(HOSTILE_SHEET_READER), plan});
    ASSERT_TRUE(client.waitForFinished(240000));
    ASSERT_EQ(client.exitStatus(), QProcess::NormalExit);
    const QString line = QString::fromLatin1(client.readAllStandardOutput()).trimmed();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^read=(\\d) records=(\\d+) before=(\\d+) peak=(\\d+)$")).match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    EXPECT_EQ(m.captured(1), QStringLiteral("0")) << "past its bound";
    EXPECT_EQ(m.captured(2), QStringLiteral("0")) << "nothing kept";
    // Only the growth counts: the peak less what the client held before it began to read, turned
    // from kilobytes into bytes.
    const qint64 grown = (m.captured(4).toLongLong() - m.captured(3).toLongLong()) * 1024;
    constexpr qint64 kConstant = qint64(24) << 20;
#ifdef TARNWICK_ADDRESS_SANITIZER
    // AddressSanitizer keeps one byte of shadow for eight bytes of memory, hence the further
    // eighth of the bound in such builds.
    constexpr qint64 kMost = Frames::kMaxHeld + Frames::kMaxHeld / 8 + kConstant;
#else
    constexpr qint64 kMost = Frames::kMaxHeld + kConstant;
#endif
    std::printf("the client grew by %lld MB at its peak\n", grown >> 20);
    EXPECT_LE(grown, kMost);
    // Without a lower limit the test would also pass if the reading broke off at its start. Three
    // quarters of the bound show that the flood really filled the sheet.
    EXPECT_GE(grown, Frames::kMaxHeld * 3 / 4) << "it held about its bound: the reading was measured";
}

TEST_F(WorkbookRead, TheReadingEndsWithItsEndFrameAndTheReadersEndAndEndsWhatTheReaderLeftBehind) {
    // The reader leads a process group of its own; one that leaves a process holding its output
    // is not waited for past its end frame and its own end, and that process ends with it.
    ExcelWorkbook::SetReaderProgramOverride(QStringLiteral(HOSTILE_SHEET_READER));
    // Past the deadline the reading would fail.
    ExcelWorkbook::SetReadingDeadlineOverride(20000);
    const QString path = hostile::Write(hostile::kOrphan, dir.filePath(QStringLiteral("plan.xls")));
    ASSERT_FALSE(path.isEmpty());
    // A process that has ended but was not collected, state Z, counts as not running, and so does
    // one whose file is gone. That is weaker than ProcessThere, which is true for an ended process
    // until someone has waited for it.
    const auto running = [](pid_t pid) {
        const QByteArray stat = ReadProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
        const QByteArray state = stat.mid(stat.lastIndexOf(')') + 2, 1);
        return !stat.isEmpty() && state != "Z" && state != "X";
    };
    for (const bool elsewhere : {false, true}) {
        const auto read = [&] {
            ExcelWorkbook::Sheet sheet;
            QByteArray error;
            const bool ok = ExcelWorkbook::ReadSheet(path, "Sheet1$", &sheet, &error);
            return std::pair{ok, sheet};
        };
        const auto [ok, sheet] = elsewhere ? std::async(std::launch::async, read).get() : read();
        ASSERT_TRUE(ok) << (elsewhere ? "on a thread of its own" : "on the application's thread");
        ASSERT_EQ(sheet.RecordCount(), 1);
        const pid_t left = pid_t(sheet.Cell(0, 1).toByteArray().toLong());
        ASSERT_GT(left, 0);
        EXPECT_EQ(sheet.Cell(0, 2).toByteArray(), "own") << "the reader leads a process group of its own";
        // A short wait is allowed here: the process belongs to the reader's group and is ended
        // with it, but it need not have vanished at the moment ReadSheet returns.
        EXPECT_TRUE(testutil::WaitUntil([&] { return !running(left); })) << "what the reader left behind ended with it";
        if (running(left)) ::kill(left, SIGKILL);
        EXPECT_EQ(ReaderProcesses(), QStringList());
    }
    ExcelWorkbook::SetReadingDeadlineOverride(0);
    ExcelWorkbook::SetReaderProgramOverride({});
}

TEST_F(WorkbookRead, AReaderThatSentItsEndAndDoesNotEndIsEndedAfterAMomentAndItsSheetIsKept) {
    // Its output closed or open, it waits for ever: the reading keeps the sheet, long before
    // its deadline, and the reader is gone.
    constexpr int kDeadlineMs = 60000;
    ExcelWorkbook::SetReaderProgramOverride(QStringLiteral(HOSTILE_SHEET_READER));
    ExcelWorkbook::SetReadingDeadlineOverride(kDeadlineMs);
    // Two ways of not ending after a complete sheet, with the output closed or still open. In both
    // the end frame decides that the sheet is good, so the way the process is ended afterwards
    // must not turn the result into a failure.
    for (const hostile::Plan& c : {hostile::kLinger, hostile::kHang}) {
        const QString path = hostile::Write(c, dir.filePath(QStringLiteral("plan.xls")));
        ASSERT_FALSE(path.isEmpty());
        for (const bool elsewhere : {false, true}) {
            const std::string where = std::string(c.what) + (elsewhere ? ", on a thread of its own" : "");
            const auto read = [&] {
                ExcelWorkbook::Sheet sheet;
                QByteArray error;
                QElapsedTimer clock;
                clock.start();
                const bool ok = ExcelWorkbook::ReadSheet(path, "Sheet1$", &sheet, &error);
                return std::tuple{ok, sheet, clock.elapsed()};
            };
            const auto [ok, sheet, elapsedMs] = elsewhere ? std::async(std::launch::async, read).get() : read();
            EXPECT_TRUE(ok) << where;
            ASSERT_EQ(sheet.RecordCount(), 1) << where;
            EXPECT_EQ(sheet.Record(0), (QList<QByteArray>{"13800000001", "501"})) << where;
            // Half of the deadline leaves slow machines plenty of room and still tells the short
            // wait after the end frame from waiting for the deadline, which is 60 seconds.
            EXPECT_LT(elapsedMs, kDeadlineMs / 2) << where << ": ended after a moment, not at the deadline";
            EXPECT_EQ(ReaderProcesses(), QStringList()) << where << ": the reader was ended and waited for";
        }
    }
    ExcelWorkbook::SetReadingDeadlineOverride(0);
    ExcelWorkbook::SetReaderProgramOverride({});
}

TEST_F(WorkbookRead, TheBoxOfALongReadingEndsAStalledReaderAtOnceAndNothingItSentIsKept) {
    // The reader sends one record, then nothing; the box (the test's own, as the client's would be
    // installed) sees the record and the clerk ends the reading.
    constexpr int kDeadlineMs = 120000;
    ExcelWorkbook::SetReaderProgramOverride(QStringLiteral(HOSTILE_SHEET_READER));
    ExcelWorkbook::SetReadingDeadlineOverride(kDeadlineMs);
    ReadingWait::SetMomentOverride(50);
    const QString path = hostile::Write(hostile::kStall, dir.filePath(QStringLiteral("plan.xls")));
    ASSERT_FALSE(path.isEmpty());
    int shown = 0;
    ReadingWait::Count seen;
    QStringList readersWhileShown;
    pid_t left = -1;  // what the reader left in a session of its own
    // The box uses the test's local variables by reference, so it has to be taken out again before
    // they go, which is done right after the reading. Its answer of true asks for the reading to
    // be ended.
    ReadingWait::SetBox([&](ReadingWait& wait) {
        ++shown;
        EXPECT_EQ(wait.GetKind(), ReadingWait::Kind::Workbook);
        // The box waits until one record has been counted, so that the reading is ended with
        // something in the sheet to throw away. The limit of 30 seconds lies well below the
        // deadline, which must not be what ends this reading.
        EXPECT_TRUE(testutil::WaitUntil([&] { return wait.Progress().done >= 1; }, 30000));
        seen = wait.Progress();
        readersWhileShown = ReaderProcesses();
        return true;
    });
    ExcelWorkbook::Sheet sheet;
    // Set beforehand, so that the empty text checked below has to come from ReadSheet. This is the
    // one failure here that has no error text: a caller that tells failure by the text alone would
    // take an ended reading for a good one.
    QByteArray error = "unset";
    qsizetype came = 0;
    QElapsedTimer clock;
    clock.start();
    const bool read = ExcelWorkbook::ReadSheet(path, "Sheet1$", &sheet, &error, [&](const ExcelWorkbook::Sheet& so) {
        came = so.RecordCount();
        // The id of the process left behind is read while the record is there, since the sheet is
        // emptied when the reading is ended.
        if (came > 0 && so.fields.size() == 3) left = pid_t(so.Cell(0, 2).toByteArray().toLong());
    });
    const qint64 elapsedMs = clock.elapsed();
    ReadingWait::SetBox({});
    ReadingWait::ClearMomentOverride();
    EXPECT_FALSE(read);
    EXPECT_TRUE(error.isEmpty()) << "nothing to say: the clerk ended it";
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(seen.done, 1);
    EXPECT_EQ(came, 1);
    EXPECT_EQ(sheet.fields.size(), 0);
    EXPECT_EQ(sheet.RecordCount(), 0);
    EXPECT_LT(elapsedMs, kDeadlineMs / 2) << "at once, not at the deadline";
    EXPECT_EQ(readersWhileShown.size(), 1);
    EXPECT_EQ(ReaderProcesses(), QStringList()) << "the reader was ended and waited for";
    ASSERT_GT(left, 0);
    // No waiting here, unlike in the test of the reader's own group: when ReadSheet returns, the
    // process has to be gone from the process table, which means ended and also collected.
    EXPECT_FALSE(ProcessThere(left)) << "what it left in a session of its own ended and was waited for";
    if (ProcessThere(left)) ::kill(left, SIGKILL);
    ExcelWorkbook::SetReadingDeadlineOverride(0);
    ExcelWorkbook::SetReaderProgramOverride({});
}

TEST_F(WorkbookRead, AProcessTheReaderLeavesInASessionOfItsOwnEndsWithTheReading) {
    // The reader's child makes a session of its own, starts a process in it and ends; the reader
    // sends that process's id in its sheet and ends. Nothing of it is left once the reading is
    // over, ended or waited for, and no other child of this process is touched.
    ExcelWorkbook::SetReaderProgramOverride(QStringLiteral(HOSTILE_SHEET_READER));
    ExcelWorkbook::SetReadingDeadlineOverride(20000);
    const QString path = hostile::Write(hostile::kDaemon, dir.filePath(QStringLiteral("plan.xls")));
    ASSERT_FALSE(path.isEmpty());
    // Ending what the reader left behind must not be done by killing or collecting every child of
    // this process. A collected neighbour would show as no longer running in the check at the end
    // of each round.
    QProcess neighbour;  // a child of this process's own, which the readings leave alone
    neighbour.start(QStringLiteral("/bin/sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(neighbour.waitForStarted());
    for (const bool elsewhere : {false, true}) {
        const std::string where = elsewhere ? "on a thread of its own" : "on the application's thread";
        const auto read = [&] {
            ExcelWorkbook::Sheet sheet;
            QByteArray error;
            const bool ok = ExcelWorkbook::ReadSheet(path, "Sheet1$", &sheet, &error);
            return std::pair{ok, sheet};
        };
        const auto [ok, sheet] = elsewhere ? std::async(std::launch::async, read).get() : read();
        ASSERT_TRUE(ok) << where;
        ASSERT_EQ(sheet.RecordCount(), 1) << where;
        const pid_t left = pid_t(sheet.Cell(0, 1).toByteArray().toLong());
        ASSERT_GT(left, 0) << where;
        // Gone, not only ended: waited for too.
        EXPECT_FALSE(ProcessThere(left)) << where << ": the process in its own session ended with the reading";
        if (ProcessThere(left)) ::kill(left, SIGKILL);
        EXPECT_EQ(ReaderProcesses(), QStringList()) << where;
        EXPECT_EQ(neighbour.state(), QProcess::Running) << where;
    }
    neighbour.kill();
    neighbour.waitForFinished();
    ExcelWorkbook::SetReadingDeadlineOverride(0);
    ExcelWorkbook::SetReaderProgramOverride({});
}

TEST_F(WorkbookRead, TheReaderClosesEveryDescriptorItsCallerGaveItBeforeItsSandbox) {
    // Run directly with descriptors of its caller's beyond its standard ones (a pipe and a file),
    // and more records than a pipe holds, so that it waits to send them once it is sandboxed.
    QString table = QStringLiteral("SJHM\tHH\n");
    // The sheet has to be larger than a pipe holds. Nobody reads the output until the descriptors
    // have been looked at, so the reader stays blocked while it writes, and its state can be
    // examined without a race.
    for (int i = 1; i <= 20000; ++i) table += QStringLiteral("#d:%1\t0102%2\n").arg(13800000000LL + i).arg(i);
    const QByteArray workbook = QFile::encodeName(SaveTable(table));
    const QByteArray reader = QFile::encodeName(ExcelWorkbook::ReaderProgram());
    int out[2], given[2];
    // With O_CLOEXEC these descriptors do not pass to the new program by themselves. Only the
    // copies made by the dup2 actions do, as a copy does not carry the flag, so the reader starts
    // with its standard ones and with 5 and 9.
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(given, O_CLOEXEC), 0);
    const int file = ::open(workbook.constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, given[1], 5);  // a descriptor left open for it
    posix_spawn_file_actions_adddup2(&actions, file, 9);
    // The reader is given the sheet's name as hex digits of the lowered name without its "$", so a
    // name in GBK passes through the command line unharmed.
    const QByteArray sheetHex = QByteArray("sheet1").toHex();
    char* const argv[] = {const_cast<char*>(reader.constData()), const_cast<char*>(workbook.constData()),
                          const_cast<char*>(sheetHex.constData()), nullptr};
    char* const envp[] = {nullptr};
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, reader.constData(), &actions, nullptr, argv, envp), 0);
    posix_spawn_file_actions_destroy(&actions);
    // This process has to let go of its writing ends. With given[1] still open here no hang-up
    // would ever show on given[0], and with out[1] open the loop of reads below would not come to
    // an end.
    for (int fd : {out[1], given[1], file}) ::close(fd);
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    // Mode 2 in this line means that a seccomp filter is in force. The descriptors are listed only
    // after that, since before it the reader may not have got round to closing them.
    EXPECT_TRUE(testutil::WaitUntil([&] { return ReadProcFile(proc + QStringLiteral("status")).contains("\nSeccomp:\t2\n"); }));
    const QStringList open = QDir(proc + QStringLiteral("fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    EXPECT_EQ(open, (QStringList{"0", "1", "2"}));
    // The pipe's writing end is gone while the reader still waits to send.
    pollfd hangUp{given[0], POLLIN, 0};
    // A timeout of 0 only asks for the present state. Nothing is ever written to this pipe, so the
    // one event there can be is the hang-up, which comes when the last writing end is closed.
    EXPECT_EQ(::poll(&hangUp, 1, 0), 1);
    EXPECT_TRUE(hangUp.revents & POLLHUP);
    // 0 means that the child has not ended. So the hang-up comes from the reader closing its
    // descriptor, and not from the system closing it at the reader's exit.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "the reader still waits to send";
    qint64 sent = 0;
    char buffer[65536];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        // A call interrupted by a signal is repeated; any other failure ends the test at the
        // assertion below it, where n would be negative.
        if (n < 0 && errno == EINTR) continue;
        ASSERT_GT(n, 0);
        sent += n;
    }
    for (int fd : {out[0], given[0]}) ::close(fd);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // A pipe on Linux holds 65,536 bytes by default. Had the reader sent less, it would not have
    // had to wait, and the checks above would have looked at it by luck only.
    EXPECT_GT(sent, 65536);
}

TEST_F(WorkbookRead, IconvsModuleFolderReachesTheReaderOnlyFromTheTestsOverride) {
    // More records than the pipe holds: the reader still sends when the first ones come.
    QString table = QStringLiteral("SJHM\tHH\tQFQS\tQFJE\n");
    for (int i = 1; i <= 60000; ++i) table += QStringLiteral("#d:%1\t0102%2\t#n:%3\t#d:%4.5\n").arg(13800000000LL + i).arg(i).arg(i % 12).arg(i % 300);
    const QString path = SaveTable(table);
    const auto readerEnvironment = [&] {
        std::optional<QByteArrayList> entries;
        ExcelWorkbook::Sheet sheet;
        QByteArray error;
        // The callback runs in the middle of the reading, with the reader still blocked on its
        // output, so its environment can be read from /proc. The first look is kept and later
        // calls change nothing.
        const bool read = ExcelWorkbook::ReadSheet(path, "Sheet1$", &sheet, &error, [&](const ExcelWorkbook::Sheet&) {
            const QStringList readers = ReaderProcesses();
            if (!entries && readers.size() == 1) {
                entries = ReadProcFile(QStringLiteral("/proc/%1/environ").arg(readers[0])).split('\0');
                // Each entry in this file ends with a zero byte, so the split leaves an empty
                // piece at its end.
                entries->removeAll(QByteArray());
            }
        });
        EXPECT_TRUE(read);
        EXPECT_EQ(sheet.RecordCount(), 60000);
        EXPECT_TRUE(entries.has_value()) << "seen while the reader still sent";
        return entries.value_or(QByteArrayList());
    };
    const auto converterFolder = [](const QByteArrayList& entries) {
        for (const QByteArray& entry : entries) {
            // "GCONV_PATH=" has 11 characters, so what is left is the value alone.
            if (entry.startsWith("GCONV_PATH=")) return entry.mid(11);
        }
        return QByteArray();
    };
    const QByteArray kept = qgetenv("GCONV_PATH");
    // Kept apart from the value, so that a variable that was not set is removed again at the end
    // and not put back as an empty one.
    const bool had = qEnvironmentVariableIsSet("GCONV_PATH");
    qputenv("GCONV_PATH", QFile::encodeName(dir.filePath(QStringLiteral("session-modules"))));
    const QByteArrayList fromTheSession = readerEnvironment();
    const QByteArray folder = QFile::encodeName(dir.filePath(QStringLiteral("test-modules")));
    ExcelWorkbook::SetReaderConverterFolderOverride(folder);
    // Three readings in turn: with the variable set in this process only, with the override, and
    // with the override taken back. The variable in the session stays set through all three, so
    // the first and the last show that it alone never reaches the reader.
    const QByteArrayList fromTheTest = readerEnvironment();
    ExcelWorkbook::SetReaderConverterFolderOverride({});
    const QByteArrayList afterwards = readerEnvironment();
    if (had) qputenv("GCONV_PATH", kept); else qunsetenv("GCONV_PATH");
    EXPECT_TRUE(converterFolder(fromTheSession).isNull()) << fromTheSession.join(' ').constData();
    EXPECT_EQ(converterFolder(fromTheTest), folder);
    EXPECT_TRUE(converterFolder(afterwards).isNull());
}

TEST_F(WorkbookRead, TheReaderRunsWithinLimitsOfItsOwnAndWithoutTheSessionsEnvironment) {
    // More records than the pipe holds: while this process takes the first ones, the reader
    // waits to send the rest, and is looked at then.
    QString table = QStringLiteral("SJHM\tHH\tQFQS\tQFJE\n");
    for (int i = 1; i <= 60000; ++i) table += QStringLiteral("#d:%1\t0102%2\t#n:%3\t#d:%4.5\n").arg(13800000000LL + i).arg(i).arg(i % 12).arg(i % 300);
    const QString path = SaveTable(table);
    const qint64 size = QFileInfo(path).size();
    // The session's display and key, and anything else of this process's environment.
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray xauthority = qgetenv("XAUTHORITY");
    qputenv("DISPLAY", ":77");
    qputenv("XAUTHORITY", QFile::encodeName(dir.filePath(QStringLiteral("xauth"))));
    qputenv("TARNWICK_READER_PROBE", "1");
    QByteArray limits, status, environment;
    int seen = 0;
    ExcelWorkbook::Sheet sheet;
    QByteArray error;
    const bool read = ExcelWorkbook::ReadSheet(path, "Sheet1$", &sheet, &error, [&](const ExcelWorkbook::Sheet&) {
        // Only the first call looks at the reader, when most of the sheet is still to be sent.
        // Later calls are counted, and that count shows afterwards that the sheet did not arrive
        // in one go.
        if (seen++ > 0) return;
        const QStringList readers = ReaderProcesses();
        // An ASSERT in a lambda leaves only the lambda. The reading goes on, and the test notices
        // through the texts that stayed empty.
        ASSERT_EQ(readers.size(), 1);
        EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(readers[0])).canonicalFilePath(),
                  QFileInfo(ExcelWorkbook::ReaderProgram()).canonicalFilePath());
        const QString proc = QStringLiteral("/proc/%1/").arg(readers[0]);
        limits = ReadProcFile(proc + QStringLiteral("limits"));
        status = ReadProcFile(proc + QStringLiteral("status"));
        environment = ReadProcFile(proc + QStringLiteral("environ"));
    });
    for (const auto& [name, value] : {std::pair{"DISPLAY", display}, std::pair{"XAUTHORITY", xauthority}}) {
        // A null value stands for a variable that was not set before, so it is removed and not set
        // to an empty text. This runs before the checks, and a failing one leaves the environment
        // as it was.
        if (value.isNull()) qunsetenv(name); else qputenv(name, value);
    }
    qunsetenv("TARNWICK_READER_PROBE");
    EXPECT_TRUE(read);
    EXPECT_EQ(sheet.RecordCount(), 60000);
    ASSERT_GT(seen, 1) << "the first records came while the reader still sent";
    ASSERT_FALSE(limits.isEmpty());
    // A line of this file gives the name of the limit, the soft and the hard value and the unit.
    // The pattern takes the first two values as "soft/hard"; the line's start is matched in
    // multi-line mode.
    const auto limit = [&limits](const char* name) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^%1\\s+(\\S+)\\s+(\\S+)").arg(QLatin1String(name)), QRegularExpression::MultilineOption)
                .match(QString::fromLatin1(limits));
        return m.hasMatch() ? m.captured(1) + "/" + m.captured(2) : QString();
    };
    // The limits depend on the size of the workbook, so they are worked out from the same file
    // size and not written down here as numbers.
    const SheetReading::ReaderLimits expected = SheetReading::LimitsFor(size_t(size));
    // Both places are filled by the one argument, so the soft and the hard limit have to be equal.
    // A higher hard limit would let the reader raise its soft one again.
    const auto both = [](uint64_t value) { return QStringLiteral("%1/%1").arg(value); };
    // An address space of 0 stands for no limit of this kind in this build, and there is nothing
    // to compare then.
    if (expected.addressSpace != 0) {
        EXPECT_EQ(limit("Max address space"), both(expected.addressSpace));
        EXPECT_LT(expected.addressSpace, uint64_t(1) << 30) << "a workbook of " << size << " bytes";
    }
    EXPECT_EQ(limit("Max cpu time"), both(expected.cpuSeconds));
    EXPECT_EQ(limit("Max file size"), both(0));
    EXPECT_EQ(limit("Max core file size"), both(0));
    EXPECT_EQ(limit("Max open files"), both(expected.openFiles));
    EXPECT_LE(expected.openFiles, 16u);
    // The sandbox: its filter, no new privileges, and no capability, a superuser's bounding set
    // included (what this process has there, an ordinary user cannot drop).
    EXPECT_TRUE(status.contains("\nNoNewPrivs:\t1\n")) << status.constData();
    EXPECT_TRUE(status.contains("\nSeccomp:\t2\n")) << status.constData();
    const QByteArray own = ReadProcFile(QStringLiteral("/proc/self/status"));
    const auto capabilities = [](const QByteArray& of, const char* set) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Cap%1:\\s+(\\S+)").arg(QLatin1String(set)),
                                                             QRegularExpression::MultilineOption)
                                              .match(QString::fromLatin1(of));
        return m.hasMatch() ? m.captured(1) : QString();
    };
    const QString none = QStringLiteral("0000000000000000");
    for (const char* set : {"Inh", "Prm", "Eff", "Amb"}) EXPECT_EQ(capabilities(status, set), none) << set;
    // Dropping from the bounding set itself needs a capability. An ordinary user's process cannot
    // do it, so the set is checked only when this process has capabilities of its own.
    if (capabilities(own, "Eff") != none) EXPECT_EQ(capabilities(status, "Bnd"), none);
    // Only what the reader uses.
    QStringList names;
    for (const QByteArray& entry : environment.split('\0')) {
        if (!entry.isEmpty()) names << QString::fromLocal8Bit(entry.left(entry.indexOf('=')));
    }
    for (const QString& name : names) {
        // What the sanitizers read their options from is let through; none of the variables set
        // above may appear, nor anything else of this process's environment.
        EXPECT_TRUE(QStringList({"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}).contains(name)) << name.toStdString();
    }
}

TEST(SheetReaderLimits, ALimitedProcessWritesNoFileAndCannotRaiseItsLimits) {
    // The limits alone (the sandbox, which also refuses opening the file, has tests of its own).
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("written")));
    // Asked before the fork, so that the child only has to read a variable. With no limit on the
    // address space the large allocation below would rightly succeed and is left out.
    const bool boundedMemory = SheetReading::LimitsFor(0).addressSpace != 0;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The limits cannot be taken back, so they are tried in a child and this process stays as
        // it is. Status 100 stands for limits that could not be set. The child leaves by _exit
        // throughout, which runs none of the exit handlers it shares with the test program.
        if (!SheetReading::LimitReader(0)) ::_exit(100);
        ::signal(SIGXFSZ, SIG_IGN);
        int failures = 0;
        // Creating the file is still allowed, as the limit is on its size. With a size of 0 the
        // first byte written is already too much; SIGXFSZ is ignored, so the write returns with
        // EFBIG and the process is not killed.
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        errno = 0;
        // Each failure has a bit of its own, so the exit status names all of them together: 20,
        // for instance, is a file written and limits raised.
        if (fd < 0 || ::write(fd, "x", 1) != -1 || errno != EFBIG) failures |= 4;
        if (boundedMemory) {
            // The pointer is volatile so that the compiler cannot drop an allocation whose memory
            // is never used.
            void* volatile block = ::malloc(size_t(512) << 20);
            if (block) failures |= 8;
        }
        // The hard limits too (a superuser may raise them all the same).
        const rlimit raised{RLIM_INFINITY, RLIM_INFINITY};
        if (::geteuid() != 0 && (::setrlimit(RLIMIT_FSIZE, &raised) == 0 || ::setrlimit(RLIMIT_CPU, &raised) == 0)) failures |= 16;
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "4 file written, 8 memory, 16 limits raised";
}

TEST_F(WorkbookRead, APipeOrADeviceInPlaceOfAWorkbookIsNotWaitedFor) {
    // Its open or its reading could wait for ever: the reader takes regular files only.
    const QString fifo = dir.filePath(QStringLiteral("waits.xls"));
    // Nothing ever writes to this pipe. A plain open for reading would block until a writer came,
    // /dev/zero would give bytes without end, and the folder opens but cannot be read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), dir.path()}) EXPECT_EQ(Error(path), Gbk("无法打开工作簿")) << path.toStdString();
}

TEST(ExcelDriverName, TheFirstDriverNamingExcel) {
    const struct {
        const char* what;
        // Names that each end with a zero byte, closed by an empty name. The lengths are given by
        // hand because a QByteArray made from a plain literal would stop at the first zero. In
        // "SQL Server\0\0Excel\0\0" the empty name comes before the one wanted, which therefore
        // does not count.
        QByteArray list;
        bool listed;
        QByteArray name;
    } cases[] = {
        {"in the first name", QByteArray("Microsoft Excel Driver (*.xls)\0SQL Server\0\0", 43), true,
         "Microsoft Excel Driver (*.xls)"},
        {"in a later name", QByteArray("SQL Server\0Excel Files\0\0", 24), true, "Excel Files"},
        {"in none", QByteArray("SQL Server\0Text\0\0", 17), true, ""},
        {"only after the empty name", QByteArray("SQL Server\0\0Excel\0\0", 19), true, ""},
        {"case matters", QByteArray("EXCEL\0excel\0\0", 13), true, ""},
        {"an empty list", QByteArray("\0", 1), true, ""},
        {"a list that could not be given", QByteArray("Excel\0\0", 7), false, ""},
    };
    // A driver is picked only if the list could be given at all: with `listed` false the name is
    // empty, although the bytes do hold "Excel".
    for (const auto& c : cases) EXPECT_EQ(DXPT_SmsImport::GetExcelDriverName(c.list, c.listed), c.name) << c.what;
    EXPECT_TRUE(DXPT_SmsImport::GetExcelDriverName().contains("Excel")) << "the built-in reader";
}

TEST_F(WorkbookRead, FormulaCellsGiveTheirStoredResults) {
    // Spreadsheet programs save each formula with its result: numbers are read as numbers are,
    // texts as texts (long ones going on in CONTINUE records, narrow or wide), a boolean as the
    // number 1 or 0, an error or an empty text as an empty cell.
    const QString longWide = QString(QStringLiteral("长")).repeated(4500) + QStringLiteral("尾");
    // The last letter is beyond ASCII but still fits in one byte, so the whole text can be stored
    // narrow. A reader that took narrow bytes for ASCII would lose it just at the end.
    const QString longNarrow = QString(QLatin1Char('x')).repeated(5000) + QStringLiteral("é");
    const QString path = SaveTable(QStringLiteral("SJHM\tHH\tQFQS\tQFJE\t备注\n"
                                                  "#fn:13900139000\t#ft:0100231\t#fb:1\t#fn:76.25\t#ft:张明\n"
                                                  "#ft:13900139001\t#fe:7\t#fb:0\t#fe:42\t#ft:\n"
                                                  "#fe:7\t#fn:501\t#fn:-2.5\t#fn:0.1\t#ft:") +
                                   longWide + QStringLiteral("\n#n:1\t#ft:") + longNarrow + QStringLiteral("\t\t\t#d:3\n"));
    const ExcelWorkbook::Sheet sheet = Read(path);
    EXPECT_EQ(sheet.fields, (QList<QByteArray>{"SJHM", "HH", "QFQS", "QFJE", Gbk("备注")}));
    ASSERT_EQ(sheet.RecordCount(), 4);
    EXPECT_EQ(sheet.Record(0), (QList<QByteArray>{"13900139000.0", "0100231", "1.0", "76.25", Gbk("张明")}));
    // Five kinds of result in one row: a phone kept as a text has no decimal added, an error gives
    // an empty cell, false is the number 0 and reads "0.0", and an empty text is empty as well.
    EXPECT_EQ(sheet.Record(1), (QList<QByteArray>{"13900139001", "", "0.0", "", ""}));
    EXPECT_EQ(sheet.Record(2), (QList<QByteArray>{"", "501.0", "-2.5", "0.1", Gbk(longWide)}));
    // The third and fourth cells of this row were not written at all. They still have their place
    // in the record as empty texts, otherwise "3.0" would slide under another field.
    EXPECT_EQ(sheet.Record(3), (QList<QByteArray>{"1.0", Gbk(longNarrow), "", "", "3.0"}));
    // The phone and the message as the import makes them.
    EXPECT_EQ(SmsImportRows::Phone(sheet.Record(0), 0), QByteArray("13900139000"));
    // A text without a dot is taken whole. The phone stored as a number in the record before loses
    // its ".0", so both ways of keeping a phone give plain digits.
    EXPECT_EQ(SmsImportRows::Phone(sheet.Record(1), 0), QByteArray("13900139001"));
    EXPECT_TRUE(SmsImportRows::Phone(sheet.Record(2), 0).isEmpty()) << "an error in the phone cell makes no row";
    // The customer number was kept as a text, so its leading zero survives; as a number it would
    // have read "100231.0".
    EXPECT_EQ(SmsImportRows::Message(Gbk(kReadTemplate), sheet.fields, sheet.Record(0), 0),
              Gbk("尊敬的0100231客户:您好!您已欠缴1期水费金额为76.25元,为了您的正常用水,请于本月31号前缴清欠费,谢谢合作! "));
}

namespace {

// The sheet `wanted` (GBK, ASCII letters lowered) of the workbook `bytes`, read in this process
// as the reader program reads it and its frames taken as the client takes them: whether they
// were well-formed and ended.
bool ReadSheetHere(const QByteArray& bytes, ExcelWorkbook::Sheet* sheet, const std::string& wanted = "sheet1") {
    // It calls the reading code directly, with no child process, so a crash or a sanitizer's
    // finding happens in the test itself.
    ExcelWorkbook::SheetFrames frames(sheet);
    bool fed = true;
    // Feed stands before the "&&", so each piece is given to it even after one was refused. Turned
    // round, the check would stop feeding at the first failure.
    SheetReading::ReadWorkbookSheet(bytes.constData(), size_t(bytes.size()), wanted,
                                    [&](const std::string& piece) { fed = frames.Feed(piece.data(), qsizetype(piece.size())) && fed; });
    // True also for a workbook that could not be opened: what counts is that an end frame came and
    // all frames were well-formed. Tests that need the sheet itself must look at the sheet.
    return fed && frames.Ending() != ExcelWorkbook::SheetFrames::End::None;
}

// The directory entry named `name` (ASCII) in a file the tests' writer made: its offset.
qsizetype DirectoryEntry(const QByteArray& file, const char* name) {
    // Only the directory's first sector is searched, which has room for four entries of 128 bytes.
    // That is enough for the few streams the tests' writer makes.
    const uint32_t sector = qFromLittleEndian<uint32_t>(file.constData() + 0x30);
    QByteArray utf16;
    for (const char* c = name; *c; ++c) utf16.append(*c).append('\0');
    for (int e = 0; e < 4; ++e) {
        const qsizetype at = (qsizetype(sector) + 1) * 512 + e * 128;
        // The name has to be followed by a zero character, so a longer name beginning with the
        // same letters does not match. The comparison starts where the entry starts, so "Book" is
        // not found inside "Workbook" either.
        if (file.mid(at, utf16.size() + 2) == utf16 + QByteArray(2, '\0')) return at;
    }
    return -1;
}

}  // namespace

TEST_F(WorkbookRead, AWorkbookWithAnExcel5CopyIsReadFromItsExcel97Copy) {
    // Streams in regular sectors, and small ones in the compound file's mini stream.
    for (const bool small : {false, true}) {
        SCOPED_TRACE(small ? "mini stream" : "regular sectors");
        xls::Workbook wb;
        wb.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), QStringLiteral("手机\t户名\t金额\n#d:13800000001\t张明\t#d:12.5\n"));
        wb.excel5Copy = true;
        wb.smallStreams = small;
        const QByteArray dual = xls::Write(wb);
        const qsizetype book = DirectoryEntry(dual, "Book");
        const qsizetype workbook = DirectoryEntry(dual, "Workbook");
        ASSERT_GT(book, 0);
        // The order matters for the test: a reader that took the first stream with a workbook in
        // it would end up with the Excel 5 copy.
        ASSERT_GT(workbook, book) << "the Excel 5 copy comes first";
        // Streams shorter than 4,096 bytes lie in the mini stream of the compound file. This makes
        // sure that each round of the loop tests the layout it is named after.
        EXPECT_EQ(qFromLittleEndian<uint32_t>(dual.constData() + workbook + 120) < 4096, small);
        const ExcelWorkbook::Sheet sheet = Read(Save(dual));
        EXPECT_EQ(sheet.fields, (QList<QByteArray>{Gbk("手机"), Gbk("户名"), Gbk("金额")}));
        ASSERT_EQ(sheet.RecordCount(), 1);
        EXPECT_EQ(sheet.Record(0), (QList<QByteArray>{"13800000001.0", Gbk("张明"), "12.5"}));
        // Its Excel 5 copy alone (the other stream's name changed): its texts lost to the code
        // page it was written in.
        QByteArray excel5Only = dual;
        // One letter of the stream's name is changed, "Workbook" to "Xorkbook", so the stream
        // stays in the file but is no longer found by its name.
        excel5Only[workbook] = 'X';
        const ExcelWorkbook::Sheet excel5 = Read(Save(excel5Only, QStringLiteral("excel5.xls")));
        EXPECT_EQ(excel5.fields, (QList<QByteArray>{"??", "??", "??"}));
        ASSERT_EQ(excel5.RecordCount(), 1);
        // In this copy each Chinese character is one question mark, two for a name of two
        // characters, while the numbers are unharmed. So the texts tell which of the two copies
        // was read.
        EXPECT_EQ(excel5.Record(0), (QList<QByteArray>{"13800000001.0", "??", "12.5"}));
        QFile file(Save(dual, QStringLiteral("kept.xls")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), dual) << "the file is only read";
    }
}

TEST_F(WorkbookRead, SharedTextsGoingOnInContinueRecordsAreReadWholeOnEveryRead) {
    // Texts longer than a record in the shared-text table, wide and narrow, other texts after
    // them, one of them shown twice.
    QString wide;
    // 7 has no factor in common with 0x5000, so the 20,000 characters are all different. A
    // character lost, doubled or shifted where one record ends and the next begins therefore
    // changes the text, which one repeated character would hide.
    for (int i = 0; i < 20000; ++i) wide += QChar(0x4E00 + (i * 7) % 0x5000);
    const QString narrow = QString(QLatin1Char('x')).repeated(20000) + QStringLiteral("é");
    xls::Workbook wb;
    wb.sharedTexts = true;
    wb.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), QStringLiteral("SJHM\tHH\tBZ\n#d:13800000001\t张明\t") + wide +
                                                                   QStringLiteral("\n#d:13800000002\t李四\t") + narrow +
                                                                   QStringLiteral("\n#d:13800000003\t王五\t短的\n#d:13800000004\t张明\t") + wide +
                                                                   QStringLiteral("\n"));
    const QString path = Save(xls::Write(wb));
    const QList<QList<QByteArray>> expected{
        {"13800000001.0", Gbk("张明"), GbkText::FromUnicode(wide)},
        {"13800000002.0", Gbk("李四"), GbkText::FromUnicode(narrow)},
        {"13800000003.0", Gbk("王五"), Gbk("短的")},
        {"13800000004.0", Gbk("张明"), GbkText::FromUnicode(wide)},
    };
    // A fault that depends on what happens to be in memory may leave a single reading right, so
    // the same file is read ten times and compared in full each time.
    for (int read = 0; read < 10; ++read) {
        const ExcelWorkbook::Sheet sheet = Read(path);
        ASSERT_EQ(sheet.fields, (QList<QByteArray>{"SJHM", "HH", "BZ"})) << read;
        ASSERT_EQ(sheet.RecordCount(), expected.size()) << read;
        for (qsizetype r = 0; r < expected.size(); ++r) ASSERT_EQ(sheet.Record(r), expected[r]) << read << " " << r;
    }
}

TEST_F(WorkbookRead, ASmallFileAskingForMoreTextThanTheClientTakesEndsUnreadInWellFormedFrames) {
    // One long shared text shown in every cell of 4,500 rows: a file of 100 kB asking for 216 MB
    // of texts. The reader ends the reading itself, in frames the client takes whole.
    const QString text = QString(QStringLiteral("长")).repeated(8000);
    xls::Workbook wb;
    wb.sharedTexts = true;
    xls::Sheet sheet{QStringLiteral("Sheet1"), {}};
    sheet.rows << xls::Row{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // 4,500 rows of three cells with 8,000 characters of two GBK bytes each are 216,000,000 bytes,
    // while the file holds the text only once.
    for (int r = 0; r < 4500; ++r) sheet.rows << xls::Row{text, text, text};
    wb.sheets << sheet;
    const QByteArray bytes = xls::Write(wb);
    ASSERT_FALSE(bytes.isEmpty());
    ExcelWorkbook::Sheet read;
    ExcelWorkbook::SheetFrames frames(&read);
    bool fed = true;
    SheetReading::ReadWorkbookSheet(bytes.constData(), size_t(bytes.size()), "sheet1",
                                    [&](const std::string& piece) { fed = frames.Feed(piece.data(), qsizetype(piece.size())) && fed; });
    EXPECT_TRUE(fed);
    // The reader gives up by itself and says so in an end frame. The client's own bound is not
    // what stops it, or Feed would have refused a frame and `fed` would be false.
    EXPECT_EQ(frames.Ending(), ExcelWorkbook::SheetFrames::End::Unopened);
}

TEST(WorkbookNumberFormats, DatesAndTimesAreToldByTheFormatsFirstSection) {
    using Kind = SheetReading::NumberFormatKind;
    const struct {
        const char* format;
        Kind kind;
    } cases[] = {
        {"General", Kind::Number},
        {"0.00", Kind::Number},
        {"0.00E+00", Kind::Number},
        {"#,##0.00_);[Red](#,##0.00)", Kind::Number},
        {"\"m\"0", Kind::Number},
        {"@", Kind::Number},
        {"YYYY-MM-DD", Kind::Date},
        {"yyyy\\-mm\\-dd", Kind::Date},
        {"yyyy\"年\"m\"月\"d\"日\"", Kind::Date},
        {"[$-804]yyyy?m?d?", Kind::Date},
        {"mmm-yy", Kind::Date},
        {"d-mmm", Kind::Date},
        {"HH:MM:SS", Kind::Time},
        {"h:mm AM/PM", Kind::Time},
        {"[h]:mm:ss", Kind::Time},
        {"mm:ss", Kind::Time},
        {"m/d/yy h:mm", Kind::DateTime},
        {"YYYY-MM-DD HH:MM:SS", Kind::DateTime},
        {"0.00;yyyy-mm-dd", Kind::Number},
        // The day of the week: Chinese (aaaa 星期一, aaa 一) and English (dddd, ddd).
        {"[$-804]aaaa", Kind::Date},
        {"aaaa", Kind::Date},
        {"AAA", Kind::Date},
        {"[$-804]aaa;@", Kind::Date},
        {"dddd", Kind::Date},
        {"[$-409]ddd", Kind::Date},
        {"yyyy-mm-dd aaaa", Kind::Date},
        {"aaaa h:mm", Kind::DateTime},
        {"\"aaaa\"0", Kind::Number},
        {"0 \\a\\a\\a", Kind::Number},
    };
    // Only the part before the first semicolon counts, so "0.00;yyyy-mm-dd" is a number. Letters
    // in quotes or after a backslash are plain text, as in "\"m\"0", and the d in "[Red]" is part
    // of a colour. An m beside hours or seconds means minutes, so "mm:ss" is a time while "mmm-yy"
    // is a date.
    for (const auto& c : cases) EXPECT_EQ(SheetReading::FormatKind(c.format), c.kind) << c.format;
}

TEST(WorkbookNumberFormats, SerialDaysAsTheDriverWroteThem) {
    using Kind = SheetReading::NumberFormatKind;
    // 0.354166666666667 of a day is 30,600 seconds, 08:30:00. Seconds are rounded, and a full day
    // carries over: 1.99999999 becomes day 2 at 00:00:00. Day 60 is 1900-02-29, which the calendar
    // never had but the count includes, so day 61 is March 1. The count from 1904 lies 1,462 days
    // later: 44565 there and 46027 here are the same date.
    const struct {
        double serial;
        Kind kind;
        bool from1904;
        const char* text;  // empty: written as a number instead
    } cases[] = {
        {46027, Kind::Date, false, "2026-01-05"},
        {46027.75, Kind::Date, false, "2026-01-05"},
        {46027.354166666667, Kind::DateTime, false, "2026-01-05 08:30:00"},
        {0.354166666666667, Kind::Time, false, "08:30:00"},
        {46027.354166666667, Kind::Time, false, "08:30:00"},
        {0.99999999, Kind::Time, false, "00:00:00"},
        {1.99999999, Kind::DateTime, false, "1900-01-02 00:00:00"},
        {1, Kind::Date, false, "1900-01-01"},
        {59, Kind::Date, false, "1900-02-28"},
        {60, Kind::Date, false, "1900-02-29"},
        {61, Kind::Date, false, "1900-03-01"},
        {2958465, Kind::Date, false, "9999-12-31"},
        {0, Kind::Date, true, "1904-01-01"},
        {44565, Kind::Date, true, "2026-01-05"},
        // A 1904-dated file's days before 1904, as LibreOffice shows them: the date of the day
        // the number falls in, the time counted forward from its start; LibreOffice shows the
        // days before the Gregorian calendar in the Julian one, and those stay numbers.
        {-1, Kind::Date, true, "1903-12-31"},
        {-5.25, Kind::Date, true, "1903-12-26"},
        {-5.25, Kind::Time, true, "18:00:00"},
        {-5.25, Kind::DateTime, true, "1903-12-26 18:00:00"},
        {-1460, Kind::Date, true, "1900-01-01"},
        {-1462, Kind::Date, true, "1899-12-30"},
        {-116780, Kind::Date, true, "1584-04-07"},
        {-700000, Kind::Date, true, ""},
        {-2958467, Kind::Time, true, ""},
        {2958466, Kind::Date, false, ""},
        {-1, Kind::Date, false, ""},
        {0, Kind::Date, false, ""},
        {std::nan(""), Kind::Time, false, ""},
    };
    for (const auto& c : cases) {
        char out[32];
        // A length of 0 means that the serial has no date or time to show, and the caller writes
        // it as a number. For -5.25 from 1904 the day is rounded down to -6, which is 1903-12-26,
        // and the rest, 0.75 of a day, is 18:00:00.
        const int length = SheetReading::WriteDateTime(c.serial, c.kind, c.from1904, out);
        // The text is built from the returned length, so no closing zero is expected in the
        // buffer.
        EXPECT_EQ(std::string(out, size_t(length)), c.text) << c.serial;
    }
}

TEST_F(WorkbookRead, BrokenCompoundFilesAndFormulaRecordsGiveNothingOrTheErrorText) {
    xls::Workbook wb;
    wb.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), QStringLiteral("SJHM\tHH\n#fn:13900139000\t#ft:") +
                                                                   QString(QStringLiteral("户")).repeated(3000) + QStringLiteral("\n"));
    wb.excel5Copy = true;
    const QByteArray good = xls::Write(wb);
    const qsizetype book = DirectoryEntry(good, "Book");
    const qsizetype workbook = DirectoryEntry(good, "Workbook");
    ASSERT_GT(book, 0);
    ASSERT_GT(workbook, 0);
    // Each case is the good file with one 32-bit value replaced, so what the case shows comes from
    // that value alone.
    const auto with32 = [&good](qsizetype at, uint32_t value) {
        QByteArray b = good;
        qToLittleEndian(value, b.data() + at);
        return b;
    };
    // The number of the stream's first sector, taken from its directory entry. The size follows
    // four bytes later, at 120, which is the value the two cases about the stream's size replace.
    const uint32_t workbookStart = qFromLittleEndian<uint32_t>(good.constData() + workbook + 116);
    // The table has four bytes for each sector, naming the one that follows it, so the entry of
    // sector 5 is at 512 + 20. Writing a sector's own number there makes a chain that never ends,
    // and a reader must count its steps to get out of it.
    const qsizetype fatAt = 512;  // the first table sector
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a chain that loops", with32(fatAt + 4 * qsizetype(workbookStart), workbookStart)},
        {"a chain into a sector past the end", with32(fatAt + 4 * qsizetype(workbookStart), 0x00FFFFFF)},
        {"a directory that loops", with32(fatAt + 4 * qFromLittleEndian<uint32_t>(good.constData() + 0x30), qFromLittleEndian<uint32_t>(good.constData() + 0x30))},
        {"a stream larger than the file", with32(workbook + 120, 0x7FFFFFFF)},
        {"a stream in a small-stream table there is none of", with32(workbook + 120, 100)},
        {"more table sectors than the file has", with32(0x2C, 100000)},
        {"a sector size of no kind", with32(0x1C, 0x00100000 | 0xFFFE)},
        {"a stream start past the end", with32(workbook + 116, 0xFFFFFFF0)},
        {"the file cut in the stream", good.left(good.size() - 700)},
    };
    for (const auto& c : cases) {
        ExcelWorkbook::Sheet here;
        // Some of this damage can leave a part that reads, so no particular result is asked for
        // here; the frames have to be well-formed and closed by an end all the same.
        EXPECT_TRUE(ReadSheetHere(c.bytes, &here)) << c.what;
        ExcelWorkbook::Sheet sheet;
        QByteArray error;
        const bool read = ExcelWorkbook::ReadSheet(Save(c.bytes, QStringLiteral("broken.xls")), "Sheet1$", &sheet, &error);
        EXPECT_EQ(read, error.isEmpty()) << c.what;
    }
    // Every byte turned to 0xFF in turn, and the file cut at every place: the reader's own
    // reading here in this process, where a sanitizer sees it; at a stride through the reader.
    for (qsizetype at = 0; at < good.size(); ++at) {
        // The file is read twice for each of its bytes, once with the byte changed and once cut
        // there. This is affordable only because no process is started for it.
        QByteArray broken = good;
        broken[at] = char(0xFF);
        for (const QByteArray& bytes : {broken, good.left(at)}) {
            ExcelWorkbook::Sheet here;
            ASSERT_TRUE(ReadSheetHere(bytes, &here)) << at;
        }
        // Starting the reader program costs far more than reading in this process, so only each
        // 211th place goes through it, and only with the changed byte, not with the cut file.
        if (at % 211 != 0) continue;
        ExcelWorkbook::Sheet sheet;
        QByteArray error;
        const bool read = ExcelWorkbook::ReadSheet(Save(broken, QStringLiteral("flip.xls")), "Sheet1$", &sheet, &error);
        EXPECT_EQ(read, error.isEmpty()) << at;
    }
}

TEST_F(WorkbookRead, BuiltInFormatsWithoutARecordAreTheInternationalAndThePrcTablesDatesAndTimes) {
    // Each built-in number by itself (no format record), on the same serial.
    const struct {
        int format;
        // The serial's fraction of 0.35 is 8.4 hours, which is 08:24:00. The numbers 26, 37, 49
        // and 59 stand just outside the two ranges of Chinese formats, 27 to 36 and 50 to 58, so a
        // border moved by one would show.
        const char* text;
    } cases[] = {
        {0, "46027.35"},    {1, "46027.35"},    {14, "2026-01-05"}, {17, "2026-01-05"}, {18, "08:24:00"},
        {22, "2026-01-05 08:24:00"},            {26, "46027.35"},   {27, "2026-01-05"}, {28, "2026-01-05"},
        {29, "2026-01-05"}, {30, "2026-01-05"}, {31, "2026-01-05"}, {32, "08:24:00"},   {33, "08:24:00"},
        {34, "08:24:00"},   {35, "08:24:00"},   {36, "2026-01-05"}, {37, "46027.35"},   {49, "46027.35"},
        {50, "2026-01-05"}, {51, "2026-01-05"}, {52, "2026-01-05"}, {53, "2026-01-05"}, {54, "2026-01-05"},
        {55, "08:24:00"},   {56, "08:24:00"},   {57, "2026-01-05"}, {58, "2026-01-05"}, {59, "46027.35"},
    };
    QString header = QStringLiteral("SJHM");
    QString row = QStringLiteral("#d:13800000001");
    for (const auto& c : cases) {
        header += QStringLiteral("\tF%1").arg(c.format);
        // "#b14:46027.35" is a cell with the number 46027.35 in built-in format 14; the workbook
        // then holds no text for that format, and the reader has to know it by its number.
        row += QStringLiteral("\t#b%1:46027.35").arg(c.format);
    }
    const ExcelWorkbook::Sheet sheet = Read(SaveTable(header + '\n' + row + '\n'));
    ASSERT_EQ(sheet.RecordCount(), 1);
    // Case f is in column f + 1, as the phone stands first.
    for (qsizetype f = 0; f < qsizetype(std::size(cases)); ++f) {
        EXPECT_EQ(sheet.Cell(0, f + 1).toByteArray(), QByteArray(cases[f].text)) << cases[f].format;
    }
}

TEST_F(WorkbookRead, ACellPastTheLastColumnIsNoCellOfTheSheet) {
    // 258 columns written: the sheet has 256, the header's last two and their values are none.
    QString header, values;
    for (int c = 0; c < 258; ++c) {
        // The tab goes before each cell but the first, so no empty cell is left at the end of the
        // row that would make the count 259.
        header += (c ? QStringLiteral("\t") : QString()) + QStringLiteral("C%1").arg(c);
        values += (c ? QStringLiteral("\t") : QString()) + QStringLiteral("#n:%1").arg(c);
    }
    const ExcelWorkbook::Sheet sheet = Read(SaveTable(header + '\n' + values + '\n'));
    ASSERT_EQ(sheet.fields.size(), 256);
    // The columns are named from C0, so C255 is the 256th. Its value is checked as well, because a
    // number for column 256 wrapped to one byte would land in column 0.
    EXPECT_EQ(sheet.fields.last(), QByteArray("C255"));
    ASSERT_EQ(sheet.RecordCount(), 1);
    EXPECT_EQ(sheet.Cell(0, 255).toByteArray(), QByteArray("255.0"));
}

TEST(WorkbookCipher, TheHashesGiveTheirPublishedValues) {
    const struct {
        const char* input;
        const char* md5;
        const char* sha1;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    };
    // The longest input has 56 bytes. With the one byte of padding and the eight of the length
    // that makes 65, one more than a block, so the closing part takes a second block; the two
    // short inputs need only one.
    for (const auto& c : cases) {
        unsigned char md5[16];
        unsigned char sha1[20];
        const auto* input = reinterpret_cast<const unsigned char*>(c.input);
        SheetReading::Md5(input, std::strlen(c.input), md5);
        SheetReading::Sha1(input, std::strlen(c.input), sha1);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(md5), 16).toHex(), QByteArray(c.md5)) << c.input;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sha1), 20).toHex(), QByteArray(c.sha1)) << c.input;
    }
    // A million bytes, across many blocks, against Qt's own.
    const QByteArray many(1000000, 'a');
    unsigned char md5[16];
    unsigned char sha1[20];
    SheetReading::Md5(reinterpret_cast<const unsigned char*>(many.constData()), size_t(many.size()), md5);
    SheetReading::Sha1(reinterpret_cast<const unsigned char*>(many.constData()), size_t(many.size()), sha1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(md5), 16), QCryptographicHash::hash(many, QCryptographicHash::Md5));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sha1), 20), QCryptographicHash::hash(many, QCryptographicHash::Sha1));
}

TEST_F(WorkbookRead, EveryFormOfTheDefaultPasswordReadsAndAnyOtherPasswordDoesNot) {
    // Shared texts and cells over several 1,024-byte blocks, in each form of the encryption (the
    // 40-bit CryptoAPI key taken as 128 bits, the rest zeros, as CryptoAPI takes it).
    using Password = xls::Workbook::DefaultPassword;
    QString table = QStringLiteral("SJHM\tHH\tBZ\n");
    // The phone is given as a double written with no decimals, because the whole number is too
    // large for 32 bits. The row number fills both places marked %2, so each text in the table is
    // different and a block decrypted with the wrong key could not pass unseen.
    for (int r = 0; r < 120; ++r) table += QStringLiteral("#d:%1\t张明%2\t第%2行\n").arg(13800000000.0 + r, 0, 'f', 0).arg(r);
    xls::Workbook plain;
    plain.sharedTexts = true;
    plain.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), table);
    // The same workbook without encryption is the measure. The encrypted forms are compared with
    // it in all three parts of the sheet, the texts as one run of bytes.
    const ExcelWorkbook::Sheet expected = Read(Save(xls::Write(plain)));
    ASSERT_EQ(expected.RecordCount(), 120);
    for (const Password form : {Password::Xor, Password::Rc4, Password::CryptoApi40, Password::CryptoApi128}) {
        SCOPED_TRACE(int(form));
        xls::Workbook wb = plain;
        wb.defaultPassword = form;
        const QByteArray bytes = xls::Write(wb);
        // More than 4,096 bytes, so that the data runs over several blocks of 1,024 and the change
        // from one block to the next is part of the test.
        ASSERT_GT(bytes.size(), 4096);
        const ExcelWorkbook::Sheet sheet = Read(Save(bytes));
        EXPECT_EQ(sheet.fields, expected.fields);
        EXPECT_EQ(sheet.texts, expected.texts);
        EXPECT_EQ(sheet.ends, expected.ends);
        // Another password's verifier: the last byte of the encryption record changed.
        QByteArray other = bytes;
        // The search for the type of the encryption record starts after the header of 512 bytes,
        // where the same two bytes might stand by chance.
        const qsizetype filePass = other.indexOf(QByteArray("\x2F\x00", 2), 512);
        ASSERT_GT(filePass, 0);
        // A record is two bytes of type, two of size and then its data, so its last byte is at
        // start + 4 + size - 1. A record of 6 bytes at 600 ends at 609.
        const qsizetype last = filePass + 4 + qFromLittleEndian<uint16_t>(other.constData() + filePass + 2) - 1;
        // One flipped bit is enough: the verifier no longer fits the default password, and the
        // reading has to stop there and not go on to decrypt the sheet into nonsense.
        other[last] = char(other[last] ^ 0x01);
        EXPECT_EQ(Error(Save(other, QStringLiteral("other.xls"))), Gbk("无法打开工作簿"));
    }
}
