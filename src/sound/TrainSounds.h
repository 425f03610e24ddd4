#pragma once

namespace evo {

struct ProgramState;

// Brake squeal, running noise and motor sounds.
void brakeSquealStep(ProgramState& ps);
void runningSoundStep(ProgramState& ps);

} // namespace evo
