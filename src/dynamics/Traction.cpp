#include "dynamics/Traction.h"

#include "common/ProgramState.h"

namespace evo {

void brakeNotchDelay(ProgramState& ps) {}

void tractionStep(ProgramState& ps) {}

} // namespace evo
