#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "studio/Track.h"

namespace evo {

// Reads a GPS track: GPX 1.0 or 1.1 (the points of every track segment, in file order) or an
// NMEA 0183 log ($GPRMC positions and dates with the elevations of $GPGGA; other talkers such
// as $GN are taken too). Points without a fix, void $GPRMC sentences and sentences whose
// checksum is wrong are left out and counted. A point without a time, times that go back,
// a value that is not one, a file larger than the limits' bytes or with more
// than their points raise DataError naming the file and the line.
Track readTrackFile(const std::filesystem::path& file, TrackLimits limits = {});
Track readTrack(std::string_view bytes, const std::string& fileName, TrackLimits limits = {});

// An ISO 8601 date and time ("2026-05-01T10:00:00Z", "...+09:00", fractions of a second);
// without an offset it is UTC. Seconds since 1970-01-01 00:00 UTC, or nothing.
std::optional<double> parseIsoTime(std::string_view text);

} // namespace evo
