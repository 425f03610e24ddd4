#pragma once

#include <string>
#include <vector>

#include "common/Fixed4.h"
#include "studio/RouteEntry.h"

namespace evo {

// The lines an entry takes in the route file, in file order (the writer's side of the reader).
std::vector<std::string> entryLines(RouteList list, const RouteEntry& entry);

// A gradient as the route files write it: the fewest decimals that keep the value, at least
// one ("12.5", "-3.25", "0.0").
std::string gradientText(Fixed4 gradient);

} // namespace evo
