#include "route/Stations.h"

#include "common/ProgramState.h"

namespace evo {

void stationStep(ProgramState& ps) {}

void StationClick(ProgramState& ps, int index) {}

void stopSoundStep(ProgramState& ps) {}

void stopLineStep(ProgramState& ps) {}

} // namespace evo
