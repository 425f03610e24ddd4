#pragma once

namespace evo {

struct ProgramState;

// Stations, stopping, doors, stop sounds and the stop-line marker.
void stationStep(ProgramState& ps);
// The "Move" menu command of station `index`: the jump to that station.
void StationClick(ProgramState& ps, int index);
void stopSoundStep(ProgramState& ps);
void stopLineStep(ProgramState& ps);

} // namespace evo
