#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/Keyboard.h"

namespace evo {

// The headless runner's command line:
// --headless --data DIR --train 789|701 [--script FILE] [--trace FILE] [--state FILE]
struct HeadlessOptions {
    std::string dataDir = ".";
    std::string train;
    std::string script; // empty: commands from standard input
    std::string trace;
    std::string state; // empty: state lines to standard output
};

// False with a one-line reason when the arguments are not of that form.
bool parseHeadlessArgs(int argc, char** argv, HeadlessOptions& out, std::string& error);

// One script line.
struct ScriptCommand {
    enum class Kind { Start, Char, VKey, Wheel, Serial, Station, Run, State, Close, Screenshot };
    Kind kind = Kind::Start;
    int line = 0;
    char key = 0;         // Char
    int code = 0;         // VKey: virtual-key code; Station: index
    ShiftState shift;     // VKey
    bool up = false;      // Wheel
    long long millis = 0; // Run
    std::string text;     // Serial: the bytes; Screenshot: the file
};

// Converts typed text (UTF-8) to the bytes the controller sends (Shift-JIS).
using ToSjis = std::function<std::string(std::string_view)>;

// Parses a whole script. On the first bad line: false and "line N: reason".
bool parseScript(std::string_view script, const ToSjis& toSjis, std::vector<ScriptCommand>& out,
                 std::string& error);

// "12s", "1.5s", "250ms", "90t" (ticks of 33 ms) as milliseconds; false when malformed.
bool parseDuration(std::string_view text, long long& millis);

// Decodes the C-style escapes of a serial line (\r \n \t \\ \xHH); other text through toSjis.
bool decodeSerialText(std::string_view text, const ToSjis& toSjis, std::string& bytes,
                      std::string& error);

} // namespace evo
