#pragma once

#include <string>
#include <vector>

namespace evo {

// A file the headless runner reads or writes, by the option that names it.
struct NamedFile {
    std::string option; // "--state", "--script", "standard input", ...
    std::string path;   // "" for standard input
};

// Refuses outputs that would destroy a file the run needs or writes otherwise: an output that
// is one of the inputs or another output (the same file by device and inode, whatever name
// leads to it), and a report whose chart name does not end in ".png". False and a message that
// names the file.
bool checkOutputFiles(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs,
                      std::string& error);

} // namespace evo
