#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "studio/OpenData.h"

namespace evo {

// The readers of the open-data formats. Each raises DataError naming the file (and the line
// where there is one) when the file does not read.

// An elevation raster that GDAL reads (GeoTIFF, an SRTM .hgt tile, ...), its first band, in
// any coordinate system GDAL can transform WGS 84 positions into.
std::unique_ptr<ElevationModel> openElevationModel(const std::filesystem::path& file);

// A GTFS feed: a .zip or a folder holding stops.txt, trips.txt, stop_times.txt (routes.txt when
// present). Only the stops inside `area` and the trips that call at two or more of them are
// kept. Quoted fields, a UTF-8 byte order mark and CRLF line ends are read as GTFS allows.
GtfsFeed readGtfs(const std::filesystem::path& feed, const TrackArea& area);
// The same from the tables' bytes (tests, fuzzing); `routes` may be empty.
GtfsFeed readGtfsTables(std::string_view stops, std::string_view trips, std::string_view stopTimes,
                        std::string_view routes, const std::string& name, const TrackArea& area);

// An OpenStreetMap extract (.osm XML or .osm.pbf), streamed once: the railway ways with their
// nodes inside `area`, and the stations, halts, level crossings and signals inside it.
OsmExtract readOsm(const std::filesystem::path& file, const TrackArea& area);
// The same from an XML extract's bytes (tests, fuzzing).
OsmExtract readOsmXml(std::string_view bytes, const std::string& name, const TrackArea& area);

} // namespace evo
