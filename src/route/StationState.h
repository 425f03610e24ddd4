#pragma once

#include <array>
#include <cstdint>

namespace evo {

// The per-station flags have places for stations 0 to 99; later stations take no part.
constexpr int StationLimit = 100;

// Working state of stations, stopping and doors.
struct StationState {
    // Per station: the train is in (or has not yet left for the next station from) the
    // platform window of this stopping station.
    std::array<std::uint8_t, StationLimit> AtStation{};
    // Per station: its announcement has played.
    std::array<std::uint8_t, StationLimit> Announced{};
    // Per station: the doors were closed at the departure time; no more automatic action.
    std::array<std::uint8_t, StationLimit> Departed{};
    // Set by a station jump; the idle display clears RemainingDistance again after presenting
    // the first frame at the new place, and then clears this.
    std::uint8_t JumpPending = 0;
    // The NextStopDistance (cm) that an announcement added while the train still ran into the
    // window of station AheadStation: until the train stands or leaves that window,
    // RemainingDistance less this is the distance to the stop it is coming to. 0 otherwise.
    // Shown to a remote panel only; nothing in the drive reads it.
    int AnnouncedAhead = 0;
    int AheadStation = -1;
};

} // namespace evo
