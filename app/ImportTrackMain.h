#pragma once

namespace evo {

struct CommandLine;

// `evoruvozu --import-track TRACK --sync FRAME=TIME --route FILE [--out FILE]`: fits the track
// to the route's video and writes the route with its [SpeedUnit] and [Slope] lists and its
// stations' NextStopDistance replaced, the rest of the file byte for byte as it was. OUT
// defaults to FILE; the file replaced is kept as .bak. Returns 0 on success, 2 for bad input
// (named with its file and line), 3 when OUT cannot be written.
int runImportTrack(const CommandLine& line);

} // namespace evo
