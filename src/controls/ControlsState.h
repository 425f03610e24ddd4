#pragma once

namespace evo {

// Working state of the driver's controls and the notch indicator.
struct ControlsState {};

} // namespace evo
