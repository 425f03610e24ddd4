#pragma once

#include <string>
#include <vector>

namespace evo {

struct ProgramState;

// The help window TForm4's contents: its caption and the memo's lines (UTF-8).
struct HelpText {
    std::string caption = "Help";
    std::vector<std::string> lines;
    bool found = false; // the file was there and read
};

// Reads "operation.txt" from ps.dataDir: the first line is the caption, every following line
// goes to the memo (an empty file gives an empty caption). A missing file is shown in the
// error box; the caption stays "Help".
HelpText readHelpText(ProgramState& ps);

} // namespace evo
