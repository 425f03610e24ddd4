#pragma once

namespace evo {

struct ProgramState;

// Reads "mascon.txt" into ps.mascon.
void readMasconFile(ProgramState& ps);

} // namespace evo
