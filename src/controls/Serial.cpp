#include "controls/Serial.h"

#include "common/ProgramState.h"

namespace evo {

// The controller codes are matched against "mascon.txt" here once the serial controller is
// built; until then a received chunk changes nothing.
void RxChar(ProgramState& ps, const std::string& bytes) {}

} // namespace evo
