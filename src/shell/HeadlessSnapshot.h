#pragma once

#include <string>

namespace evo {

struct ProgramState;

// One state line: a JSON object with every train-state variable under its own name (Fixed4
// values as exact strings with four decimals), the cab labels' captions, the lamps' visible
// flags, the window caption, `Playing`, the channels now playing, and `Volumes` and
// `Frequencies`, each playing channel's volume and playback frequency in force. The field
// names are a public interface: fields are added, never renamed.
std::string stateSnapshotJson(const ProgramState& ps);

// The trace: a CSV header and one row of the main variables at simulated time `millis`.
std::string traceHeader();
std::string traceRow(const ProgramState& ps, long long millis);

} // namespace evo
