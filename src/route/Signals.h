#pragma once

namespace evo {

struct ProgramState;

// Signals fed by the preceding train, and the ATS/ATC protection.
void signalFirstPassStep(ProgramState& ps);
void signalStep(ProgramState& ps);

} // namespace evo
