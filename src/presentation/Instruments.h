#pragma once

namespace evo {

struct ProgramState;

// Needles, digital speed, pilot lamps, extra pictures, timetable card, limit blink, clocks.
void meterStep(ProgramState& ps);
void lampsStep(ProgramState& ps);
void clockStep(ProgramState& ps);

} // namespace evo
