#pragma once

#include <optional>
#include <string>

namespace evo {

// Maps a file name from the data files (relative, with backslashes) to a path under dataDir.
// When the exact name does not exist, a case-insensitive match is looked for in each folder
// along the way (the data files were written for a case-insensitive system). The result is
// the best path found; it may not exist. A name that leads outside dataDir (an absolute name,
// a drive letter, a ".." part, or a symbolic link on the way that points out) gives nothing.
std::optional<std::string> findDataPath(const std::string& dataDir, const std::string& name);

// findDataPath, with an empty path (which never opens) for a name outside dataDir: the caller
// goes on as for a missing file.
std::string resolveDataPath(const std::string& dataDir, const std::string& name);

// True when `name` leads outside dataDir and will not be opened.
bool isOutsideDataDir(const std::string& dataDir, const std::string& name);

} // namespace evo
