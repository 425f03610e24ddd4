#pragma once

namespace evo {

struct ProgramState;

// Power-notch and brake-notch delays and the tractive force.
void brakeNotchDelay(ProgramState& ps);
void tractionStep(ProgramState& ps);

} // namespace evo
