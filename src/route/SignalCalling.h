#pragma once

namespace evo {

struct ProgramState;

// The driver's spoken signal calls.
void signalCallingStep(ProgramState& ps);
// The spoken call for the signal in view (the Enter key).
void signalCallingAction(ProgramState& ps);

} // namespace evo
