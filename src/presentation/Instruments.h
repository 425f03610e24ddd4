#pragma once

namespace evo {

struct ProgramState;

// Needles, digital speed, pilot lamps, extra pictures, timetable card, limit blink, clocks.
void meterStep(ProgramState& ps);
void lampsStep(ProgramState& ps);
void clockStep(ProgramState& ps);
// The cab as the state stands when the preparation ends, before the first slow step: the
// needles at the values they show, the digital speed, and the lamps of the doors, power,
// EB device, brakes and motors lit or dark as the steps would set them. Nothing moves.
void showCabState(ProgramState& ps);

} // namespace evo
