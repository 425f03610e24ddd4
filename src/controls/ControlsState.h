#pragma once

#include <cstdint>

namespace evo {

// Working state of the driver's controls and the notch indicator.
struct ControlsState {
    // Set when a brake-ward step leaves the hold position for B1, so that the same step
    // applies no further notch; cleared at the end of that step.
    std::uint8_t HoldLeft = 0;
    // Scroll Lock toggles it; while 1 the characters "2" and "8" are exchanged.
    std::uint8_t KeySwap = 0;
};

} // namespace evo
