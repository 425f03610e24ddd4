#pragma once

namespace evo {

// The headless runner: `evoruvozu --headless --data DIR --train 789|701 [--script FILE]
// [--trace FILE] [--state FILE]`. Runs the preparation and the script on the simulated clock
// with simulated sound channels; box texts and notes go to stderr. Returns the exit status:
// 0 done, 1 the program was ended (brake step check), 2 bad arguments or script.
int runHeadless(int argc, char** argv);

} // namespace evo
