#pragma once

#include <optional>
#include <string>

namespace evo {

// Seconds the time zone `zone` (an IANA name such as "Asia/Tokyo") is ahead of UTC at `when`
// (seconds since 1970 UTC), from the system's zone database; nothing for an empty or unknown
// name.
std::optional<int> zoneOffsetAt(const std::string& zone, double when);

} // namespace evo
