// Exact money: reading texts by the C library's prefix rule, exact sums and products, one
// rounding to the cent, whole-yuan ceiling and floor.
#include "Money.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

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

TEST(Money, PriceTimesQuantityIsExactAndRoundedOnlyWhenFormatted) {
    const struct {
        const char* price;
        const char* quantity;
        const char* product;  // exact
        const char* formatted;
    } cases[] = {
        {"0.1", "0.3", "0.03", "0.03"},
        {"3", "0.333", "0.999", "1.00"},
        {"1.005", "1", "1.005", "1.01"},  // an exact half goes away from zero
        {"-1.005", "1", "-1.005", "-1.01"},
        {"1.005", "-1", "-1.005", "-1.01"},
        {"-2.5", "-0.5", "1.25", "1.25"},
        {"2.50", "0.002", "0.005", "0.01"},
        {"-2.50", "0.002", "-0.005", "-0.01"},
        {"2.50", "0.0019999", "0.00499975", "0.00"},
        {"2.85", "17.6", "50.16", "50.16"},
        {"1.38", "123.456", "170.36928", "170.37"},
        // Places beyond the 18th are dropped from the quantity and from the product.
        {"4.99", "0.3333333333333333333333", "1.663333333333333331", "1.66"},
        {"3.2", "12.345678901234567891234", "39.506172483950617251", "39.51"},
        {"0.000000000000000001", "0.5", "0", "0.00"},
        {"-0.000000000000000001", "0.5", "0", "0.00"},
        {"0.000000000000000001", "1e19", "10", "10.00"},
        {"123456789.123456789", "987654321.987654321", "121932631356500531.347203169112635269",
         "121932631356500531.35"},
        {"999999999999999999", "9.99", "9989999999999999990.01", "9989999999999999990.01"},
        {"0", "123.45", "0", "0.00"},
        {"-12.34", "0", "0", "0.00"},
        // The quantity's text is read as an amount's text is: its leading number only.
        {"4.5", "12.5吨", "56.25", "56.25"},
        {"4.5", "  3x7", "13.5", "13.50"},
        {"4.5", "1e2", "450", "450.00"},
        {"4.5", ".5", "2.25", "2.25"},
        {"4.5", "abc", "0", "0.00"},
        {"4.5", "-", "0", "0.00"},
        {"4.5", "", "0", "0.00"},
    };
    for (const auto& c : cases) {
        const Money product = Money::Parse(c.price) * Quantity::Parse(c.quantity);
        EXPECT_EQ(product, Money::Parse(c.product)) << c.price << " x " << c.quantity;
        EXPECT_EQ(product.Format(), QByteArray(c.formatted)) << c.price << " x " << c.quantity;
        // Either factor may be the price.
        EXPECT_EQ(Money::Parse(c.quantity) * Quantity::Parse(c.price), product) << c.quantity << " x " << c.price;
    }
    EXPECT_EQ(Money::Parse("4.5") * Quantity(), Money());
    EXPECT_EQ(Money::Parse("4.5") * Quantity::Parse(QByteArray()), Money());
    EXPECT_EQ(Money::Parse("4.5") * Quantity::Parse(QByteArray("2.5")), Money::Parse("11.25"));

    // Line items stay exact until the total is shown: 3 x 0.8375 is 2.5125, not 3 x 0.84.
    Money total;
    for (int i = 0; i < 3; ++i) total += Money::Parse("1.675") * Quantity::Parse("0.5");
    EXPECT_EQ(total.Format(), QByteArray("2.51"));
}

TEST(Money, ProductsWhereDoublesMissTheCentAreExact) {
    const struct {
        const char* price;
        const char* quantity;
        const char* formatted;
    } cases[] = {
        {"0.285", "1", "0.29"},
        {"1.005", "1", "1.01"},
        {"2.675", "1", "2.68"},
        {"1.15", "0.5", "0.58"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((Money::Parse(c.price) * Quantity::Parse(c.quantity)).Format(), QByteArray(c.formatted))
            << c.price << " x " << c.quantity;
        // The same product in binary floating point lands just below the half cent.
        char viaDouble[64];
        std::snprintf(viaDouble, sizeof viaDouble, "%.2f", std::atof(c.price) * std::atof(c.quantity));
        EXPECT_STRNE(viaDouble, c.formatted) << c.price << " x " << c.quantity;
    }
    // 1.15 x 3 is 3.45 exactly, where the double product is 3.4499999999999997.
    EXPECT_EQ(Money::Parse("1.15") * Quantity::Parse("3"), Money::Parse("3.45"));
    EXPECT_NE(std::atof("1.15") * std::atof("3"), std::atof("3.45"));
}

TEST(Money, ProductsBeyondTheLimitSaturateWithTheirSign) {
    const Money limit = Money::Parse("1e40");
    EXPECT_EQ(Money::Parse("1e18") * Quantity::Parse("10"), limit);  // exactly 10^19 yuan
    EXPECT_EQ(Money::Parse("1e10") * Quantity::Parse("1e10"), limit);
    EXPECT_EQ(Money::Parse("-1e10") * Quantity::Parse("1e10"), -limit);
    EXPECT_EQ(Money::Parse("1e10") * Quantity::Parse("-1e10"), -limit);
    EXPECT_EQ(limit * Quantity::Parse("1e40"), limit);
    EXPECT_EQ(limit * Quantity::Parse("-1e40"), -limit);
    EXPECT_EQ(-limit * Quantity::Parse("-1e40"), limit);
    EXPECT_EQ(Money::Parse("3e9") * Quantity::Parse("3333333334"), limit);
    // Whole parts within the limit, fractions carrying the product over it.
    EXPECT_EQ(Money::Parse("4e18") * Quantity::Parse("2.6"), limit);
    EXPECT_EQ(Money::Parse("4e18") * Quantity::Parse("-2.6"), -limit);
    // Just under the limit nothing saturates, and a saturated amount scales down like any other.
    const Money justUnder = Money::Parse("3e9") * Quantity::Parse("3333333333.333333333333");
    EXPECT_EQ(justUnder, Money::Parse("9999999999999999999.999"));
    EXPECT_LT(justUnder, limit);
    EXPECT_EQ(justUnder.Format(), QByteArray("10000000000000000000.00"));
    EXPECT_EQ(limit * Quantity::Parse("0.5"), Money::Parse("5e18"));
}
