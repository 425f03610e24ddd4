#pragma once

#include <string>
#include <vector>

#include "checker/CheckContext.h"
#include "checker/Checks.h"

namespace evo {

// Checks the trains of a scenario folder: reads each train's files as the preparation does
// but in collect mode, then runs every check of the checks table. The findings come sorted by
// file and line; one that two trains share (mascon.txt, a common picture) is listed once.
std::vector<Finding> checkScenario(const std::string& dataDir,
                                   const std::vector<std::string>& trains, const CheckMedia& media);

} // namespace evo
