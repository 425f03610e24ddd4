#pragma once

namespace evo {

struct ProgramState;

// Redraws the notch indicator: reverser, power and brake texts and the notch pictures.
void masconupdate(ProgramState& ps);

} // namespace evo
