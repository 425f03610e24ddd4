#pragma once

#include <string>
#include <string_view>

#include "controls/Keyboard.h"

namespace evo {

struct ProgramState;

// One input of the driver as it reaches the train state: a key, a wheel turn, a serial chunk,
// a menu command, the Start command, the closing, or a side window closed by the user. Every
// front-end turns its own events into these, so a drive can be written down and run again.
struct DriveInput {
    enum class Kind {
        Start,      // the "Start" menu command
        Char,       // AsciiDown(key)
        VKey,       // keydowns(code, shift)
        WheelUp,    // WheelU
        WheelDown,  // WheelD
        Serial,     // RxChar(bytes)
        MasconLine, // masconLine(code): a game controller's notch or key of the controller map
        Menu,       // a menu command by its component name ("Sta3", "menu_d1")
        HideHelp,   // the help window closed by its close box
        HideValues, // the value display closed by its close box
        Shown,      // the video display presented frame `code`
        SerialLost, // the serial controller went away: the emergency brake, as for a game
                    // controller
        PadLost,    // the game controller holding the handle went away: the emergency brake
        Close,      // the driving window's closing
        Pause,      // the drive was paused: no steps until it goes on
        Resume,     // the drive went on after a pause of `code` milliseconds of real time
    };
    Kind kind = Kind::Start;
    char key = 0;
    int code = 0;
    ShiftState shift;
    std::string text; // Serial: the bytes; Menu: the command name
};

// The longest serial chunk a record holds. A front-end hands on no more of a chunk than this
// (the controller's code is at its start), so that every recorded chunk can be replayed.
constexpr std::size_t MaxSerialChunkBytes = 4096;

// The input as one record word list ("char 122", "vkey 112 shift", "serial 0d0a", ...).
std::string formatDriveInput(const DriveInput& input);
// Reads what formatDriveInput wrote; false with a reason otherwise.
bool parseDriveInput(std::string_view text, DriveInput& out, std::string& error);

// Applies an input that only changes the train state (every kind but Start, Shown, Close,
// Pause and Resume, which need the window's lifecycle, the display or the real clock). The
// caller holds ps.lock.
void applyDriveInput(ProgramState& ps, const DriveInput& input);

} // namespace evo
