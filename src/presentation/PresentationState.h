#pragma once

namespace evo {

// Working state of the video display, instruments and the value display.
struct PresentationState {
    // Shown or hidden by F2 / F3; the front-end shows the windows accordingly.
    bool valueDisplayVisible = false;
    bool helpVisible = false;
};

} // namespace evo
