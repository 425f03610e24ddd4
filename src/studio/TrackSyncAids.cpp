/*
 * Supports tying a video frame to a moment of a GPS track by hand. One part scans the track's
 * points for standstills, another turns typed text into seconds since 1970 and such seconds back
 * into clock text, and the rest look up how a fit covers a frame, which film speed holds there and
 * where to start before anything is tied. The functions share no state and need no order of calls,
 * but those that read the track rely on its points being in time order.
 */
#include "studio/TrackSyncAids.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace evo {

namespace {

constexpr double StandBaseline = 5; // seconds either side of a point
constexpr double StandSpeed = 1.2;  // m/s: slower than this over the baseline is standing
constexpr double StandGap = 3;      // seconds of seeming movement a stand may hold
constexpr double SecondsADay = 86400;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February count to the year before, so the leap day falls at the end of the
    // shifted year. 1970-01-01 becomes year 1969, era 4, day 135080 of the era: 584388 + 135080 -
    // 719468 = 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

bool number(std::string_view s, int& out) {
    if (s.empty()) {
        return false;
    }
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be used up, so "12a" fails as well as a negative number.
    return ec == std::errc() && end == s.data() + s.size() && out >= 0;
}

// "hh:mm:ss[.fff]" as seconds of the day.
std::optional<double> clockSeconds(std::string_view s) {
    int h = 0, m = 0, sec = 0;
    const auto c1 = s.find(':');
    const auto c2 = c1 == std::string_view::npos ? c1 : s.find(':', c1 + 1);
    if (c2 == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view secs = s.substr(c2 + 1);
    double fraction = 0;
    if (const auto dot = secs.find('.'); dot != std::string_view::npos) {
        const std::string_view digits = secs.substr(dot + 1);
        int f = 0;
        if (digits.size() > 3 || !number(digits, f)) {
            return std::nullopt;
        }
        // The digit count sets the scale: "5" gives 0.5 and "05" gives 0.05.
        fraction = f / std::pow(10.0, static_cast<double>(digits.size()));
        secs = secs.substr(0, dot);
    }
    if (!number(s.substr(0, c1), h) || !number(s.substr(c1 + 1, c2 - c1 - 1), m) ||
        !number(secs, sec) || h > 23 || m > 59 || sec > 59) {
        return std::nullopt;
    }
    return h * 3600.0 + m * 60.0 + sec + fraction;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

} // namespace

// Two passes: the first marks each point as standing or not from the mean places around it, the
// second joins marked points into runs and keeps the long ones. The window ends only move forward,
// which needs points in time order.
std::vector<TrackStand> trackStands(const Track& track, const Geodesy& geodesy, double minSeconds) {
    const auto& p = track.points;
    const std::size_t n = p.size();
    // Prefix sums of the positions and times: the mean of any run of points at once.
    std::vector<double> lat(n + 1, 0), lon(n + 1, 0), time(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        lat[i + 1] = lat[i] + p[i].latitude;
        lon[i + 1] = lon[i] + p[i].longitude;
        time[i + 1] = time[i] + p[i].time;
    }
    // A point stands when the mean place of the points a few seconds before it and that of
    // those a few seconds after lie closer than a walking pace allows: the means average the
    // fix's noise away.
    std::vector<bool> standing(n, false);
    std::size_t lo = 0, hi = 0;
    for (std::size_t i = 0; i < n; ++i) {
        while (p[lo].time < p[i].time - StandBaseline) {
            ++lo;
        }
        // Across a long gap in the log hi can lag behind i; the window after a point must hold at
        // least the point itself, or b would not count it.
        hi = std::max(hi, i);
        while (hi + 1 < n && p[hi + 1].time <= p[i].time + StandBaseline) {
            ++hi;
        }
        const double a = static_cast<double>(i - lo + 1);
        const double b = static_cast<double>(hi - i + 1);
        const double dt = (time[hi + 1] - time[i]) / b - (time[i + 1] - time[lo]) / a;
        // Without a neighbour within the baseline on both sides there is no movement to measure,
        // so the first and last points never stand.
        if (lo == i || hi == i || dt <= 0) {
            continue;
        }
        const double d = geodesy.distance((lat[i + 1] - lat[lo]) / a, (lon[i + 1] - lon[lo]) / a,
                                          (lat[hi + 1] - lat[i]) / b, (lon[hi + 1] - lon[i]) / b);
        // With a point each second the two means lie 5 s apart, so less than 6 m between them is
        // standing.
        standing[i] = d / dt < StandSpeed;
    }
    std::vector<TrackStand> stands;
    for (std::size_t i = 0; i < n;) {
        if (!standing[i]) {
            ++i;
            continue;
        }
        std::size_t j = i;
        // A blip of movement shorter than the gap a noisy fix makes stays inside the stand.
        for (std::size_t k = i + 1; k < n && p[k].time - p[j].time <= StandGap; ++k) {
            if (standing[k]) {
                j = k;
            }
        }
        // Adjacent standing points join even when logged more than StandGap apart, which the loop
        // above does not reach.
        while (j + 1 < n && standing[j + 1]) {
            ++j;
            for (std::size_t k = j + 1; k < n && p[k].time - p[j].time <= StandGap; ++k) {
                if (standing[k]) {
                    j = k;
                }
            }
        }
        if (p[j].time - p[i].time >= minSeconds) {
            stands.push_back({static_cast<int>(i), static_cast<int>(j), p[i].time, p[j].time});
        }
        i = j + 1;
    }
    return stands;
}

namespace {

// A UTC offset at the end of a typed time ("+09:00", "+0900", "+09", "-05:30"): its seconds,
// `s` left without it; nothing (and `s` as it was) when it ends in none.
std::optional<int> takeOffset(std::string_view& s) {
    const std::size_t sign = s.find_last_of("+-");
    // A date's hyphens come before the clock; an offset follows the clock's seconds.
    if (sign == std::string_view::npos || sign < 8 || s.find(':') > sign) {
        return std::nullopt;
    }
    std::string_view zone = s.substr(sign + 1);
    int h = 0, m = 0;
    if (zone.size() == 5 && zone[2] == ':') {
        if (!number(zone.substr(0, 2), h) || !number(zone.substr(3, 2), m)) {
            return std::nullopt;
        }
    } else if (zone.size() == 4) {
        if (!number(zone.substr(0, 2), h) || !number(zone.substr(2, 2), m)) {
            return std::nullopt;
        }
    } else if (zone.size() != 2 || !number(zone, h)) {
        return std::nullopt;
    }
    if (h > 14 || m > 59) {
        return std::nullopt;
    }
    const int direction = s[sign] == '-' ? -1 : 1;
    // `s` changes only once the offset has passed its checks; a refused one such as "+15:00" stays
    // in the text and makes the clock fail.
    s = trimmed(s.substr(0, sign));
    return direction * (h * 3600 + m * 60);
}

} // namespace

std::optional<double> parseSyncTime(std::string_view text, double near, int* typedOffset) {
    std::string_view s = trimmed(text);
    int offset = 0;
    if (s.size() > 4 && s.substr(s.size() - 4) == " UTC") {
        s = trimmed(s.substr(0, s.size() - 4));
    } else if (!s.empty() && (s.back() == 'Z' || s.back() == 'z')) {
        s.remove_suffix(1);
    } else if (const std::optional<int> zone = takeOffset(s)) {
        offset = *zone;
    }
    const auto split = s.find_first_of(" Tt");
    std::optional<double> utc;
    if (split == std::string_view::npos) {
        const std::optional<double> clock = clockSeconds(s);
        if (!clock) {
            return std::nullopt;
        }
        // The day that puts the time nearest `near`.
        const double local = *clock - offset;
        // With `near` at 86390 (23:59:50) and "00:00:10" typed, the same day gives 10 and the next
        // day 86410, only 20 s away, so the next day wins.
        const double day = std::floor(near / SecondsADay) * SecondsADay;
        double best = day + local;
        for (double d : {day - SecondsADay, day + SecondsADay}) {
            if (std::fabs(d + local - near) < std::fabs(best - near)) {
                best = d + local;
            }
        }
        utc = best;
    } else {
        const std::string_view date = s.substr(0, split);
        const std::optional<double> clock = clockSeconds(trimmed(s.substr(split + 1)));
        int y = 0, m = 0, d = 0;
        if (!clock || date.size() != 10 || date[4] != '-' || date[7] != '-' ||
            !number(date.substr(0, 4), y) || !number(date.substr(5, 2), m) ||
            !number(date.substr(8, 2), d) || m < 1 || m > 12 || d < 1 || d > 31) {
            return std::nullopt;
        }
        // The typed clock is local to its offset, so the offset is subtracted: "1970-01-02
        // 09:00:00+09:00" is 86400.
        utc = static_cast<double>(
                  daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d))) *
                  SecondsADay +
              *clock - offset;
    }
    // Reached only on success: a failed parse leaves the caller's value untouched.
    if (typedOffset != nullptr) {
        *typedOffset = offset;
    }
    return utc;
}

std::string syncTimeText(double seconds, int offset) {
    // Rounding to tenths before splitting lets the carry run through: 59.96 s prints as
    // 00:01:00.0, not with 60 seconds.
    const long long tenths = std::llround((seconds + offset) * 10);
    // The remainder of a negative time is negative, so a day is added: -1 s gives 863990 tenths,
    // 23:59:59.0.
    const long long ofDay = ((tenths % 864000) + 864000) % 864000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld.%lld", ofDay / 36000, ofDay / 600 % 60,
                  ofDay / 10 % 60, ofDay % 10);
    std::string text = buf;
    if (offset != 0) {
        const int minutes = std::abs(offset) / 60;
        std::snprintf(buf, sizeof buf, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60,
                      minutes % 60);
        text += buf;
    }
    return text;
}

FrameCover frameCover(const TrackFit& fit, int frame) {
    if (frame < fit.coveredFirst || frame > fit.coveredLast) {
        return FrameCover::Outside;
    }
    // Both ends of a gap belong to it.
    for (const auto& [from, to] : fit.gaps) {
        if (frame >= from && frame <= to) {
            return FrameCover::Gap;
        }
    }
    return FrameCover::Covered;
}

std::optional<double> filmSpeedAt(const std::vector<Speed_UnitData>& units, int frame) {
    std::optional<double> speed;
    // No early exit on a match: where stretches share a frame, the later one in the list
    // overwrites the speed.
    for (const Speed_UnitData& u : units) {
        if (frame < u.StartFrame || frame > u.EndFrame) {
            continue;
        }
        // A stretch of one frame has no length to divide by.
        if (u.EndFrame == u.StartFrame) {
            speed = u.StartSpeed;
        } else {
            // Linear between the ends: 40 to 60 km/h over frames 100 to 200 gives 50 at frame 150.
            speed = u.StartSpeed + (static_cast<double>(u.EndSpeed) - u.StartSpeed) *
                                       (frame - u.StartFrame) / (u.EndFrame - u.StartFrame);
        }
    }
    return speed;
}

double firstSyncTime(const Track& track, double recorded, double videoSeconds) {
    const auto& p = track.points;
    if (p.empty()) {
        return recorded;
    }
    // Touching ends count as overlap. For a track from 1000 to 2000, a video recorded at 900 keeps
    // 900 if it lasts 120 s, but gets 1000 if it lasts 60 s.
    const bool overlaps =
        recorded > 0 && recorded <= p.back().time && recorded + videoSeconds >= p.front().time;
    return overlaps ? recorded : p.front().time;
}

} // namespace evo
