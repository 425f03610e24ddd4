#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace evo {

// The train prefixes of a scenario folder: every PREFIX_train.txt that has a PREFIX_line.txt
// beside it (names matched without regard to case, as the data files are), sorted, "789" and
// "701" first. A prefix is letters, digits, '-' and '_'.
std::vector<std::string> findTrains(const std::string& folder);

// True when the folder holds the train's two files.
bool hasTrain(const std::string& folder, const std::string& prefix);

// The `[LineName]` of the train's route file (Shift-JIS bytes), "" when the file or the key
// cannot be read.
std::string trainLineName(const std::string& folder, const std::string& prefix);

// The folder the window program starts on, made absolute: the first candidate that holds a
// train, else the first that is an existing folder; "" when none is. Candidates in order: the last
// folder used, the installed demo, the working folder (an empty candidate is skipped).
std::string firstScenarioFolder(const std::vector<std::string>& candidates);

// Where an installed or built program finds its demo, from the folder of its executable:
// <prefix>/share/evoruvozu/demo beside <prefix>/bin, then a build tree's demo folder.
std::vector<std::string> demoFolders(const std::string& executableDir);

// Puts the folder first in the list of recent folders, without a copy of it further down,
// and keeps at most `limit` entries.
void addRecentFolder(std::vector<std::string>& recent, const std::string& folder,
                     std::size_t limit = 8);

} // namespace evo
