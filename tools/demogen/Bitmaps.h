#pragma once

#include <string>
#include <vector>

#include "Route.h"

namespace demogen {

// Every picture of the scenario: cabs of both trains, boards, signals, timetable cards.
void writeAllBitmaps(const std::string& root, const std::vector<Route>& routes);

} // namespace demogen
