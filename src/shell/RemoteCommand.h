#pragma once

#include <string>
#include <string_view>

#include "shell/HeadlessScript.h"

namespace evo {

// The longest command argument the remote interface takes (a serial chunk is the longest).
constexpr std::size_t MaxRemoteArgBytes = 1024;

// Reads one command of the remote interface: a headless script command's name and the rest of
// its line. Only the driver's inputs are taken (char, vkey, wheel, serial, station, start,
// pad and close); time, state lines and files stay the script's. False with a one-line
// reason otherwise.
bool parseRemoteCommand(std::string_view command, std::string_view arg, const ToSjis& toSjis,
                        ScriptCommand& out, std::string& error);

} // namespace evo
