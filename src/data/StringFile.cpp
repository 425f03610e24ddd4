#include "data/StringFile.h"

#include "common/ProgramState.h"

namespace evo {

void readStringFile(ProgramState& ps) {}

} // namespace evo
