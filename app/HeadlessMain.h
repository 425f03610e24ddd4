#pragma once

namespace evo {

struct CommandLine;

// The headless runner: `evoruvozu --headless --data DIR --train PREFIX [--script FILE]
// [--trace FILE] [--state FILE]`. Runs the preparation and the script on the simulated clock
// with simulated sound channels; box texts and notes go to stderr. Returns the exit status,
// one of HeadlessExit (shell/HeadlessRunner.h).
int runHeadless(const CommandLine& line);

} // namespace evo
