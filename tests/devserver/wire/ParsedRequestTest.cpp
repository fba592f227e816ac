/*
 * Checks how a request block is taken apart. A block is four 32-bit header words and a code, and
 * the bytes after the code decide its form: nothing, one employee number, or a list of parameters
 * each led by its length. The later tests cover what is built on that: the numbering the reply
 * rules use, finding the block inside a whole payload, and a description fit for logs.
 */
#include "ParsedRequest.h"

#include "RawWireClient.h"

#include <gtest/gtest.h>

using Form = ParsedRequest::Form;

// Four bytes after the code are ambiguous. As a length, 10001 would run past the end, so it is
// read as the employee; 0 fits as a length and gives one empty parameter.
TEST(ParsedRequest, TellsTheFormsApart) {
    // Kind, handle and the two reserved words all differ, so a swapped pair would show in the
    // checks below.
    const QByteArray header = RawWireClient::U32(2) + RawWireClient::U32(0xABCD) + RawWireClient::U32(5) + RawWireClient::U32(6);
    struct Case {
        const char* what;
        QByteArray block;
        Form form;
        int64_t employee;
        QList<QByteArray> params;
    } cases[] = {
        {"code only", header + RawWireClient::U32(51024), Form::CodeOnly, -1, {}},
        {"simple", header + RawWireClient::U32(7051) + RawWireClient::U32(10001), Form::Simple, 10001, {}},
        {"one empty parameter", header + RawWireClient::U32(7051) + RawWireClient::U32(0), Form::Params, -1, {""}},
        {"parameters", header + RawWireClient::U32(11704) + RawWireClient::U32(5) + "10001" + RawWireClient::U32(2) + "12",
         Form::Params, -1, {"10001", "12"}},
        {"parameter running past the end", header + RawWireClient::U32(1) + RawWireClient::U32(9) + "abc", Form::Malformed, -1, {}},
        {"dangling length bytes", header + RawWireClient::U32(1) + RawWireClient::U32(1) + "a" + "xy", Form::Malformed, -1, {}},
        {"no code", header, Form::Malformed, -1, {}},
        {"nothing", QByteArray(), Form::Malformed, -1, {}},
    };
    for (const auto& c : cases) {
        const ParsedRequest r = ParsedRequest::Parse(c.block);
        EXPECT_EQ(r.form, c.form) << c.what;
        EXPECT_EQ(r.employee, c.employee) << c.what;
        EXPECT_EQ(r.params, c.params) << c.what;
        // The raw bytes are kept even for a malformed block, whose header fields are left
        // unchecked.
        EXPECT_EQ(r.block, c.block) << c.what;
        if (c.form != Form::Malformed) {
            EXPECT_EQ(r.kind, 2u) << c.what;
            EXPECT_EQ(r.handle, 0xABCDu) << c.what;
            EXPECT_EQ(r.reserved1, 5u) << c.what;
            EXPECT_EQ(r.reserved2, 6u) << c.what;
        }
    }
}

// Numbers outside the list, 0 included, give an empty value instead of failing, so a rule may name
// a parameter the request lacks.
TEST(ParsedRequest, RuleParametersCountFromOneAndTheEmployeeIsTheFirst) {
    const ParsedRequest simple = ParsedRequest::Parse(RawWireClient::SimpleBlock(1, 0, 7051, 10001));
    EXPECT_EQ(simple.RuleParam(1), QByteArray("10001"));
    EXPECT_EQ(simple.RuleParam(2), QByteArray());
    EXPECT_EQ(simple.RuleParamCount(), 1);

    const ParsedRequest params = ParsedRequest::Parse(RawWireClient::RequestBlock(1, 0, 9, {"'a'", "\xD5\xC5"}));
    EXPECT_EQ(params.RuleParam(0), QByteArray());
    EXPECT_EQ(params.RuleParam(1), QByteArray("'a'"));
    // Param decodes the GBK bytes D5 C5 into text, while RuleParam hands out the bytes as they
    // came.
    EXPECT_EQ(params.Param(2), QStringLiteral(u"张"));
    EXPECT_EQ(params.RuleParam(3), QByteArray());
    EXPECT_EQ(params.RuleParamCount(), 2);
}

TEST(ParsedRequest, FromPayloadSkipsCodeAndFiller) {
    const QByteArray block = RawWireClient::CodeOnlyBlock(1, 7, 16024);
    // The block starts after 32 bytes, 4 of code and 28 of filler. A payload cut to 20 bytes ends
    // inside the filler and is malformed.
    const QByteArray payload = RawWireClient::U32(11034) + QByteArray(28, '\0') + block;
    const ParsedRequest r = ParsedRequest::FromPayload(payload);
    EXPECT_EQ(r.form, Form::CodeOnly);
    EXPECT_EQ(r.code, 16024u);
    EXPECT_EQ(r.handle, 7u);
    EXPECT_EQ(ParsedRequest::FromPayload(payload.left(20)).form, Form::Malformed);
}

// Parameters can hold passwords, so the description may name the code but not the values.
TEST(ParsedRequest, DescriptionNeverShowsParameterValues) {
    const ParsedRequest r = ParsedRequest::Parse(RawWireClient::RequestBlock(1, 0, 1114, {"secret-password"}));
    EXPECT_FALSE(r.Describe().contains(QStringLiteral("secret")));
    EXPECT_TRUE(r.Describe().contains(QStringLiteral("1114")));
}
