#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace evo {

// 32-bit arithmetic for numbers a data file may set to either end of the range.

// The 32-bit state counters (clock ticks, frame numbers) wrap as two's complement numbers,
// as the 32-bit original's did, instead of overflowing.
constexpr std::int32_t wrap32(std::int64_t v) {
    return static_cast<std::int32_t>(v);
}

// A computed value held in 32 bits: clamped to the range.
constexpr std::int32_t sat32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

constexpr std::int32_t satNeg(std::int32_t v) {
    return sat32(-static_cast<std::int64_t>(v));
}

constexpr std::int32_t satAdd(std::int32_t a, std::int32_t b) {
    return sat32(static_cast<std::int64_t>(a) + b);
}

constexpr std::int32_t satSub(std::int32_t a, std::int32_t b) {
    return sat32(static_cast<std::int64_t>(a) - b);
}

} // namespace evo
