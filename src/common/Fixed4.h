#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace evo {

// A signed fixed-point number with four decimals: the stored integer is the value x 10 000.
// Formulas are evaluated in long double from the stored values (toLD) and stored back with
// fromLD, which rounds to the nearest 0.0001, halves to even.
struct Fixed4 {
    std::int64_t raw = 0;

    static constexpr std::int64_t Scale = 10000;

    constexpr Fixed4() = default;
    static constexpr Fixed4 fromRaw(std::int64_t r) {
        Fixed4 f;
        f.raw = r;
        return f;
    }
    static constexpr Fixed4 fromInt(std::int64_t v) { return fromRaw(v * Scale); }
    static Fixed4 fromLD(long double v);

    long double toLD() const { return static_cast<long double>(raw) / Scale; }

    // Exact decimal text with four decimals, e.g. "-12.3400".
    std::string toString() const;

    friend constexpr auto operator<=>(Fixed4 a, Fixed4 b) = default;
};

// Rounds to the nearest integer, halves to even (the rounding used for whole numbers).
std::int64_t roundHalfEven(long double v);

// Whole-number rounding of a Fixed4 value, halves to even, computed exactly on the stored value.
std::int64_t roundHalfEven(Fixed4 v);

// A loudness in percent (100 = full) as a channel volume in hundredths of a decibel:
// round(2000 x log10(p / 100)). p <= 0 has no logarithm and gives INT_MIN, a volume that no
// channel applies.
int percentVolume(long double percent);

// The train stands when its speed rounded to the nearest whole km/h is 0.
inline bool isStandstill(Fixed4 speed) {
    return roundHalfEven(speed) == 0;
}

} // namespace evo
