#include "data/RouteReader.h"

#include "common/ProgramState.h"

namespace evo {

void readRouteFile(ProgramState& ps) {}

void buildStationMenu(ProgramState& ps) {}

} // namespace evo
