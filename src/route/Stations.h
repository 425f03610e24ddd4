#pragma once

namespace evo {

struct ProgramState;

// Stations, stopping, doors, stop sounds and the stop-line marker.
void doorCompletionStep(ProgramState& ps);
void stationStep(ProgramState& ps);
void stopSoundStep(ProgramState& ps);
void stopLineStep(ProgramState& ps);

} // namespace evo
