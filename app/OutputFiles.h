#pragma once

#include <string>
#include <vector>

namespace evo {

// A file the headless runner reads or writes, by the option that names it.
struct NamedFile {
    std::string option; // "--state", "--script", "standard input", ...
    std::string path;   // "" for standard input
};

// Refuses outputs that would destroy a file the run needs or writes otherwise (the rule of
// RunFiles: an output that is one of the inputs or another output, by device and inode, or
// that is no regular file), and a report whose chart name does not end in ".png". False and a
// message that names the file. A run that learns of inputs as it reads keeps a RunFiles.
bool checkOutputFiles(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs,
                      std::string& error);

} // namespace evo
