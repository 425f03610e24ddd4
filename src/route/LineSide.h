#pragma once

namespace evo {

struct ProgramState;

// Film speed, slopes, tunnels, speed limits, signs and line-side sounds.
void lineSideSoundStep(ProgramState& ps);
void filmSpeedSlopeTunnelStep(ProgramState& ps);
void speedLimitStep(ProgramState& ps);
void signStep(ProgramState& ps);

} // namespace evo
