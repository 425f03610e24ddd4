#pragma once

#include <string>
#include <vector>

namespace evo {

struct ProgramState;

// Modifier keys and mouse buttons held with a virtual key.
struct ShiftState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool mouseButton = false; // any mouse button held
};

// Windows virtual-key codes used by the driving window.
enum VirtualKey : int {
    VK_RETURN = 13,
    VK_F1 = 112,
    VK_F2 = 113,
    VK_F3 = 114,
    VK_F4 = 115,
    VK_F5 = 116,
    VK_F6 = 117,
    VK_F7 = 118,
    VK_F8 = 119,
    VK_F9 = 120,
    VK_F10 = 121,
    VK_F11 = 122,
    VK_F12 = 123,
    VK_SCROLL = 145,
};

// The driver's key and wheel handlers of the driving window. They run on the window's thread
// and do not lock: the caller (the Qt front-end, the headless runner) holds ps.lock around
// each call.

// A typed character key (what the keyboard layout types). Characters are compared exactly.
void AsciiDown(ProgramState& ps, char key);
// Any other key, as a Windows virtual-key code with the modifier state.
void keydowns(ProgramState& ps, int vk, ShiftState shift);
// Mouse wheel towards the user (one notch towards power) / away from the user (towards brake,
// down to the emergency notch).
void WheelD(ProgramState& ps);
void WheelU(ProgramState& ps);

// One line of the key help: the keys (names separated by spaces) and what they do, English
// source texts of the core (context "Core") that the program shows translated.
struct KeyHelpLine {
    std::string keys;
    std::string action;
};

// The keys that act for a train of the given [Handle] mode, read from the same tables the
// handlers use: character keys, the wheel, the EB device reset, then the other keys. Keys with
// the same action share one line.
std::vector<KeyHelpLine> keyHelp(int handle);

// A virtual key by the name scripts and mapping files give it: "Enter", "ScrollLock", "F1" to
// "F12", or a decimal code 0 to 255. False for anything else.
bool virtualKeyFromName(const std::string& name, int& code);

// What the emergency key does (the train's own emergency notch, power off, [Sound_EB] unless
// already in EB) and the notch indicator's refresh, before Start too: for a hand that leaves
// the handle, such as a controller unplugged.
void emergencyBrake(ProgramState& ps);

// The EB device's idle count restarts, its bell stops and [Lamp_EB] goes out: done by every
// character key, wheel turn and serial controller message.
void ebDeviceReset(ProgramState& ps);

} // namespace evo
