#include "route/LineSide.h"

#include "common/ProgramState.h"

namespace evo {

void lineSideSoundStep(ProgramState& ps) {}

void filmSpeedSlopeTunnelStep(ProgramState& ps) {}

void speedLimitStep(ProgramState& ps) {}

void signStep(ProgramState& ps) {}

} // namespace evo
