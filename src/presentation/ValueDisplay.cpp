#include "presentation/ValueDisplay.h"

#include "common/ProgramState.h"

namespace evo {

void valueDisplayStep(ProgramState& ps) {}

} // namespace evo
