#include "route/Stations.h"

#include "common/ProgramState.h"

namespace evo {

void doorCompletionStep(ProgramState& ps) {}

void stationStep(ProgramState& ps) {}

void stopSoundStep(ProgramState& ps) {}

void stopLineStep(ProgramState& ps) {}

} // namespace evo
