// The phone-list text file as the order page reads it: any bytes, one recipient a line.
#include "Gbk.h"
#include "PhoneListText.h"

#include <gtest/gtest.h>

namespace {

using testutil::Gbk;
using Entries = QList<PhoneListText::Entry>;

PhoneListText::Entry E(const char* name, const char* mobile) { return {Gbk(name), Gbk(mobile)}; }

}  // namespace

// Rows holding a NUL give their length, because a QByteArray made from a plain literal would end
// at the first NUL. In "x\0y 1" the NUL cuts the line to the single piece x, so only z 2 of the
// following line is a recipient.
TEST(PhoneListText, LinesGiveTheirFirstTwoPieces) {
    const struct {
        const char* what;
        QByteArray bytes;
        Entries expected;
    } cases[] = {
        {"two pieces", Gbk("张明 13800000001\n"), {E("张明", "13800000001")}},
        {"three pieces: the third is ignored", Gbk("王芳 13800000003 收费组\n"), {E("王芳", "13800000003")}},
        {"one piece: nothing", Gbk("只有姓名\n"), {}},
        {"tabs and runs of blanks", Gbk("\t李华\t \t13800000002\t\n"), {E("李华", "13800000002")}},
        {"CR LF line breaks", Gbk("甲 1\r\n乙 2\r\n"), {E("甲", "1"), E("乙", "2")}},
        {"a blank before CR LF leaves one piece", Gbk("丙 \r\n"), {}},
        {"carriage returns end a piece", QByteArray("a b\r\r\n"), {E("a", "b")}},
        {"a carriage return inside a piece stays", QByteArray("a\rb c\n"), {E("a\rb", "c")}},
        {"no final line break", Gbk("丁 4"), {E("丁", "4")}},
        {"empty and blank lines", QByteArray("\n\n   \n\t\r\n"), {}},
        {"GBK names whose bytes look like ASCII", QByteArray("\x81\x40\x81\x7e 5\n"), {{QByteArray("\x81\x40\x81\x7e"), "5"}}},
        {"a NUL ends its line", QByteArray("x\0y 1\nz 2\n", 10), {E("z", "2")}},
        {"a piece of carriage returns alone: nothing", QByteArray("a \r\r b\n\r\r c\n", 12), {}},
        {"a NUL after a carriage-return piece", QByteArray("\xf7\t\t\r\0\0 5\n", 9), {}},
        {"nothing at all", QByteArray(), {}},
    };
    // A row that differs is reported by its label and the remaining rows still run.
    for (const auto& c : cases) EXPECT_EQ(PhoneListText::Read(c.bytes), c.expected) << c.what;
}

TEST(PhoneListText, LinesOfAnyLengthAndManyLines) {
    const QByteArray longName(100000, 'n');
    const QByteArray bytes = longName + " " + QByteArray(70000, '9') + "\r\n" + QByteArray("x y\n").repeated(20000);
    const Entries entries = PhoneListText::Read(bytes);
    // One long line and 20000 short ones; the size is asserted first because the indexes below
    // reach 20000.
    ASSERT_EQ(entries.size(), 20001);
    EXPECT_EQ(entries[0].name, longName);
    EXPECT_EQ(entries[0].mobile.size(), 70000);
    EXPECT_EQ(entries[20000], (PhoneListText::Entry{"x", "y"}));
}

// The text coming in pieces, as a file is read: the same recipients, wherever the pieces end
// (inside a character, between CR and LF, inside a long line, on a NUL).
TEST(PhoneListText, TextInPiecesGivesWhatItGivesWhole) {
    const QByteArray bytes = Gbk("张明 13800000001\r\n王芳\t13800000003 收费组\n只有姓名\n") + QByteArray("x\0y 1\n", 6) +
                             QByteArray(3000, 'n') + " " + QByteArray(2000, '9') + "\r\n\n" + Gbk("丁 4");
    const Entries whole = PhoneListText::Read(bytes);
    // Four of the six non-empty lines count: the name alone and the line cut at its NUL have one
    // piece each. Fixing the number keeps two equally wrong readings from passing as equal.
    ASSERT_EQ(whole.size(), 4);
    // Size 1 ends a piece after every byte, and even 4096 splits the text, whose long line alone
    // takes over 5000 bytes.
    for (const qsizetype size : {1, 2, 3, 7, 64, 1000, 4096}) {
        Entries pieces;
        // The views own no bytes, so both are copied to be compared after the feeding.
        PhoneListText::Stream stream([&pieces](QByteArrayView name, QByteArrayView mobile) {
            pieces.append({name.toByteArray(), mobile.toByteArray()});
        });
        // The last piece is cut to the bytes left, as sliced must stay inside the text.
        for (qsizetype at = 0; at < bytes.size(); at += size) stream.Feed(QByteArrayView(bytes).sliced(at, std::min(size, bytes.size() - at)));
        // The last line has no line break, so only the end tells the stream that 丁 4 is complete.
        stream.End();
        EXPECT_EQ(pieces, whole) << "pieces of " << size;
    }
}
