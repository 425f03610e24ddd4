#pragma once

namespace evo {

struct ProgramState;

// The driver's spoken signal calls. Every slow step, after the ATC territory check: train
// "789" exchanges its voices, timetable card and door sounds at its card point.
void signalCallingStep(ProgramState& ps);
// The spoken call for the signal in view (the Enter key): the voice of the signal's name and
// the voice of its indication, each restarted on its own channel.
void signalCallingAction(ProgramState& ps);
// Puts the ATC calls on voices 2, 3 and 4; the protection does it when train "789" enters
// its ATC territory.
void loadAtcCallingVoices(ProgramState& ps);

} // namespace evo
