#include "route/Doors.h"

#include "common/ProgramState.h"

namespace evo {

void Door_operate(ProgramState& ps) {}

void doorCompletionStep(ProgramState& ps) {}

} // namespace evo
