#pragma once

namespace evo {

// Working state of stations, stopping and doors.
struct StationState {};

} // namespace evo
