#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/Fixed4.h"

namespace evo {

// Fixed-capacity list filled from index 0 with a count beside it, as the data files describe.
// Adding past the capacity is the caller's "range check" error, never a write out of bounds.
template <typename T, std::size_t N> struct FixedList {
    std::array<T, N> items{};
    int count = 0;

    static constexpr int capacity = static_cast<int>(N);
    T& operator[](int i) { return items[static_cast<std::size_t>(i)]; }
    const T& operator[](int i) const { return items[static_cast<std::size_t>(i)]; }
    const T* begin() const { return items.data(); }
    const T* end() const { return items.data() + count; }
};

constexpr int RouteListCapacity = 501;

struct StationData {
    std::string Name; // Shift-JIS bytes
    int StopType = 0; // 0 stop, 1 pass, 2 stop without automatic doors
    int StartFrame = 0;
    int EndFrame = 0;
    int SoundNo = 0;
    int AnnounceTime = 0;     // ticks
    int DepartTime = 0;       // ticks
    int NextStopDistance = 0; // cm
};

struct SignalData {
    int Control = 0;
    std::string Name;
    int Kind = 0;
    int VisibleFrom = 0;
    int Position = 0;
    int FixedAspect = 0;
    int FixedUntil = 0;
    int Aspect = 0; // working state while driving, not in the file
};

struct SoundData {
    int SoundNo = 0;
    int StartFrame = 0;
    int EndFrame = 0;
    int RefSpeed = 0;
    int Mode = 0;
};

struct TunnelData {
    int StartFrame = 0;
    int EndFrame = 0;
};

struct SpeedLimitData {
    int Limit = 0;
    int WarnFrame = 0;
    int StartFrame = 0;
    int EndFrame = 0;
};

// In the file the gradient comes first.
struct SlopeData {
    int StartFrame = 0;
    int EndFrame = 0;
    Fixed4 Gradient;
};

// In the file the picture number comes first.
struct SignData {
    int StartFrame = 0;
    int EndFrame = 0;
    int ImageNo = 0;
};

struct Speed_UnitData {
    int StartFrame = 0;
    int EndFrame = 0;
    int StartSpeed = 0;
    int EndSpeed = 0;
};

struct Kanko {
    std::string Text;
    std::string File;
};

// Everything read from TrainPrefix + "_line.txt". Settings keep their key names.
struct RouteFile {
    std::string LineName;  // [LineName]
    int StartPos = 0;      // [StartPos]
    int FrameRate = 0;     // [FrameRate]
    std::string StafFile;  // [Staf]
    int StartTime = 0;     // [StartTime]
    int Speed_YY = 0;      // [Speed_YY]
    int Speed_Y = 0;       // [Speed_Y]
    int Speed_YG = 0;      // [Speed_YG]
    int Speed_G = 0;       // [Speed_G]
    std::string VideoPath; // [Path]
    int Pre_Time = 0;      // [Pre_Time], stored x 30

    FixedList<std::string, RouteListCapacity> AnnounceSounds; // [AnnounceSound]
    std::array<std::string, 6> KankoFiles{};                  // [KankoSound1]
    FixedList<Kanko, RouteListCapacity> KankoList;            // [KankoSound2], count starts at 6
    FixedList<SoundData, RouteListCapacity> LineSounds;       // [Sound]
    FixedList<TunnelData, RouteListCapacity> Tunnels;         // [Tunnel]
    FixedList<StationData, RouteListCapacity> Stations;       // [Station]
    FixedList<int, RouteListCapacity> StopSoundFrames;        // [StopSound]
    FixedList<SignalData, RouteListCapacity> Signals;         // [Signal]
    FixedList<SlopeData, RouteListCapacity> Slopes;           // [Slope]
    FixedList<SignData, RouteListCapacity> Signs;             // [Sign]
    FixedList<SpeedLimitData, RouteListCapacity> SpeedLimits; // [SpeedLimit]
    FixedList<Speed_UnitData, RouteListCapacity> SpeedUnits;  // [SpeedUnit]

    int KankoCount() const { return KankoList.count; }
};

} // namespace evo
