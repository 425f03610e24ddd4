#pragma once

namespace evo {

// The headless runner: `evoruvozu --headless --data DIR --train 789|701 [--script FILE]
// [--trace FILE] [--state FILE]`. Runs the preparation and the script on the simulated clock
// with simulated sound channels; box texts and notes go to stderr. Returns the exit status,
// one of HeadlessExit (shell/HeadlessRunner.h).
int runHeadless(int argc, char** argv);

} // namespace evo
