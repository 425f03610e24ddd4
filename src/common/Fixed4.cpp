/*
 * Turns computed numbers into whole ones, with halves going to the even neighbour. The long double
 * overload carries fromLD and percentVolume, so both inherit its treatment of non-finite and huge
 * values, while the Fixed4 overload stays in integer arithmetic. None of the functions keeps
 * state, but the long double one reads the thread's current rounding mode to choose its path.
 */
#include "common/Fixed4.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace evo {

std::int64_t roundHalfEven(long double v) {
    if (!std::isfinite(v)) {
        return 0;
    }
    // Just inside the 64-bit range of about 9.223e18, so that neither llrint nor the cast below
    // can overflow.
    constexpr long double limit = 9.2e18L;
    if (v > limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (v < -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    if (std::fegetround() == FE_TONEAREST) {
        // The FPU's own rounding to nearest breaks ties to even and is exact: one instruction.
        return std::llrint(v);
    }
    long double fl = std::floor(v);
    long double diff = v - fl;
    auto base = static_cast<std::int64_t>(fl);
    if (diff > 0.5L) {
        return base + 1;
    }
    if (diff < 0.5L) {
        return base;
    }
    return (base % 2 == 0) ? base : base + 1;
}

std::int64_t roundHalfEven(Fixed4 v) {
    std::int64_t q = v.raw / Fixed4::Scale;
    std::int64_t r = v.raw % Fixed4::Scale; // same sign as raw
    // -2.5 is raw -25000: q -2 and r -5000 become q -3 and r 5000, a tie; -3 is odd, so the result
    // is -2.
    if (r < 0) {
        r += Fixed4::Scale;
        q -= 1;
    }
    if (r > Fixed4::Scale / 2) {
        return q + 1;
    }
    if (r < Fixed4::Scale / 2) {
        return q;
    }
    return (q % 2 == 0) ? q : q + 1;
}

Fixed4 Fixed4::fromLD(long double v) {
    return fromRaw(roundHalfEven(v * Scale));
}

std::string Fixed4::toString() const {
    // Work on the magnitude as unsigned so that the most negative value prints correctly.
    bool negative = raw < 0;
    std::uint64_t mag =
        negative ? (~static_cast<std::uint64_t>(raw) + 1) : static_cast<std::uint64_t>(raw);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%llu.%04llu", negative ? "-" : "",
                  static_cast<unsigned long long>(mag / Scale),
                  static_cast<unsigned long long>(mag % Scale));
    return buf;
}

int percentVolume(long double percent) {
    if (!(percent > 0)) {
        return std::numeric_limits<int>::min();
    }
    // 50 percent gives 2000 x -0.30103 = -602.06, stored as -602.
    return static_cast<int>(roundHalfEven(2000.0L * std::log10(percent / 100.0L)));
}

} // namespace evo
