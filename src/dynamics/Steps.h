#pragma once

namespace evo {

struct ProgramState;

// The fast step: one tick of 1/30 s. Arithmetic only: no allocation, I/O, sound or window
// call. The caller holds ps.lock.
void MMTimer1Timer(ProgramState& ps);

// The slow step: 0.1 s. The caller holds ps.lock.
void Timer1Timer(ProgramState& ps);

// The slow step's EB device count (driver vigilance): bell and lamp after 600 idle steps
// above 1 km/h, emergency braking after 650.
void ebDeviceStep(ProgramState& ps);

} // namespace evo
