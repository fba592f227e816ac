// Exact money: reading texts by the C library's prefix rule, exact sums, one rounding to the
// cent, whole-yuan ceiling and floor.
#include "Money.h"

#include <gtest/gtest.h>

TEST(Money, ReadsTheLeadingNumberOfATextExactly) {
    const struct {
        const char* text;
        const char* formatted;
    } cases[] = {
        {"12.34", "12.34"},     {"  7.5", "7.50"},       {"\t-3.25x", "-3.25"}, {"+4", "4.00"},
        {"", "0.00"},           {"abc", "0.00"},         {"-", "0.00"},         {".5", "0.50"},
        {"5.", "5.00"},         {"1e2", "100.00"},       {"2.5E-1", "0.25"},    {"3e", "3.00"},
        {"12.5元", "12.50"},    {"0042x", "42.00"},      {"-0.001", "0.00"},    {"1.005", "1.01"},
        {"-1.005", "-1.01"},    {"0.125", "0.13"},       {"2.675", "2.68"},     {"1.0049999", "1.00"},
        {"999999999.99", "999999999.99"},
    };
    for (const auto& c : cases) EXPECT_EQ(Money::Parse(c.text).Format(), QByteArray(c.formatted)) << c.text;
    EXPECT_EQ(Money::Parse(nullptr).Format(), QByteArray("0.00"));
    // Places beyond the cent are kept until the rounding.
    EXPECT_EQ((Money::Parse("0.335") + Money::Parse("0.335") + Money::Parse("0.335")).Format(), QByteArray("1.01"));
    EXPECT_NE(Money::Parse("0.335"), Money::Parse("0.34"));
    EXPECT_EQ(Money::Parse("0.30"), Money::Parse("0.1") + Money::Parse("0.2"));
}

TEST(Money, SumsAndDifferencesAreExact) {
    // 2.30 - 1.30 is exactly 1, so nothing of it is a fraction.
    const Money d = Money::Parse("2.30") - Money::Parse("1.30");
    EXPECT_EQ(d, Money::Yuan(1));
    EXPECT_EQ(d - d.Floor(), Money());
    Money sum;
    for (int i = 0; i < 1000; ++i) sum += Money::Parse("0.01");
    EXPECT_EQ(sum, Money::Yuan(10));
    EXPECT_EQ((-Money::Parse("5.5")).Format(), QByteArray("-5.50"));
    EXPECT_TRUE(Money::Parse("-0.01").IsNegative());
    EXPECT_FALSE(Money().IsNegative());
    EXPECT_FALSE(Money().IsPositive());
    EXPECT_LT(Money::Parse("0.99"), Money::Yuan(1));
}

TEST(Money, CeilAndFloorToTheWholeYuan) {
    const struct {
        const char* text;
        const char* ceil;
        const char* floor;
    } cases[] = {
        {"12.01", "13.00", "12.00"}, {"12.00", "12.00", "12.00"}, {"-5.50", "-5.00", "-6.00"},
        {"0", "0.00", "0.00"},       {"-0.01", "0.00", "-1.00"},  {"69.5", "70.00", "69.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Money::Parse(c.text).Ceil().Format(), QByteArray(c.ceil)) << c.text;
        EXPECT_EQ(Money::Parse(c.text).Floor().Format(), QByteArray(c.floor)) << c.text;
    }
}

TEST(Money, HugeTextsSaturateInsteadOfOverflowing) {
    const Money big = Money::Parse("9999999999999999999999999999999999999");
    EXPECT_TRUE(big.IsPositive());
    EXPECT_EQ(big, Money::Parse("1e40"));
    EXPECT_TRUE(Money::Parse("-1e99999").IsNegative());
    EXPECT_EQ(Money::Parse("1e-99999"), Money());
    EXPECT_EQ((big + big), big);
    EXPECT_FALSE(big.Format().isEmpty());
}
