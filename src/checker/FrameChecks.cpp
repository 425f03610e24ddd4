// Places along the route: every frame number inside the video, rising within each entry and
// along each list, and the stop marks inside their platform windows.
#include <cmath>
#include <string>
#include <vector>

#include "checker/CheckContext.h"
#include "common/ProgramState.h"

namespace evo {

namespace {

// The fastest any train runs in service, with room: the fastest high-speed lines run at 320.

// One frame field of a list entry: its name and its line within the entry.
struct FrameField {
    const char* name;
    int offset;
};

void checkInside(CheckContext& c, const char* key, int i, const FrameField& f, int frame) {
    if (c.videoFrames < 0 || (frame >= 0 && frame < c.videoFrames)) {
        return;
    }
    c.add("frame-range", c.route.name, entryLine(c.route.log, key, i, f.offset),
          std::string(key) + " " + f.name + " " + std::to_string(frame) +
              " lies outside the video (frames 0 to " + std::to_string(c.videoFrames - 1) + ")");
}

// A list whose entries hold the frame fields `fields` (to be non-decreasing within an entry),
// read by `get`; `orderField` is the field whose value must rise from entry to entry.
template <typename List, typename Get>
void checkList(CheckContext& c, const char* key, const List& list,
               std::initializer_list<FrameField> fields, Get get, int orderField) {
    const std::vector<FrameField> fs(fields);
    bool havePrevious = false;
    int previous = 0;
    for (int i = 0; i < list.count; ++i) {
        if (!entryOk(c.route.log, key, i)) {
            continue;
        }
        const std::vector<int> v = get(list[i]);
        for (std::size_t k = 0; k < fs.size(); ++k) {
            checkInside(c, key, i, fs[k], v[k]);
            if (k > 0 && v[k] < v[k - 1]) {
                c.add("frame-order", c.route.name, entryLine(c.route.log, key, i, fs[k].offset),
                      std::string(key) + " " + fs[k].name + " " + std::to_string(v[k]) +
                          " lies before " + fs[k - 1].name + " " + std::to_string(v[k - 1]));
            }
        }
        const int at = v[static_cast<std::size_t>(orderField)];
        if (havePrevious && at < previous) {
            const FrameField& f = fs[static_cast<std::size_t>(orderField)];
            c.add("frame-order", c.route.name, entryLine(c.route.log, key, i, f.offset),
                  std::string(key) + " " + f.name + " " + std::to_string(at) +
                      " lies before the previous entry's " + std::to_string(previous) +
                      ": the entries must be in frame order");
        }
        havePrevious = true;
        previous = at;
    }
}

// Film speed of every frame as the slow step sets it while the train runs forward from the
// start of the video: the last stretch that holds the frame wins; outside every stretch the
// speed stays; 0 counts as 1.
std::vector<int> filmSpeeds(const RouteFile& r, int frames) {
    std::vector<int> film(static_cast<std::size_t>(frames), 0);
    std::vector<bool> set(static_cast<std::size_t>(frames), false);
    for (const Speed_UnitData& u : r.SpeedUnits) {
        if (u.EndFrame <= u.StartFrame) {
            continue;
        }
        // In extended precision: differences of extreme values overflow an int.
        const long double start = u.StartFrame;
        const long double slope = (static_cast<long double>(u.EndSpeed) - u.StartSpeed) /
                                  (static_cast<long double>(u.EndFrame) - start);
        for (int f = std::max(u.StartFrame, 0); f <= u.EndFrame && f < frames; ++f) {
            const long double v = u.StartSpeed + slope * (f - start);
            film[static_cast<std::size_t>(f)] = static_cast<int>(std::nearbyint(v));
            set[static_cast<std::size_t>(f)] = true;
        }
    }
    int last = 0;
    for (std::size_t f = 0; f < film.size(); ++f) {
        last = set[f] ? film[f] : last;
        film[f] = last <= 0 ? 1 : last;
    }
    return film;
}

// The stop mark of each stop: the place where the distance NextStopDistance, counted from the
// middle of the previous stop's platform window (where a jump to that station stands the
// train, with the distance cleared), runs out.
void checkStopMarks(CheckContext& c) {
    const RouteFile& r = c.ps.route;
    if (c.videoFrames <= 0) {
        return;
    }
    const std::vector<int> film = filmSpeeds(r, c.videoFrames);
    const ReadLog& log = c.route.log;
    for (int i = 0; i < r.Stations.count; ++i) {
        const StationData& s = r.Stations[i];
        if (s.StopType == 1 || s.NextStopDistance <= 0 || !entryOk(log, "[Station]", i)) {
            continue;
        }
        int j = i + 1;
        while (j < r.Stations.count && r.Stations[j].StopType == 1) {
            ++j;
        }
        if (j >= r.Stations.count || !entryOk(log, "[Station]", j)) {
            continue;
        }
        const StationData& next = r.Stations[j];
        const long long middle =
            std::llround(std::nearbyint((static_cast<long double>(s.StartFrame) + s.EndFrame) / 2));
        if (middle < 0 || middle >= c.videoFrames) {
            continue;
        }
        long double run = 0;
        long long mark = middle;
        while (mark < c.videoFrames && run < s.NextStopDistance) {
            run += film[static_cast<std::size_t>(mark)] / 1.08L;
            ++mark;
        }
        if (mark < next.StartFrame || mark > next.EndFrame) {
            const std::string at = mark >= c.videoFrames ? "beyond the end of the video"
                                                         : "at frame " + std::to_string(mark);
            c.add("stop-mark", c.route.name, entryLine(log, "[Station]", i, 7),
                  "NextStopDistance " + std::to_string(s.NextStopDistance) + " cm from " +
                      c.shown(s.Name) + " puts the stop mark of " + c.shown(next.Name) + " " + at +
                      ", outside its platform window " + std::to_string(next.StartFrame) + " to " +
                      std::to_string(next.EndFrame));
        }
    }
}

} // namespace

// Film speeds and limits beyond what any train runs: a track with a jump of its own (a lost fix
// far away) writes them, and the drive would show the film racing.
void checkRealSpeeds(CheckContext& c) {
    const RouteFile& r = c.ps.route;
    const auto unreal = [&c](int line, const std::string& what, int kmh) {
        c.add("speed-unreal", c.route.name, line,
              what + " " + std::to_string(kmh) + " km/h is faster than any train runs (at most " +
                  std::to_string(MaxTrainSpeed) + " km/h)");
    };
    for (int i = 0; i < r.SpeedUnits.count; ++i) {
        if (!entryOk(c.route.log, "[SpeedUnit]", i)) {
            continue;
        }
        const Speed_UnitData& u = r.SpeedUnits[i];
        if (u.StartSpeed > MaxTrainSpeed) {
            unreal(entryLine(c.route.log, "[SpeedUnit]", i, 2), "[SpeedUnit] StartSpeed",
                   u.StartSpeed);
        } else if (u.EndSpeed > MaxTrainSpeed) {
            unreal(entryLine(c.route.log, "[SpeedUnit]", i, 3), "[SpeedUnit] EndSpeed", u.EndSpeed);
        }
    }
    for (int i = 0; i < r.SpeedLimits.count; ++i) {
        if (entryOk(c.route.log, "[SpeedLimit]", i) && r.SpeedLimits[i].Limit > MaxTrainSpeed) {
            unreal(entryLine(c.route.log, "[SpeedLimit]", i), "[SpeedLimit] Limit",
                   r.SpeedLimits[i].Limit);
        }
    }
}

// Gradients no railway has: heights taken from an elevation model over a bridge or through a
// tunnel write them, and the drive would crawl up a wall.
void checkRealSlopes(CheckContext& c) {
    const RouteFile& r = c.ps.route;
    for (int i = 0; i < r.Slopes.count; ++i) {
        if (!entryOk(c.route.log, "[Slope]", i)) {
            continue;
        }
        const Fixed4 g = r.Slopes[i].Gradient;
        if (std::fabs(static_cast<double>(g.toLD())) > MaxRailwayGradient) {
            // The value as the file gives it, without the stored decimals' trailing zeros.
            std::string shown = g.toString();
            if (shown.find('.') != std::string::npos) {
                shown.erase(shown.find_last_not_of('0') + 1);
                if (shown.back() == '.') {
                    shown.pop_back();
                }
            }
            c.add("slope-unreal", c.route.name, entryLine(c.route.log, "[Slope]", i, 0),
                  "[Slope] Gradient " + shown +
                      " per mille is steeper than any railway on adhesion (at most " +
                      std::to_string(MaxRailwayGradient) + ")");
        }
    }
}

void checkFrames(CheckContext& c) {
    if (!c.route.found) {
        return;
    }
    checkRealSpeeds(c);
    checkRealSlopes(c);
    const RouteFile& r = c.ps.route;
    const int startLine = keyLine(c.route.log, "[StartPos]");
    if (c.videoFrames > 0 && startLine > 0 && (r.StartPos < 0 || r.StartPos >= c.videoFrames)) {
        c.add("start-pos", c.route.name, startLine + 1,
              "[StartPos] " + std::to_string(r.StartPos) + " lies outside the video (frames 0 to " +
                  std::to_string(c.videoFrames - 1) + ")");
    }

    checkList(
        c, "[Station]", r.Stations, {{"StartFrame", 2}, {"EndFrame", 3}},
        [](const StationData& s) {
            return std::vector<int>{s.StartFrame, s.EndFrame};
        },
        0);
    // Stations must not overlap: between two windows the next station is announced.
    for (int i = 0; i + 1 < r.Stations.count; ++i) {
        const StationData& a = r.Stations[i];
        const StationData& b = r.Stations[i + 1];
        if (b.StartFrame >= a.StartFrame && b.StartFrame <= a.EndFrame &&
            entryOk(c.route.log, "[Station]", i) && entryOk(c.route.log, "[Station]", i + 1)) {
            c.add("frame-order", c.route.name, entryLine(c.route.log, "[Station]", i + 1, 2),
                  "[Station] StartFrame " + std::to_string(b.StartFrame) +
                      " lies inside the previous station's window (to " +
                      std::to_string(a.EndFrame) + ")");
        }
    }
    checkList(
        c, "[Signal]", r.Signals, {{"VisibleFrom", 3}, {"Position", 4}},
        [](const SignalData& s) {
            return std::vector<int>{s.VisibleFrom, s.Position};
        },
        1);
    checkList(
        c, "[SpeedLimit]", r.SpeedLimits, {{"WarnFrame", 1}, {"StartFrame", 2}, {"EndFrame", 3}},
        [](const SpeedLimitData& s) {
            return std::vector<int>{s.WarnFrame, s.StartFrame, s.EndFrame};
        },
        1);
    checkList(
        c, "[Slope]", r.Slopes, {{"StartFrame", 1}, {"EndFrame", 2}},
        [](const SlopeData& s) {
            return std::vector<int>{s.StartFrame, s.EndFrame};
        },
        0);
    checkList(
        c, "[Sign]", r.Signs, {{"StartFrame", 1}, {"EndFrame", 2}},
        [](const SignData& s) {
            return std::vector<int>{s.StartFrame, s.EndFrame};
        },
        0);
    checkList(
        c, "[Tunnel]", r.Tunnels, {{"StartFrame", 0}, {"EndFrame", 1}},
        [](const TunnelData& s) {
            return std::vector<int>{s.StartFrame, s.EndFrame};
        },
        0);
    checkList(
        c, "[Sound]", r.LineSounds, {{"StartFrame", 1}, {"EndFrame", 2}},
        [](const SoundData& s) {
            return std::vector<int>{s.StartFrame, s.EndFrame};
        },
        0);
    checkList(
        c, "[SpeedUnit]", r.SpeedUnits, {{"StartFrame", 0}, {"EndFrame", 1}},
        [](const Speed_UnitData& s) {
            return std::vector<int>{s.StartFrame, s.EndFrame};
        },
        0);
    checkList(
        c, "[StopSound]", r.StopSoundFrames, {{"frame", 0}},
        [](int f) { return std::vector<int>{f}; }, 0);
    checkStopMarks(c);
}

} // namespace evo
