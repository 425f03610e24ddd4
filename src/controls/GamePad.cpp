/*
 * Turns game controller events into driver actions and carries them out through the handlers that
 * the keyboard, the wheel and the serial controller use. padEvent maintains the list of devices
 * and hands axis, button and hat events to input, which records the state of any listed device but
 * acts only for the one in use. Wheel steps also enter a held list, which padRepeat works through
 * and padNextRepeat reads for the earliest due time. All of this state lives in ps.pads, and the
 * times given to padEvent and padRepeat must come from the same clock.
 */
#include "controls/GamePad.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/ProgramState.h"
#include "controls/Keyboard.h"
#include "controls/Serial.h"
#include "record/DriveInput.h"
#include "record/DriveRecorder.h"

namespace evo {

const OneHandleNotch OneHandleNotches[15] = {
    {"EB", 0x00, 16}, {"B8", 0x05, 15}, {"B7", 0x13, 14}, {"B6", 0x20, 13}, {"B5", 0x2E, 12},
    {"B4", 0x3C, 11}, {"B3", 0x49, 10}, {"B2", 0x57, 9},  {"B1", 0x65, 8},  {"N", 0x80, 7},
    {"P1", 0x9F, 1},  {"P2", 0xB7, 2},  {"P3", 0xCE, 3},  {"P4", 0xE6, 4},  {"P5", 0xFF, 5},
};

const char* const PadUnpluggedText = "コントローラが外れました";

namespace {

constexpr int AxisMin = -32768;
constexpr int AxisMax = 32767;
constexpr int HalfAxis = 16384;    // a stick pushed at least half way
constexpr int TriggerPull = 24576; // a trigger pulled three quarters of the way
// Input numbers beyond this are not followed (the state vectors stay small).
constexpr int MaxInputs = 256;
// A value no axis reports: the axis has not been seen yet.
constexpr int Unknown = AxisMin - 1;

enum InputKind { AxisInput = 0, ButtonInput = 1, HatInput = 2 };

PadAction line(int n) {
    return {.kind = PadAction::Kind::Line, .value = n};
}
// Goes through unsigned char so that a character above 127 is not stored as a negative value;
// perform casts it back to char.
PadAction key(char c) {
    return {.kind = PadAction::Kind::Char, .value = static_cast<unsigned char>(c)};
}
PadAction of(PadAction::Kind k) {
    return {.kind = k};
}

// Standard gamepad layout numbers (see PadEvent).
enum GamepadButton {
    PadA = 0,
    PadB = 1,
    PadX = 2,
    PadY = 3,
    PadBack = 4,
    PadStart = 6,
    PadLeftShoulder = 9,
    PadRightShoulder = 10,
    PadDpadUp = 11,
    PadDpadDown = 12,
};
enum GamepadAxis { PadLeftY = 1, PadLeftTrigger = 4, PadRightTrigger = 5 };

// Raw buttons of the one-handle controller (a console pad's HID order).
enum OneHandleButton { OhY = 0, OhB = 1, OhA = 2, OhX = 3, OhMinus = 8, OhPlus = 9 };

PadMapping oneHandle(const char* match, const char* name) {
    PadMapping m;
    m.match = match;
    m.name = name;
    m.axes = oneHandleRanges();
    m.buttons = {
        {OhB, line(20)},                                // ATS confirmation
        {OhA, line(21)},                                // horn
        {OhY, key('r')},                                // reset after an emergency stop
        {OhX, key('d')},                                // doors
        {OhPlus, of(PadAction::Kind::ReverserForward)}, // reverser towards forward
        {OhMinus, of(PadAction::Kind::ReverserBack)},   // reverser towards reverse
    };
    m.hats = {{0, HatUp, line(22)}}; // signal calling
    return m;
}

// With gamepadLayout set, input accepts only events numbered in the standard layout, which the
// button and axis numbers here belong to.
PadMapping genericGamepad() {
    PadMapping m;
    m.match = "gamepad";
    m.name = "Gamepad";
    m.gamepadLayout = true;
    // Stick values from -16383 to 16383 lie in neither range, so small movements around the centre
    // do nothing.
    m.axes = {
        {PadLeftY, AxisMin, -HalfAxis, of(PadAction::Kind::WheelUp)},
        {PadLeftY, HalfAxis, AxisMax, of(PadAction::Kind::WheelDown)},
        {PadLeftTrigger, TriggerPull, AxisMax, line(16)}, // emergency
        {PadRightTrigger, TriggerPull, AxisMax, line(7)}, // neutral
    };
    m.buttons = {
        {PadDpadUp, of(PadAction::Kind::WheelUp)},
        {PadDpadDown, of(PadAction::Kind::WheelDown)},
        {PadA, line(20)},
        {PadB, line(21)},
        {PadX, key('r')},
        {PadY, key('d')},
        {PadStart, of(PadAction::Kind::ReverserForward)},
        {PadBack, of(PadAction::Kind::ReverserBack)},
        {PadLeftShoulder, line(22)},
        {PadRightShoulder, key('6')},
    };
    return m;
}

// Four upper-case hex digits on each side of the colon. Mapping keys such as "0F0D:00C1" are
// compared as text, so they must be written the same way.
std::string vendorProduct(const PadInfo& info) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X:%04X", info.vendor, info.product);
    return buf;
}

// What identifies a controller across unplugging.
std::string identity(const PadInfo& info) {
    return vendorProduct(info) + " " + info.guid + " " + info.name;
}

// The pointer leads into the devices vector and is valid only until a device is added or removed.
PadDevice* device(PadState& pads, int id) {
    for (PadDevice& d : pads.devices) {
        if (d.info.id == id) {
            return &d;
        }
    }
    return nullptr;
}

// Null for a device without a mapping (-1) and for an index beyond the current list, so the result
// must be tested before use.
const PadMapping* mappingOf(const PadState& pads, const PadDevice& d) {
    if (d.mapping < 0 || d.mapping >= static_cast<int>(pads.mappings.size())) {
        return nullptr;
    }
    return &pads.mappings[static_cast<std::size_t>(d.mapping)];
}

bool movesHandle(const PadAction& a) {
    using K = PadAction::Kind;
    return (a.kind == K::Line && a.value >= 1 && a.value <= 16) || a.kind == K::WheelUp ||
           a.kind == K::WheelDown;
}

// One such binding on an axis, button or hat is enough. removed asks this to decide whether losing
// the controller applies the emergency brake.
bool holdsHandle(const PadMapping& m) {
    return std::any_of(m.axes.begin(), m.axes.end(),
                       [](const PadAxisRange& r) { return movesHandle(r.action); }) ||
           std::any_of(m.buttons.begin(), m.buttons.end(),
                       [](const PadButtonBinding& b) { return movesHandle(b.action); }) ||
           std::any_of(m.hats.begin(), m.hats.end(),
                       [](const PadHatBinding& h) { return movesHandle(h.action); });
}

bool repeats(const PadAction& a) {
    return a.kind == PadAction::Kind::WheelUp || a.kind == PadAction::Kind::WheelDown;
}

// Performs an action once, through the handlers of the keyboard, the wheel and the serial
// controller's table lines.
void perform(ProgramState& ps, PadAction a) {
    using K = PadAction::Kind;
    if (a.kind == K::ReverserForward) {
        a = line(ps.train.Reverser < 0 ? 18 : 17);
    } else if (a.kind == K::ReverserBack) {
        a = line(ps.train.Reverser > 0 ? 18 : 19);
    }
    // Called before the action takes effect and after the reverser step is resolved, so the
    // callback receives the actual line and not the relative step.
    if (a.kind != K::None && ps.pads.performed) {
        ps.pads.performed(ps, a);
    }
    switch (a.kind) {
    case K::Line:
        masconLine(ps, a.value);
        break;
    case K::Char:
        AsciiDown(ps, static_cast<char>(a.value));
        break;
    case K::VKey:
        keydowns(ps, a.value, ShiftState{a.shift, a.ctrl, a.alt, false});
        break;
    case K::WheelUp:
        WheelU(ps);
        break;
    case K::WheelDown:
        WheelD(ps);
        break;
    default:
        break;
    }
}

// The action happens at once. Only wheel steps are then queued, with the first repeat due after
// PadRepeatDelay; a line or a key acts once, however long the input is held.
void press(ProgramState& ps, const PadHeld& input, long long nowMs) {
    perform(ps, input.action);
    if (repeats(input.action)) {
        PadHeld h = input;
        h.due = nowMs + PadRepeatDelay;
        ps.pads.held.push_back(h);
    }
}

// A hat can hold two directions at once, so its entries are dropped only for the direction let go.
// For axes and buttons the direction is not compared.
void release(PadState& pads, int id, int kind, int index, int direction) {
    std::erase_if(pads.held, [&](const PadHeld& h) {
        return h.device == id && h.kind == kind && h.index == index &&
               (kind != HatInput || h.direction == direction);
    });
}

// Unknown counts as outside, whatever limits a mapping sets. The first report of an axis therefore
// enters the range it stands in and triggers that range's action.
bool inRange(int value, const PadAxisRange& r) {
    return value != Unknown && value >= r.low && value <= r.high;
}

// Sets input `index` of a state vector and returns its previous value.
int store(std::vector<int>& v, int index, int value, int unset) {
    // Growing fills the skipped entries with `unset`, so inputs that have not reported yet read as
    // unknown or released. The index must not be negative; input checks it before calling.
    if (static_cast<int>(v.size()) <= index) {
        v.resize(static_cast<std::size_t>(index) + 1, unset);
    }
    return std::exchange(v[static_cast<std::size_t>(index)], value);
}

int stored(const std::vector<int>& v, int index, int unset) {
    return index < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(index)] : unset;
}

// The handle of a controller coming into use takes the position it reports: the table lines
// of the axis ranges its axes stand in. Buttons and wheel steps wait for the next press.
void takePosition(ProgramState& ps, const PadDevice& d) {
    const PadMapping* m = mappingOf(ps.pads, d);
    if (!m) {
        return;
    }
    // Uses perform and not press, so nothing is queued for repeating. An axis that has not
    // reported yet is in no range and leaves the handle alone.
    for (const PadAxisRange& r : m->axes) {
        if (r.action.kind == PadAction::Kind::Line && inRange(stored(d.axes, r.axis, Unknown), r)) {
            perform(ps, r.action);
        }
    }
}

void input(ProgramState& ps, PadDevice& d, const PadEvent& e, long long nowMs) {
    const PadMapping* m = mappingOf(ps.pads, d);
    // Without a mapping, the device's own gamepad flag decides which numbering is followed. Events
    // in the other numbering are dropped, since the same index would mean a different input in the
    // state vectors.
    const bool layout = m ? m->gamepadLayout : d.info.gamepad;
    if (e.gamepad != layout || e.index < 0 || e.index >= MaxInputs) {
        return;
    }
    // True only when there is a mapping, so the branches below may use m once they have passed
    // this test.
    const bool active = m && ps.pads.inUse == d.info.id;
    const int id = d.info.id;
    switch (e.kind) {
    case PadEvent::Kind::Axis: {
        const int value = std::clamp(e.value, AxisMin, AxisMax);
        // Stored before the test for use, so that a controller standing by has a current position
        // for padSelect to take over.
        const int old = store(d.axes, e.index, value, Unknown);
        if (!active) {
            return;
        }
        for (const PadAxisRange& r : m->axes) {
            if (r.axis != e.index || inRange(old, r) == inRange(value, r)) {
                continue;
            }
            if (inRange(value, r)) {
                press(ps, {.device = id, .kind = AxisInput, .index = r.axis, .action = r.action},
                      nowMs);
            } else {
                release(ps.pads, id, AxisInput, r.axis, 0);
            }
        }
        break;
    }
    case PadEvent::Kind::Button: {
        const int value = e.value != 0 ? 1 : 0;
        const int old = store(d.buttons, e.index, value, 0);
        // A repeated report of the same state must not trigger the action again.
        if (!active || old == value) {
            return;
        }
        if (value == 0) {
            release(ps.pads, id, ButtonInput, e.index, 0);
            return;
        }
        for (const PadButtonBinding& b : m->buttons) {
            if (b.button == e.index) {
                press(ps, {.device = id, .kind = ButtonInput, .index = e.index, .action = b.action},
                      nowMs);
            }
        }
        break;
    }
    case PadEvent::Kind::Hat: {
        const int value = e.value & (HatUp | HatRight | HatDown | HatLeft);
        const int old = store(d.hats, e.index, value, 0);
        if (!active) {
            return;
        }
        // Each direction is a bit of its own: going from up to up and right releases nothing and
        // presses only right. Releases come before the presses below.
        for (int bit : {HatUp, HatRight, HatDown, HatLeft}) {
            if ((old & bit) && !(value & bit)) {
                release(ps.pads, id, HatInput, e.index, bit);
            }
        }
        for (const PadHatBinding& h : m->hats) {
            if (h.hat == e.index && (value & h.direction) && !(old & h.direction)) {
                press(ps,
                      {.device = id,
                       .kind = HatInput,
                       .index = e.index,
                       .direction = h.direction,
                       .action = h.action},
                      nowMs);
            }
        }
        break;
    }
    default:
        break;
    }
}

// The id is good only while the device is connected, so the identity text is remembered as well,
// to recognise the controller when it comes back.
void takeIntoUse(PadState& pads, const PadDevice& d) {
    pads.inUse = d.info.id;
    pads.preferred = identity(d.info);
}

// Takes a device off the list and returns the text for the user, which is empty unless the
// controller in use could move the handle.
std::string removed(ProgramState& ps, int id) {
    PadState& pads = ps.pads;
    auto it = std::find_if(pads.devices.begin(), pads.devices.end(),
                           [&](const PadDevice& d) { return d.info.id == id; });
    // An ordinary case: padEvent also calls this for each added device, whose id is normally not
    // in the list.
    if (it == pads.devices.end()) {
        return {};
    }
    std::erase_if(pads.held, [&](const PadHeld& h) { return h.device == id; });
    std::string message;
    if (pads.inUse == id) {
        const PadMapping* m = mappingOf(pads, *it);
        // A hand leaving the handle: the train's own emergency notch with its sound, as the
        // emergency key and the controller's emergency line give it.
        if (m && holdsHandle(*m)) {
            // emergencyBrake is called directly and not through perform, so the callback has to be
            // told here. Neither call may change the devices vector, because `it` is used again
            // afterwards.
            if (ps.pads.performed) {
                ps.pads.performed(ps, PadAction{PadAction::Kind::Unplugged});
            }
            emergencyBrake(ps);
            message = std::string(PadUnpluggedText) + "\n" + it->info.name;
        }
        pads.inUse = -1;
    }
    const std::string keep = pads.preferred;
    pads.devices.erase(it);
    // Another controller takes over without moving the handle: the brake stays applied
    // until it is moved. The one unplugged is still the one wanted back.
    if (pads.inUse < 0) {
        // Takes the first remaining device with a mapping. inUse is set directly because
        // takeIntoUse would also replace the preferred controller.
        for (const PadDevice& d : pads.devices) {
            if (d.mapping >= 0) {
                pads.inUse = d.info.id;
                break;
            }
        }
    }
    pads.preferred = keep;
    return message;
}

} // namespace

// The ranges cover the whole axis without gaps or overlaps: the first starts at AxisMin, each
// later one starts right after its predecessor, and the last ends at AxisMax. Each position thus
// belongs to exactly one notch.
std::vector<PadAxisRange> oneHandleRanges() {
    std::vector<PadAxisRange> out;
    constexpr int n = static_cast<int>(std::size(OneHandleNotches));
    int low = AxisMin;
    for (int i = 0; i < n; ++i) {
        int high = AxisMax;
        if (i + 1 < n) {
            const int a = sdlAxisValue(OneHandleNotches[i].byte);
            const int b = sdlAxisValue(OneHandleNotches[i + 1].byte);
            // Neighbours at 100 and 201 would give 100 + 101 / 2 = 150 as the upper end, and the
            // next range would start at 151.
            high = a + (b - a) / 2; // the midpoint, rounded towards a
        }
        out.push_back({OneHandleAxis, low, high, line(OneHandleNotches[i].line)});
        low = high + 1;
    }
    return out;
}

std::vector<PadMapping> builtinPadMappings() {
    return {oneHandle("0F0D:00C1", "One-handle train controller"),
            oneHandle("33DD:0002", "One-handle train controller (later edition)"),
            genericGamepad()};
}

// The outer loop goes from the most specific key to the most general, so a vendor and product
// match wins over "gamepad" wherever the two stand in the list. Among mappings with the same key
// the earlier one wins.
int findPadMapping(const std::vector<PadMapping>& mappings, const PadInfo& info) {
    const std::string keys[] = {vendorProduct(info), info.guid.empty() ? "" : "guid:" + info.guid,
                                "name:" + info.name, info.gamepad ? "gamepad" : ""};
    for (const std::string& k : keys) {
        // A missing guid or gamepad flag leaves its key empty; skipping it keeps a mapping with an
        // empty match from being chosen.
        if (k.empty()) {
            continue;
        }
        for (std::size_t i = 0; i < mappings.size(); ++i) {
            if (mappings[i].match == k) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

std::string padEvent(ProgramState& ps, const PadEvent& e, long long nowMs) {
    PadState& pads = ps.pads;
    switch (e.kind) {
    case PadEvent::Kind::Added: {
        removed(ps, e.device); // an id reused without its removal
        PadDevice d;
        d.info = e.info;
        d.info.id = e.device;
        d.mapping = findPadMapping(pads.mappings, d.info);
        pads.devices.push_back(d);
        // The first controller with a mapping comes into use; the one last used is taken
        // back when it returns. Its position follows as input events.
        if (d.mapping >= 0 && (pads.inUse < 0 || identity(d.info) == pads.preferred)) {
            // Once another controller is in use, input no longer acts on releases from the former
            // one, so its held wheel steps would repeat without end.
            pads.held.clear();
            takeIntoUse(pads, d);
        }
        return {};
    }
    case PadEvent::Kind::Removed:
        return removed(ps, e.device);
    default:
        if (PadDevice* d = device(pads, e.device)) {
            input(ps, *d, e, nowMs);
        }
        return {};
    }
}

void padRepeat(ProgramState& ps, long long nowMs) {
    // perform() may not add or remove held inputs, so the loop can run over the list itself.
    for (PadHeld& h : ps.pads.held) {
        // With an interval of 50, a step due at 1000 and handled at 1010 is next due at 1050,
        // which keeps the pace. Handled at 1200, it is performed once and next due at 1250.
        if (h.due <= nowMs) {
            perform(ps, h.action);
            h.due += PadRepeatInterval;
            if (h.due <= nowMs) {
                h.due = nowMs + PadRepeatInterval; // far behind: no burst of steps
            }
        }
    }
}

// Gives -1 when nothing is held. Due times must not be negative, since a negative `next` stands
// for none found yet.
long long padNextRepeat(const PadState& pads) {
    long long next = -1;
    for (const PadHeld& h : pads.held) {
        if (next < 0 || h.due < next) {
            next = h.due;
        }
    }
    return next;
}

// Ignores an unknown device, one without a mapping and the one already in use. Unlike the takeover
// after an unplugging, this moves the handle at once to where the chosen controller's axes stand.
void padSelect(ProgramState& ps, int id) {
    PadDevice* d = device(ps.pads, id);
    if (!d || d->mapping < 0 || ps.pads.inUse == id) {
        return;
    }
    ps.pads.held.clear();
    takeIntoUse(ps.pads, *d);
    takePosition(ps, *d);
}

// Gives an empty text when no listed device is in use.
std::string padInUseName(const PadState& pads) {
    for (const PadDevice& d : pads.devices) {
        if (d.info.id == pads.inUse) {
            return d.info.name;
        }
    }
    return {};
}

// Applies no brake, unlike an unplugging. The mappings and the preferred identity stay, so devices
// added again are matched as before and the preferred one is taken back.
void padForgetDevices(PadState& pads) {
    pads.devices.clear();
    pads.held.clear();
    pads.inUse = -1;
}

} // namespace evo
