#pragma once

namespace evo {

struct ProgramState;

// Redraws the notch indicator: reverser, power and brake texts and the notch pictures.
// A pure function of the handle, reverser and forced-brake state at the call; the caller
// holds ps.lock.
void masconupdate(ProgramState& ps);

} // namespace evo
