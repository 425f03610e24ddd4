#include "dynamics/AirBrake.h"

#include "common/ProgramState.h"

namespace evo {

void airBrakeStep(ProgramState& ps) {}

void compressorStep(ProgramState& ps) {}

} // namespace evo
