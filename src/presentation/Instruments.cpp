#include "presentation/Instruments.h"

#include "common/ProgramState.h"

namespace evo {

void meterStep(ProgramState& ps) {}

void lampsStep(ProgramState& ps) {}

void clockStep(ProgramState& ps) {}

} // namespace evo
