#pragma once

namespace evo {

struct ProgramState;

// The value display window's texts and bars.
void valueDisplayStep(ProgramState& ps);

} // namespace evo
