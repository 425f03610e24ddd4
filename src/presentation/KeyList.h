#pragma once

#include <string>
#include <vector>

#include "controls/Keyboard.h"

namespace evo {

// The program's own key list, built from the tables the handlers use (the keyboard's and the
// wheel's in controls/Keyboard.cpp, the built-in game controller layouts of PadHelp), so that
// it never drifts from what the keys do. Every text is an English source text of the core
// (context "Core"); the help window, --help and the man page show it translated.
struct KeyList {
    const char* title;
    int handle; // the [Handle] mode of the trains it is for
    std::vector<KeyHelpLine> lines;
};

// The keys of a two-handle train (such as 789), then of a one-handle train (such as 701).
std::vector<KeyList> keyLists();

// The game controllers' layouts, one line each, without the empty lines between them.
std::vector<std::string> padHelpLines();

} // namespace evo
