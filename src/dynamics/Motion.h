#pragma once

namespace evo {

struct ProgramState;

// Brake force, resistance, adhesion, speed integration and the gradient samples.
void motionStep(ProgramState& ps);
void gradientSampleStep(ProgramState& ps);

} // namespace evo
