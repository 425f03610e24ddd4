#pragma once

#include <vector>

namespace evo {

struct CommandLine;
struct ProgramState;
class HeadlessRunner;
struct ScriptCommand;

// Runs an opened headless drive at real time with the remote cab interface (--remote [PORT]):
// the script's commands in order, its `run` lines taking their time on the clock, and the
// interface's commands as they arrive. The run ends with the script or, without one, when the
// driving window closes. Returns the exit status (HeadlessExit).
int runRemoteDrive(const CommandLine& line, ProgramState& ps, HeadlessRunner& runner,
                   const std::vector<ScriptCommand>& script, bool haveScript);

} // namespace evo
