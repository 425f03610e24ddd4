#pragma once

#include <string>
#include <vector>

#include "checker/Checks.h"

namespace evo {

// Sorts findings by file, then line, then check, and drops exact repeats.
void sortFindings(std::vector<Finding>& findings);

// One line a finding, "file:line: error|warning [id]: text".
std::string findingsText(const std::vector<Finding>& findings);

// "N errors, M warnings" (singular for one), without a line end.
std::string findingsSummary(const std::vector<Finding>& findings);

// The findings as a JSON array of objects {"file", "line", "severity", "id", "text"}, one
// object a line.
std::string findingsJson(const std::vector<Finding>& findings);

} // namespace evo
