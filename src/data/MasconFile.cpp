#include "data/MasconFile.h"

#include "common/ProgramState.h"

namespace evo {

void readMasconFile(ProgramState& ps) {}

} // namespace evo
