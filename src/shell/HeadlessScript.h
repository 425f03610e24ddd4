#pragma once

#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controls/Keyboard.h"

namespace evo {

// The headless runner's command line:
// --headless --data DIR --train PREFIX [--script FILE] [--trace FILE] [--state FILE]
struct HeadlessOptions {
    std::string dataDir = ".";
    std::string train;
    std::string script; // empty: commands from standard input
    std::string trace;
    std::string state; // empty: state lines to standard output
};

// False with a one-line reason when the train is not given, or is neither "789" nor "701" nor
// a train of the data folder (a PREFIX_train.txt with its PREFIX_line.txt).
bool checkHeadlessOptions(const HeadlessOptions& options, std::string& error);

// One script line.
struct ScriptCommand {
    enum class Kind {
        Start,
        Char,
        VKey,
        Wheel,
        Serial,
        Station,
        Run,
        State,
        Close,
        Screenshot,
        Pad
    };
    // Pad: what the simulated game controller does.
    enum class PadOp { Add, Axis, Button, Hat, Remove };
    Kind kind = Kind::Start;
    int line = 0;
    char key = 0;         // Char
    int code = 0;         // VKey: virtual-key code; Station: index
    ShiftState shift;     // VKey
    bool up = false;      // Wheel
    long long millis = 0; // Run
    std::string text;     // Serial: the bytes; Screenshot: the file; Pad add: the name
    PadOp pad = PadOp::Add;
    int value = 0;  // Pad: the axis value, the button (1 down, 0 up) or the hat mask
    int vendor = 0; // Pad add: the USB ids
    int product = 0;
};

// Converts typed text (UTF-8) to the bytes the controller sends (Shift-JIS).
using ToSjis = std::function<std::string(std::string_view)>;

// The largest script read: a longer one (or an endless stream) is refused before anything runs.
constexpr std::size_t MaxScriptBytes = 4 * 1024 * 1024;
// The longest single `run`: 1 000 000 s (about 11.6 days of simulated time).
constexpr long long MaxRunMillis = 1'000'000'000LL;

// Reads a whole script from an open stream (a file or standard input), at most
// MaxScriptBytes. False with a one-line reason on a read error (a folder, an unreadable file)
// or a script that is too long.
bool readScriptStream(std::FILE* in, std::string& out, std::string& error);

// One command of the headless script as --help, the man page and the README list it: its
// form, what it does (an English source text of the core, context "Core"), and an example
// line that the parser takes (a test checks each one).
struct ScriptCommandHelp {
    const char* form;
    const char* help;
    const char* example;
};
std::span<const ScriptCommandHelp> scriptCommandHelp();

// Parses a whole script. Lines end in LF, CR LF or CR alone; a leading UTF-8 byte-order mark
// is skipped. On the first bad line: false and "line N: reason".
bool parseScript(std::string_view script, const ToSjis& toSjis, std::vector<ScriptCommand>& out,
                 std::string& error);

// "12s", "1.5s", "250ms", "90t" (ticks of 33 ms) as milliseconds; false when malformed or
// longer than MaxRunMillis.
bool parseDuration(std::string_view text, long long& millis);

// Decodes the C-style escapes of a serial line (\r \n \t \\ \xHH); other text through toSjis.
bool decodeSerialText(std::string_view text, const ToSjis& toSjis, std::string& bytes,
                      std::string& error);

} // namespace evo
