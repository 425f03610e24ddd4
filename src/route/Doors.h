#pragma once

namespace evo {

struct ProgramState;

// Door commands and their completion in the slow step.
void Door_operate(ProgramState& ps);
void doorCompletionStep(ProgramState& ps);

} // namespace evo
