#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/PadSource.h"

namespace evo {

struct ProgramState;

// What one controller input does: a master-controller table line, a key, a wheel step (with
// repeat while held) or one step of the reverser through lines 17 to 19.
struct PadAction {
    enum class Kind : std::uint8_t {
        None,
        Line,      // value: 1..22
        Char,      // value: the character, through AsciiDown
        VKey,      // value: the virtual-key code, through keydowns
        WheelUp,   // WheelU, towards brake
        WheelDown, // WheelD, towards power
        ReverserForward,
        ReverserBack,
        Unplugged, // the controller holding the handle went away: the emergency brake
    };
    Kind kind = Kind::None;
    int value = 0;
    bool shift = false; // VKey modifiers
    bool ctrl = false;
    bool alt = false;

    bool operator==(const PadAction&) const = default;
};

// Axis `axis` anywhere in low..high gives `action` once when the axis enters the range.
struct PadAxisRange {
    int axis = 0;
    int low = 0;
    int high = 0;
    PadAction action;
    bool operator==(const PadAxisRange&) const = default;
};

struct PadButtonBinding {
    int button = 0;
    PadAction action;
    bool operator==(const PadButtonBinding&) const = default;
};

struct PadHatBinding {
    int hat = 0;
    int direction = HatUp; // one PadHat bit
    PadAction action;
    bool operator==(const PadHatBinding&) const = default;
};

// One controller's mapping. `match` names the controllers it is for: "VVVV:PPPP" (USB vendor
// and product id, upper-case hex), "guid:" and SDL's 32 hex digits, "name:" and the name
// exactly, or "gamepad" for any controller the database knows.
struct PadMapping {
    std::string match;
    std::string name;
    bool gamepadLayout = false; // inputs numbered in the standard gamepad layout, else raw
    std::vector<PadAxisRange> axes;
    std::vector<PadButtonBinding> buttons;
    std::vector<PadHatBinding> hats;
    std::string file; // where it was read ("" built in)
    int line = 0;
    bool operator==(const PadMapping& o) const {
        return match == o.match && name == o.name && gamepadLayout == o.gamepadLayout &&
               axes == o.axes && buttons == o.buttons && hats == o.hats;
    }
};

// A controller attached now, with the last state of its inputs in the layout of its mapping.
struct PadDevice {
    PadInfo info;
    int mapping = -1; // index into PadState::mappings, -1 when none fits
    std::vector<int> axes;
    std::vector<int> buttons;
    std::vector<int> hats;
};

// An input held down whose action repeats (the wheel steps).
struct PadHeld {
    int device = 0;
    int kind = 0; // 0 axis, 1 button, 2 hat
    int index = 0;
    int direction = 0; // hat bit
    PadAction action;
    long long due = 0; // milliseconds on the caller's clock
};

// The game controllers of a run: the mappings in the order they are tried, the controllers
// present, the one in use and the inputs it holds.
struct PadState {
    std::vector<PadMapping> mappings;
    std::vector<PadDevice> devices; // in the order they were attached
    int inUse = -1;                 // device id, -1 none
    std::string preferred;          // identity of the controller last taken into use
    std::vector<PadHeld> held;
    // Told of every action performed, as the plain input it became (a reverser step as its
    // table line), before it is applied; the window program's drive recorder listens here.
    std::function<void(ProgramState&, const PadAction&)> performed;
};

} // namespace evo
