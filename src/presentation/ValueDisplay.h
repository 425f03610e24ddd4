#pragma once

#include <string>

#include "common/Fixed4.h"

namespace evo {

struct ProgramState;

// The value display window's texts and bars, refreshed at the end of every slow step while
// the window is shown; hidden, it keeps its last values.
void valueDisplayStep(ProgramState& ps);

// A number in fixed-point notation with `decimals` decimals, rounded halves to even on the
// exact value, a minus sign when negative (never "-0").
std::string fixedText(Fixed4 v, int decimals);
std::string fixedText(long double v, int decimals);

} // namespace evo
