#include "controls/NotchIndicator.h"

#include "common/ProgramState.h"

namespace evo {

void masconupdate(ProgramState& ps) {}

} // namespace evo
