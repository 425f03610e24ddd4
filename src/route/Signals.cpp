#include "route/Signals.h"

#include "common/ProgramState.h"

namespace evo {

void signalFirstPassStep(ProgramState& ps) {}

void signalStep(ProgramState& ps) {}

} // namespace evo
