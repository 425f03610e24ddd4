#pragma once

namespace evo {

struct ProgramState;

// Builds the cab controls of ps.form1 from the train file; the brake step check.
void buildCab(ProgramState& ps);
// brakeStepCheck shows the message and returns false when the program must end.
bool brakeStepCheck(ProgramState& ps);

} // namespace evo
