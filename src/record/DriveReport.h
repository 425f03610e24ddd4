#pragma once

#include <string>
#include <vector>

#include "record/DriveLog.h"

namespace evo {

struct ProgramState;

// One stopping station of the route (StopType 0 or 2) as the drive met it.
struct StationResult {
    int index = 0;
    std::string name;           // UTF-8
    bool stopped = false;       // the train came to rest near the platform window
    bool startedHere = false;   // the drive began at rest here: no arrival to compare
    int arrival = 0;            // ClockTicks when it first came to rest there
    int departure = -1;         // ClockTicks when it moved off for good; -1 not yet
    int scheduledArrival = 0;   // AnnounceTime
    int scheduledDeparture = 0; // DepartTime
    std::int32_t stopFrame = 0; // FrameIndex at the last rest before moving off
    std::int32_t stopPoint = 0; // the platform window's centre frame
    double stopError = 0;       // metres, positive past the stop point
    bool inWindow = false;      // StartFrame <= stopFrame <= EndFrame
    double doorSeconds = 0;     // time with the doors open while stopped there
    double distance = 0;        // where it stopped, metres travelled
    double arrivalLate() const { return (arrival - scheduledArrival) / 30.0; }
    double departureLate() const { return (departure - scheduledDeparture) / 30.0; }
};

struct ProtectionEvent {
    enum class Kind { AtsAlarm, ForcedEmergency, AtcBrake, EmergencyHandle, StopSignalPassed };
    Kind kind = Kind::AtsAlarm;
    int clock = 0;
    std::int32_t frame = 0;
    double distance = 0;
    bool confirmed = false;     // AtsAlarm: confirmed before the emergency brake came
    double confirmSeconds = -1; // AtsAlarm: from the alarm to its confirmation
};

struct LimitExcess {
    int limit = 0;
    std::int32_t frame = 0; // where it began
    double distance = 0;
    double length = 0; // metres
    double seconds = 0;
    double maxOver = 0; // km/h above the limit
};

// A signal of the route passed on the drive, for the chart.
struct PassedSignal {
    std::int32_t frame = 0;
    double distance = 0;
};

struct DriveReport {
    std::string train;
    std::string line; // the route's line name, UTF-8
    double seconds = 0;
    double distance = 0;
    std::vector<StationResult> stations; // the stopping stations the drive stopped at
    std::vector<ProtectionEvent> events;
    std::vector<LimitExcess> excesses;
    std::vector<PassedSignal> signals;
    double maxDeceleration = 0; // km/h/s
    double jerkRms = 0;         // m/s^3, on one-second means, while moving
    double jerkMax = 0;
    std::vector<DriveSample> samples;
};

// The report of a drive from its samples and the route. The caller holds ps.lock.
DriveReport makeDriveReport(const ProgramState& ps, const DriveLog& log);

// The figures as CSV: one row per figure, "figure,index,name,frame,distance_m,clock,value,unit".
std::string driveReportCsv(const DriveReport& report);

// "10:05:35" for a ClockTicks value.
std::string clockText(int ticks);

// The protection event's name in the report ("ATS alarm" ...).
const char* eventName(ProtectionEvent::Kind kind);

} // namespace evo
