#include "route/SignalCalling.h"

#include "common/ProgramState.h"

namespace evo {

void signalCallingStep(ProgramState& ps) {}

void signalCallingAction(ProgramState& ps) {}

} // namespace evo
