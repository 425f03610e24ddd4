#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace evo {

// A game controller as the device source names it.
struct PadInfo {
    int id = 0; // stays the same while the controller is attached
    std::string name;
    std::uint16_t vendor = 0; // USB vendor and product id (0 when unknown)
    std::uint16_t product = 0;
    std::string guid; // SDL's joystick GUID as 32 hex digits ("" when unknown)
    // The controller database knows it: its inputs also come in the standard gamepad layout.
    bool gamepad = false;
};

// Axis values run -32768..32767 (triggers 0..32767), buttons are 1 down / 0 up, a hat is a
// mask of HatUp, HatRight, HatDown, HatLeft (0 centred).
enum PadHat : int { HatUp = 1, HatRight = 2, HatDown = 4, HatLeft = 8 };

// One change reported by a device source. Inputs come as raw joystick numbers and, for a
// controller the database knows, once more in the standard gamepad layout (`gamepad` true):
// buttons 0 A, 1 B, 2 X, 3 Y, 4 Back, 5 Guide, 6 Start, 7 left stick, 8 right stick,
// 9 left shoulder, 10 right shoulder, 11 D-pad up, 12 down, 13 left, 14 right; axes 0/1 the
// left stick X/Y, 2/3 the right stick, 4 the left trigger, 5 the right trigger.
struct PadEvent {
    enum class Kind : std::uint8_t { Added, Removed, Axis, Button, Hat };
    Kind kind = Kind::Axis;
    int device = 0;
    bool gamepad = false;
    int index = 0;
    int value = 0;
    PadInfo info; // Added
};

// Where controller events come from: SDL in the window program, the script's `pad` commands
// in the headless runner. After Added, a source reports the controller's current state as
// ordinary input events, so a handle that is not in its rest position is seen at once.
class PadSource {
public:
    virtual ~PadSource() = default;
    // Appends the events since the last call, in the order they happened. Window thread.
    virtual void poll(std::vector<PadEvent>& out) = 0;
};

} // namespace evo
