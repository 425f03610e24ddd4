#pragma once

namespace evo {

struct CommandLine;

// The route checker: `evoruvozu --check DIR [--train PREFIX] [--json]`. Reads every train of
// the folder (or the one named) and prints every finding, then a summary line; with --json
// the findings as a JSON array (the summary then goes to stderr). Returns 0 when nothing was
// found, 1 when anything was, 2 for bad arguments.
int runCheck(const CommandLine& line);

} // namespace evo
