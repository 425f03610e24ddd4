#pragma once

#include <string>
#include <vector>

#include "controls/PadState.h"

namespace evo {

struct ProgramState;

// The one-handle train controller reports each notch as a HID byte on the left stick's Y axis.
struct OneHandleNotch {
    const char* name;
    int byte; // the HID value
    int line; // the master-controller table line it gives
};
// EB, B8 ... B1, N, P1 ... P5 in rising byte order.
extern const OneHandleNotch OneHandleNotches[15];
constexpr int OneHandleAxis = 1;

// A HID byte 0..255 on SDL's axis scale: SDL spreads the device's range 0..255 linearly over
// -32768..32767, which is 257 per step.
constexpr int sdlAxisValue(int byte) {
    return byte * 257 - 32768;
}

// The ranges of the one-handle axis: each notch takes the values nearest to it, the boundaries
// lying midway between neighbouring notch values on SDL's scale (a value exactly midway goes
// to the notch towards the brake).
std::vector<PadAxisRange> oneHandleRanges();

// The mappings built into the program: the two one-handle controllers, then "gamepad".
std::vector<PadMapping> builtinPadMappings();

// The mapping for a controller: its vendor and product id, else its GUID, else its name, else
// "gamepad" when the database knows it; -1 when none fits.
int findPadMapping(const std::vector<PadMapping>& mappings, const PadInfo& info);

// A wheel step held down repeats after PadRepeatDelay, then every PadRepeatInterval.
constexpr long long PadRepeatDelay = 400;
constexpr long long PadRepeatInterval = 200;

// The message shown when the controller in use is unplugged.
extern const char* const PadUnpluggedText;

// The handlers of controller events; each runs on the window thread with ps.lock held, and
// `nowMs` is the caller's clock. An input of the controller in use performs its mapped
// action; other controllers are only followed. Returns a text to show in a message box once
// the lock is released ("" when none).
std::string padEvent(ProgramState& ps, const PadEvent& event, long long nowMs);
// Repeats the held wheel steps that are due.
void padRepeat(ProgramState& ps, long long nowMs);
// When the next repeat is due; -1 when nothing is held.
long long padNextRepeat(const PadState& pads);
// The user's choice of controller: it comes into use and its handle takes the position the
// controller reports. A controller without a mapping is not taken.
void padSelect(ProgramState& ps, int id);
// The name of the controller in use ("" none).
std::string padInUseName(const PadState& pads);
// Forgets the controllers present (their source is gone); mappings and the choice stay.
void padForgetDevices(PadState& pads);

} // namespace evo
