/*
 * Compares RequestBlock's bytes with hand-built words: a fixed header, then the parameters, and
 * finally the wrapped form that goes on the wire.
 */
#include "RequestBlock.h"

#include "TestWireBytes.h"
#include "WireProtocol.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

using testutil::U32;

}  // namespace

TEST(RequestBlock, HeaderCodeAndLengthPrefixedParameters) {
    RequestBlock block(1, 0x1234, 11604);
    // The number is sent as the text "-17" with length 3, and an empty parameter still takes a
    // zero length word.
    block.AddParam("'abc'").AddInt(-17).AddParam(QByteArray());
    const QByteArray expected = U32(1) + U32(0x1234) + U32(0) + U32(0) + U32(11604) + U32(5) + "'abc'" + U32(3) +
                                "-17" + U32(0);
    EXPECT_EQ(block.Bytes(), expected);
    EXPECT_EQ(block.Size(), expected.size());
}

TEST(RequestBlock, SimpleAndCodeOnlyForms) {
    const RequestBlock simple = RequestBlock::Simple(9, 77, 7051, 10001);
    EXPECT_EQ(simple.Size(), 24);
    EXPECT_EQ(simple.Bytes(), U32(9) + U32(77) + U32(0) + U32(0) + U32(7051) + U32(10001));
    const RequestBlock codeOnly = RequestBlock::CodeOnly(1, 5, 51024);
    EXPECT_EQ(codeOnly.Size(), 20);
    EXPECT_EQ(codeOnly.Bytes(), U32(1) + U32(5) + U32(0) + U32(0) + U32(51024));
}

TEST(RequestBlock, WrapRequestScramblesEveryByte) {
    const RequestBlock block = RequestBlock::Simple(1, 2, 3, 4);
    // A 32-byte header, made of the request word and 28 zero bytes, comes before the 24-byte block
    // and is scrambled with it.
    uint8_t out[24 + 32];
    RequestBlock::WrapRequest(block.Data(), block.Size(), out);
    QByteArray plain = U32(wire::MSG_REQUEST) + QByteArray(28, '\0') + block.Bytes();
    ASSERT_EQ(plain.size(), int(sizeof out));
    for (int i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(out[i], uint8_t(uint8_t(plain[i]) ^ wire::kScrambleMask)) << "byte " << i;
    }
}
