#pragma once

namespace evo {

struct ProgramState;

// The driver's spoken signal calls. Every slow step, after the ATC territory check: train
// "789" exchanges its voices, timetable card and door sounds at its fixed points.
void signalCallingStep(ProgramState& ps);
// The spoken call for the signal in view (the Enter key): the voice of the signal's name and
// the voice of its indication, each restarted on its own channel.
void signalCallingAction(ProgramState& ps);
// Puts the ATC calls on voices 2, 3 and 4 (train "789" entering the ATC territory). Done once
// per entry: the slow step does it itself when the protection has switched to ATC.
void loadAtcCallingVoices(ProgramState& ps);

} // namespace evo
