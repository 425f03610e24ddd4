/*
 * Pins down the numeric rules that speeds, pressures and volumes rest on: a decimal held as an
 * integer count of ten-thousandths, rounding with halves to even, the standstill limit and the
 * volume scale. Cases sit on ties, on limits and one step past them, where a change of rounding or
 * comparison shows first.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include <climits>

#include "common/Fixed4.h"

namespace evo {
namespace {

// 0.00015 is 1.5 units and 0.00025 is 2.5 units, and both store as 2, the even neighbour.
TEST(Fixed4, StoresToTheNearestUnitHalvesToEven) {
    struct Case {
        long double value;
        std::int64_t raw;
    } cases[] = {
        {1.0L, 10000},
        {0.00005L, 0},
        {0.00015L, 2},
        {0.00025L, 2},
        {-0.00005L, 0},
        {-0.00015L, -2},
        {-12.34567L, -123457},
        {12.34565L, 123456},
        {922337203685.4775L, 9223372036854775},
        {-922337203685.4775L, -9223372036854775},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fixed4::fromLD(c.value).raw, c.raw) << static_cast<double>(c.value);
    }
}

TEST(Fixed4, PrintsExactDecimals) {
    EXPECT_EQ(Fixed4::fromRaw(123456).toString(), "12.3456");
    // The sign has to survive a whole part of zero.
    EXPECT_EQ(Fixed4::fromRaw(-5).toString(), "-0.0005");
    EXPECT_EQ(Fixed4::fromRaw(0).toString(), "0.0000");
    // INT64_MIN has no positive counterpart in 64 bits, so plain negation before printing would
    // overflow.
    EXPECT_EQ(Fixed4::fromRaw(INT64_MIN).toString(), "-922337203685477.5808");
}

TEST(Rounding, WholeNumbersHalvesToEven) {
    struct Case {
        long double value;
        std::int64_t rounded;
    } cases[] = {{0.5L, 0},    {1.5L, 2},      {2.5L, 2},
                 {-0.5L, 0},   {-1.5L, -2},    {-2.5L, -2},
                 {2.4999L, 2}, {-2.5001L, -3}, {1e15L + 0.5L, 1000000000000000LL}};
    for (const Case& c : cases) {
        EXPECT_EQ(roundHalfEven(c.value), c.rounded) << static_cast<double>(c.value);
    }
    // The same under every rounding mode of the FPU.
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        // The mode belongs to the whole thread, so it is put back below before other arithmetic
        // runs.
        std::fesetround(mode);
        for (const Case& c : cases) {
            EXPECT_EQ(roundHalfEven(c.value), c.rounded) << static_cast<double>(c.value);
        }
        std::fesetround(FE_TONEAREST);
    }
    // Ties and their neighbours one unit in the last place away, across magnitudes.
    for (std::int64_t whole = 0; whole < 1000000000000000000LL; whole = whole * 7 + 3) {
        const long double base = static_cast<long double>(whole) + 0.5L;
        const std::int64_t even = whole % 2 == 0 ? whole : whole + 1;
        EXPECT_EQ(roundHalfEven(base), even) << static_cast<double>(base);
        EXPECT_EQ(roundHalfEven(-base), -even) << static_cast<double>(base);
        EXPECT_EQ(roundHalfEven(std::nextafter(base, 0.0L)), whole);
        EXPECT_EQ(roundHalfEven(std::nextafter(base, 2 * base)), whole + 1);
    }
    EXPECT_EQ(roundHalfEven(Fixed4::fromRaw(5000)), 0);
    EXPECT_EQ(roundHalfEven(Fixed4::fromRaw(15000)), 2);
    EXPECT_EQ(roundHalfEven(Fixed4::fromRaw(-25000)), -2);
    // -2.5001 is past the tie and goes to -3.
    EXPECT_EQ(roundHalfEven(Fixed4::fromRaw(-25001)), -3);
    EXPECT_EQ(roundHalfEven(Fixed4::fromRaw(4999)), 0);
}

TEST(Standstill, WithinHalfAKilometrePerHour) {
    EXPECT_TRUE(isStandstill(Fixed4::fromRaw(5000)));
    EXPECT_TRUE(isStandstill(Fixed4::fromRaw(-5000)));
    EXPECT_FALSE(isStandstill(Fixed4::fromRaw(5001)));
    EXPECT_FALSE(isStandstill(Fixed4::fromRaw(-5001)));
}

TEST(PercentVolume, TwoThousandTimesTheLogarithm) {
    EXPECT_EQ(percentVolume(100), 0);
    // 2000 * log10(50 / 100) is about -602.
    EXPECT_EQ(percentVolume(50), -602);
    EXPECT_EQ(percentVolume(10), -2000);
    EXPECT_EQ(percentVolume(1), -4000);
    EXPECT_EQ(percentVolume(200), 602);
    // Zero and negative percentages have no logarithm and give INT_MIN.
    EXPECT_EQ(percentVolume(0), INT_MIN);
    EXPECT_EQ(percentVolume(-3), INT_MIN);
}

} // namespace
} // namespace evo
