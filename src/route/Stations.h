#pragma once

#include <string>

namespace evo {

struct ProgramState;

// Every function here runs on the window thread; the caller holds ps.lock.

// Slow step: station texts in Label4, the stop mark, automatic doors, announcements and
// departures, for stations 0 to 99 in list order.
void stationStep(ProgramState& ps);
// The "Move" menu command of station `index`: the jump to that station. An index that names
// no station of the handled range jumps to station 0.
void StationClick(ProgramState& ps, int index);
// The same, by the command's component name "Sta" + index (station 0 when none matches).
void StationClick(ProgramState& ps, const std::string& commandName);
// The station index of a "Move" command's component name; 0 when the name is no such command.
int stationIndexOfCommand(const std::string& commandName);
// Slow step: the [Stop] sound loops from its trigger frames until the train is below 1 km/h.
void stopSoundStep(ProgramState& ps);
// End of the slow step: the stop-position gauge (stopline) and train 701's door_temp picture.
void stopLineStep(ProgramState& ps);

// Clears AtStation, Announced and Departed of every station (preparation and jump).
void clearStationFlags(ProgramState& ps);
// Clears AtStation only (the preparation does this before loading the sounds).
void clearAtStation(ProgramState& ps);
// The idle display calls this after presenting a frame: the first frame presented after a
// jump clears RemainingDistance once more, then JumpPending.
void stationJumpPresented(ProgramState& ps);

} // namespace evo
