#pragma once

namespace evo {

struct ProgramState;

// Reads TrainPrefix + "_line.txt" into ps.route and its image lists; builds the "Move" menu.
void readRouteFile(ProgramState& ps);
void buildStationMenu(ProgramState& ps);

} // namespace evo
