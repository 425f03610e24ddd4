#pragma once

namespace evo {

// Runs the window program: the title window, the driving windows, the event loop.
int runGui(int argc, char** argv);

} // namespace evo
