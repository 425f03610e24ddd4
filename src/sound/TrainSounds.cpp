#include "sound/TrainSounds.h"

#include "common/ProgramState.h"

namespace evo {

void brakeSquealStep(ProgramState& ps) {}

void runningSoundStep(ProgramState& ps) {}

} // namespace evo
