#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "studio/TrackFit.h"

namespace evo {

// The GPS track a route was tied to, remembered in the studio's own settings by the route
// file's path (the route file itself is never changed for it), so that the track and its sync
// come back when the route is opened again.
struct RememberedTrack {
    std::string trackFile;
    TrackSync sync;
    // The open-data files last used with it ("" for none).
    std::string dem, gtfs, osm;
    // The route's slopes as the elevation model put them in (slopesSignature; "" for none):
    // while they stand, putting the track in keeps them.
    std::string demSlopes;
    // The offset from UTC (seconds) the sync field shows its times in, as last typed.
    int syncOffset = 0;
};

// The track remembered for `routeFile`, if any.
std::optional<RememberedTrack> recallTrack(const std::filesystem::path& routeFile);
// Remembers (or, with an empty track file, forgets) the track of `routeFile`.
void rememberTrack(const std::filesystem::path& routeFile, const RememberedTrack& track);

} // namespace evo
