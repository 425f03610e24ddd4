#pragma once

namespace evo {

struct ProgramState;

// Reads "string.txt" into ps.strings and the menu captions of ps.form1.
void readStringFile(ProgramState& ps);

} // namespace evo
