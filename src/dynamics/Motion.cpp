#include "dynamics/Motion.h"

#include "common/ProgramState.h"

namespace evo {

void motionStep(ProgramState& ps) {}

void gradientSampleStep(ProgramState& ps) {}

} // namespace evo
