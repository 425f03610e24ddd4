#pragma once

#include <string>

namespace evo {

// How the window program was asked to start.
struct GuiOptions {
    std::string scenarioDir; // "" : the last folder used, the installed demo, the working folder
    bool verbose = false;    // show the libraries' own messages (also EVO_VERBOSE=1)
    bool remote = false;     // start the remote cab at once (--remote)
    int remotePort = -1;     // its port; -1: the saved one
    bool studio = false;     // open the route studio instead of the title window
    std::string studioPath;  // the studio's scenario folder or video ("" : none)
    std::string studioTrain; // the train whose route the studio opens ("" : ask when several)
};

// Runs the window program: the title window, the driving windows, the event loop. Without a
// display it prints one line and returns 1.
int runGui(const char* argv0, const GuiOptions& options);

} // namespace evo
