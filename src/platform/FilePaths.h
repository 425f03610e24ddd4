#pragma once

#include <string>

namespace evo {

// Maps a file name from the data files (relative, with backslashes) to a path under dataDir.
// When the exact name does not exist, a case-insensitive match is looked for in each folder
// along the way (the data files were written for a case-insensitive system). The result is
// the best path found; it may not exist.
std::string resolveDataPath(const std::string& dataDir, const std::string& name);

} // namespace evo
