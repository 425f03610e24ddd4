#pragma once

namespace evo {

// Working state of the video display, instruments and the value display.
struct PresentationState {};

} // namespace evo
