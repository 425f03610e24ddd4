#pragma once

#include <string>

#include "common/Fixed4.h"

namespace evo {

struct ProgramState;

// Film speed, slopes, tunnels, speed limits, signs and line-side sounds: each scans its route
// list against FrameIndex once per slow step, in the slow step's order.
void lineSideSoundStep(ProgramState& ps);
void filmSpeedSlopeTunnelStep(ProgramState& ps);
void speedLimitStep(ProgramState& ps);
void signStep(ProgramState& ps);

// Forgets which line-side sounds have been started (called when a driving window is prepared).
void clearLineSoundStarted(ProgramState& ps);

// The gradient board's text: one decimal, halves to even on the stored value, "0.0" for any
// value that rounds to zero (never "-0.0").
std::string slopeText(Fixed4 gradient);

// The SignImageList picture of a limit board: limit / 5 for 15, 20, ..., 120 km/h, else 0.
int limitPicture(int limit);

} // namespace evo
