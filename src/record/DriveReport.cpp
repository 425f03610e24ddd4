/*
 * Turns a drive's samples and the route's tables into the figures of a report, and the report into
 * CSV text. makeDriveReport first copies the samples, because the five passes after it read that
 * copy; each pass fills its own part of the report and none needs another's result. Stops, events
 * and excesses come from changes between successive samples, so these must be in time order and
 * evenly spaced.
 */
#include "record/DriveReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/ProgramState.h"
#include "common/Texts.h"
#include "platform/Host.h"

namespace evo {

namespace {

constexpr double SampleSeconds = 0.1;
// Standstill as the station rules define it: the speed rounds to 0 km/h.
bool standing(const DriveSample& s) {
    return std::fabs(s.speed) <= 0.5;
}

std::string utf8(const ProgramState& ps, const std::string& sjis) {
    return ps.host ? ps.host->toDisplay(sjis) : sjis;
}

// A station's stop is looked for within 100 m of its platform window.
constexpr double StopMargin = 100.0;

// Scans the whole drive once per stopping station. Arrival keeps the first rest, while stop
// position and departure follow the last one, so a train that stops short and creeps forward is
// judged by where it finally stood. Door time adds up over all the rests.
void stationResults(const ProgramState& ps, DriveReport& r) {
    const auto& samples = r.samples;
    const int count = std::min(ps.route.Stations.count, StationLimit);
    for (int i = 0; i < count; ++i) {
        const StationData& st = ps.route.Stations[i];
        if (st.StopType == 1) {
            continue;
        }
        StationResult res;
        res.index = i;
        res.name = utf8(ps, st.Name);
        res.scheduledArrival = st.AnnounceTime;
        res.scheduledDeparture = st.DepartTime;
        res.stopPoint = static_cast<std::int32_t>(
            std::lround((static_cast<double>(st.StartFrame) + st.EndFrame) / 2.0));
        bool near = false;
        for (std::size_t k = 0; k < samples.size(); ++k) {
            const DriveSample& s = samples[k];
            // The lower bound of 1 keeps the margin finite when the film speed is zero. At
            // filmSpeed 54 a frame is 0.5 m, so the margin is 200 frames on either side.
            const double metresPerFrame = std::max(1, s.filmSpeed) / 108.0;
            const double margin = StopMargin / metresPerFrame;
            near = s.frame >= st.StartFrame - margin && s.frame <= st.EndFrame + margin;
            if (!near) {
                continue;
            }
            if (standing(s) && (k == 0 || !standing(samples[k - 1]) || !res.stopped)) {
                // A new rest here (or the drive began at rest here, or a jump put the train
                // here at rest: no arrival either).
                if (!res.stopped) {
                    res.stopped = true;
                    res.arrival = s.clock;
                    res.startedHere = k == 0 || s.jumped;
                }
                res.departure = -1;
            }
            if (standing(s) && res.stopped) {
                res.stopFrame = s.frame;
                res.distance = s.distance;
                res.stopError = (s.frame - res.stopPoint) * metresPerFrame;
                if (s.doorsOpen) {
                    res.doorSeconds += SampleSeconds;
                }
            }
            // The first moving sample ends the rest, but the clock is taken from the sample before
            // it, the last one at standstill.
            if (!standing(s) && res.stopped && res.departure < 0 && k > 0 &&
                standing(samples[k - 1])) {
                res.departure = samples[k - 1].clock;
            }
        }
        if (res.stopped) {
            res.inWindow = res.stopFrame >= st.StartFrame && res.stopFrame <= st.EndFrame;
            r.stations.push_back(res);
        }
    }
}

void protectionEvents(DriveReport& r) {
    const auto& samples = r.samples;
    // An index rather than a pointer, because adding further events can reallocate the vector; -1
    // means no alarm awaits confirmation.
    int openAlarm = -1;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const DriveSample& s = samples[k];
        // The first sample is compared with a default one. The handle and stop-signal checks below
        // also ask for k > 0, so a state already present at the start is not reported as an event.
        const DriveSample prev = k > 0 ? samples[k - 1] : DriveSample{};
        auto add = [&](ProtectionEvent::Kind kind) {
            r.events.push_back({kind, s.clock, s.frame, s.distance});
            return static_cast<int>(r.events.size()) - 1;
        };
        // Runs before the forced-emergency check, so a confirmation in the same sample as that
        // brake still counts. An alarm at clock 3000 confirmed at 3045 took 1.5 s.
        if (openAlarm >= 0 && s.atsConfirmed && !s.atsAlarm) {
            ProtectionEvent& e = r.events[static_cast<std::size_t>(openAlarm)];
            e.confirmed = true;
            e.confirmSeconds = (s.clock - e.clock) / 30.0;
            openAlarm = -1;
        }
        if (s.atsAlarm && !prev.atsAlarm) {
            openAlarm = add(ProtectionEvent::Kind::AtsAlarm);
        }
        if (s.forcedEB && !prev.forcedEB) {
            add(ProtectionEvent::Kind::ForcedEmergency);
            openAlarm = -1; // an alarm still open was not confirmed in time
        }
        if (s.forcedBrake && !prev.forcedBrake) {
            add(ProtectionEvent::Kind::AtcBrake);
        }
        if (s.ebHandle && !prev.ebHandle && k > 0 && !standing(s)) {
            add(ProtectionEvent::Kind::EmergencyHandle);
        }
        if (s.stopSignalPassed && !prev.stopSignalPassed && k > 0) {
            add(ProtectionEvent::Kind::StopSignalPassed);
        }
    }
}

void limitExcesses(DriveReport& r) {
    // Points into r.excesses, which works because an element is added only while no excess is
    // open, and the pointer is taken again right after.
    LimitExcess* open = nullptr;
    double startDistance = 0;
    for (const DriveSample& s : r.samples) {
        const bool over = s.limit > 0 && s.speed > s.limit;
        // A changed limit ends the excess even if the train is still too fast: at 80 km/h, a limit
        // going from 70 to 60 gives two entries, 10 and 20 km/h over.
        if (open && (!over || s.limit != open->limit)) {
            open->length = s.distance - startDistance;
            open = nullptr;
        }
        if (!over) {
            continue;
        }
        if (!open) {
            r.excesses.push_back({s.limit, s.frame, s.distance});
            open = &r.excesses.back();
            startDistance = s.distance;
        }
        open->seconds += SampleSeconds;
        open->maxOver = std::max(open->maxOver, s.speed - s.limit);
        // Kept current at every sample, so an excess still open when the drive ends has its length
        // too.
        open->length = s.distance - startDistance;
    }
}

// Deceleration between slow steps; jerk from the accelerations of one-second means.
void comfort(DriveReport& r) {
    const auto& samples = r.samples;
    for (std::size_t k = 1; k < samples.size(); ++k) {
        // A jump or a directly set speed is no braking, yet could pass for a huge deceleration.
        // Otherwise 50.0 to 49.6 km/h in one step is 4 km/h/s.
        if (samples[k].jumped || samples[k].speedSet) {
            continue;
        }
        const double decel = (samples[k - 1].speed - samples[k].speed) / SampleSeconds;
        r.maxDeceleration = std::max(r.maxDeceleration, decel);
    }
    constexpr std::size_t Second = 10;
    double sum = 0;
    long long n = 0;
    // Needs 20 samples before k, so a drive of 20 samples or fewer leaves both jerk figures at 0.
    for (std::size_t k = 2 * Second; k < samples.size(); ++k) {
        bool jump = false;
        // Sample k - 20 is left out: its flags concern the step into it, which lies before the
        // window.
        for (std::size_t j = k - 2 * Second + 1; j <= k; ++j) {
            jump = jump || samples[j].jumped || samples[j].speedSet;
        }
        // Windows at rest at both ends are skipped, so long station stops do not pull the mean
        // down.
        if (jump || (standing(samples[k]) && standing(samples[k - 2 * Second]))) {
            continue;
        }
        // Accelerations in m/s^2 over the last second and the second before it.
        const double a1 = (samples[k].speed - samples[k - Second].speed) / 3.6;
        const double a0 = (samples[k - Second].speed - samples[k - 2 * Second].speed) / 3.6;
        // The two accelerations lie one second apart, so their difference is already per second:
        // speeds of 36.0, 39.6 and 39.6 km/h at k - 20, k - 10 and k give a0 = 1, a1 = 0 and a
        // jerk of -1 m/s^3.
        const double jerk = a1 - a0;
        sum += jerk * jerk;
        ++n;
        r.jerkMax = std::max(r.jerkMax, std::fabs(jerk));
    }
    r.jerkRms = n > 0 ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

// Lists signals in the route's order, each at most once, at its first forward crossing. For a
// Position of 500, samples at frames 498 and 501 count, with the distance of the second; a jump
// across it does not.
void passedSignals(const ProgramState& ps, DriveReport& r) {
    for (const SignalData& g : ps.route.Signals) {
        for (std::size_t k = 1; k < r.samples.size(); ++k) {
            const DriveSample& a = r.samples[k - 1];
            const DriveSample& b = r.samples[k];
            if (!b.jumped && a.frame < g.Position && b.frame >= g.Position) {
                r.signals.push_back({g.Position, b.distance});
                break;
            }
        }
    }
}

// Quotes a field only when it holds a comma, quote or line feed, and doubles inner quotes: a"b
// becomes "a""b".
std::string csvField(const std::string& s) {
    if (s.find_first_of(",\"\n") == std::string::npos) {
        return s;
    }
    std::string out = "\"";
    for (char c : s) {
        out += c == '"' ? "\"\"" : std::string(1, c);
    }
    return out + "\"";
}

std::string number(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // A small negative value such as -0.04 at one decimal prints as "-0.0"; dropping the sign
    // makes it read as plain zero.
    return s == "-0.0" || s == "-0.00" || s == "-0" ? s.substr(1) : s;
}

} // namespace

// Fractions of a second are cut off, and hours run on past 24: 1090050 ticks are 36335 s,
// "10:05:35", and 2718000 ticks give "25:10:00".
std::string clockText(int ticks) {
    const long long seconds = ticks / 30;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", (seconds / 3600) % 100,
                  (seconds / 60) % 60, seconds % 60);
    return buf;
}

const char* eventName(ProtectionEvent::Kind kind) {
    switch (kind) {
    case ProtectionEvent::Kind::AtsAlarm:
        return EVO_TRANSLATE_NOOP("Core", "ATS alarm");
    case ProtectionEvent::Kind::ForcedEmergency:
        return EVO_TRANSLATE_NOOP("Core", "forced emergency brake");
    case ProtectionEvent::Kind::AtcBrake:
        return EVO_TRANSLATE_NOOP("Core", "ATC brake");
    case ProtectionEvent::Kind::EmergencyHandle:
        return EVO_TRANSLATE_NOOP("Core", "emergency brake by the driver");
    case ProtectionEvent::Kind::StopSignalPassed:
        return EVO_TRANSLATE_NOOP("Core", "stop signal passed");
    }
    return "";
}

DriveReport makeDriveReport(const ProgramState& ps, const DriveLog& log) {
    DriveReport r;
    r.train = ps.train.TrainPrefix;
    r.line = utf8(ps, ps.route.LineName);
    r.samples = log.samples();
    if (!r.samples.empty()) {
        r.seconds = static_cast<double>(r.samples.size()) * SampleSeconds;
        r.distance = r.samples.back().distance;
    }
    stationResults(ps, r);
    protectionEvents(r);
    limitExcesses(r);
    comfort(r);
    passedSignals(ps, r);
    return r;
}

std::string driveReportCsv(const DriveReport& r) {
    std::string out = "figure,index,name,frame,distance_m,clock,value,unit\n";
    // Only the name is quoted, so the other fields must stay free of commas, quotes and line
    // breaks.
    auto row = [&out](const std::string& figure, const std::string& index, const std::string& name,
                      const std::string& frame, double distance, const std::string& clock,
                      const std::string& value, const char* unit) {
        out += figure + "," + index + "," + csvField(name) + "," + frame + "," +
               number(distance, 1) + "," + clock + "," + value + "," + unit + "\n";
    };
    row("drive_time", "", r.train, "", r.distance, "", number(r.seconds, 1), "s");
    row("drive_distance", "", r.train, "", r.distance, "", number(r.distance, 1), "m");
    for (const StationResult& s : r.stations) {
        const std::string i = std::to_string(s.index);
        const std::string f = std::to_string(s.stopFrame);
        if (!s.startedHere) {
            row("arrival", i, s.name, f, s.distance, clockText(s.arrival),
                number(s.arrivalLate(), 1), "s late");
        }
        if (s.departure >= 0) {
            row("departure", i, s.name, f, s.distance, clockText(s.departure),
                number(s.departureLate(), 1), "s late");
        }
        row("stop_error", i, s.name, f, s.distance, "", number(s.stopError, 2), "m");
        row("in_window", i, s.name, f, s.distance, "", s.inWindow ? "1" : "0", "flag");
        row("door_time", i, s.name, f, s.distance, "", number(s.doorSeconds, 1), "s");
    }
    for (std::size_t k = 0; k < r.events.size(); ++k) {
        const ProtectionEvent& e = r.events[k];
        std::string value = "";
        const char* unit = "";
        if (e.kind == ProtectionEvent::Kind::AtsAlarm) {
            value = e.confirmed ? number(e.confirmSeconds, 1) : "not confirmed";
            unit = e.confirmed ? "s to confirm" : "";
        }
        row("protection", std::to_string(k), eventName(e.kind), std::to_string(e.frame), e.distance,
            clockText(e.clock), value, unit);
    }
    // The three rows of one excess share its index, which is how a reader of the CSV joins them.
    for (std::size_t k = 0; k < r.excesses.size(); ++k) {
        const LimitExcess& x = r.excesses[k];
        const std::string i = std::to_string(k);
        const std::string name = std::to_string(x.limit) + " km/h";
        const std::string f = std::to_string(x.frame);
        row("limit_excess", i, name, f, x.distance, "", number(x.maxOver, 1), "km/h over");
        row("limit_excess_time", i, name, f, x.distance, "", number(x.seconds, 1), "s");
        row("limit_excess_length", i, name, f, x.distance, "", number(x.length, 1), "m");
    }
    row("max_deceleration", "", "", "", 0, "", number(r.maxDeceleration, 2), "km/h/s");
    row("jerk_rms", "", "", "", 0, "", number(r.jerkRms, 3), "m/s3");
    row("jerk_max", "", "", "", 0, "", number(r.jerkMax, 3), "m/s3");
    return out;
}

} // namespace evo
