#pragma once

#include <array>
#include <cstdint>

namespace evo {

// Only the first LineSoundLimit [Sound] entries take part in a drive.
constexpr int LineSoundLimit = 101;

// Working state of the line-side objects: speed limits, signs and line-side sounds.
// FilmSpeed and SlopeGradient are train state (TrainState).
struct LineSideState {
    // The train is in the warning stretch of a limit: the instruments blink the limit board.
    std::uint8_t LimitWarning = 0;
    // The limit (km/h) of that warning stretch; 0 while LimitWarning is 0.
    int WarnedLimit = 0;
    // The limit (km/h) whose board is drawn in force; 0 when none.
    int ShownLimit = 0;
    // A sign picture is drawn on OtherImage.
    std::uint8_t SignShown = 0;
    // Per [Sound] entry: its sound has been started in this drive.
    std::array<std::uint8_t, LineSoundLimit> LineSoundStarted{};
};

} // namespace evo
