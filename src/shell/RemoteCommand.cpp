/*
 * Checks one remote command against a list of permitted names, then rebuilds it as a one-line
 * script and hands it to the script parser, so both inputs share one syntax. The name, the length
 * and the line ends are checked before parsing, and the output command is written only on success.
 */
#include "shell/RemoteCommand.h"

#include <algorithm>
#include <array>
#include <vector>

namespace evo {

namespace {

constexpr std::array<std::string_view, 8> Allowed{"char",    "vkey",  "wheel", "serial",
                                                  "station", "start", "pad",   "close"};

} // namespace

bool parseRemoteCommand(std::string_view command, std::string_view arg, const ToSjis& toSjis,
                        ScriptCommand& out, std::string& error) {
    if (std::find(Allowed.begin(), Allowed.end(), command) == Allowed.end()) {
        error = "unknown command '" + std::string(command.substr(0, 40)) +
                "' (char, vkey, wheel, serial, station, start, pad or close)";
        return false;
    }
    if (arg.size() > MaxRemoteArgBytes) {
        error = "the argument is longer than " + std::to_string(MaxRemoteArgBytes) + " bytes";
        return false;
    }
    // One command is one line: a line end would start another command.
    if (arg.find_first_of("\r\n") != std::string_view::npos) {
        error = "the argument holds a line end (write \\r or \\n in a serial text)";
        return false;
    }
    // An empty argument adds no trailing space, so the parser sees the bare name.
    std::string line(command);
    if (!arg.empty()) {
        line += ' ';
        line += arg;
    }
    std::vector<ScriptCommand> parsed;
    std::string why;
    if (!parseScript(line, toSjis, parsed, why)) {
        // "line 1: reason" names a script line the client never wrote.
        error = why.rfind("line 1: ", 0) == 0 ? why.substr(8) : why;
        return false;
    }
    // The parser can succeed without yielding exactly one command. This test also guarantees that
    // front() below has an element.
    if (parsed.size() != 1) {
        error = "'" + std::string(command) + "' needs its argument";
        return false;
    }
    out = std::move(parsed.front());
    // A remote command has no place in a script, so the parser's line number is cleared.
    out.line = 0;
    return true;
}

} // namespace evo
