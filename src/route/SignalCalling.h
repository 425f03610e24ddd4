#pragma once

namespace evo {

struct ProgramState;

// The driver's spoken signal calls.
void signalCallingStep(ProgramState& ps);

} // namespace evo
