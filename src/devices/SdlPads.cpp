/*
 * Reports joysticks and game controllers from SDL as a plain list of PadEvent. poll() lets SDL
 * gather its input, takes the pad events from the queue and hands them one by one to
 * Impl::event(), which opens and closes devices and passes on input of open ones. Devices are
 * known by SDL's instance id, and a device with a controller mapping is reported twice, once with
 * raw numbers and once in gamepad layout. The second class plugs a virtual joystick into SDL,
 * whose input reaches poll() the same way. Both classes set the hints before they start SDL, and
 * close their handles before they give it back.
 */
#include "devices/SdlPads.h"

#include <SDL2/SDL.h>

#include <map>

namespace evo {

namespace {

// SDL counts the starts of a subsystem, so several objects can hold it at once, provided that each
// successful start is matched by one quit with the same mask.
constexpr Uint32 Subsystems = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;

// Hints set before SDL starts: no signal handlers of its own (Qt and the program keep theirs),
// and the one-handle train controllers through the kernel's HID driver, whose axis scale
// (0..255 spread over SDL's -32768..32767) the notch ranges are derived from.
void setHints() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Input still arrives while no window of SDL's own has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_HIDAPI_IGNORE_DEVICES, "0x0f0d/0x00c1,0x33dd/0x0002");
}

std::string guidText(SDL_JoystickGUID guid) {
    // A GUID has 16 bytes, written as 32 hex digits, plus the closing zero.
    char text[33] = {};
    SDL_JoystickGetGUIDString(guid, text, sizeof text);
    return text;
}

} // namespace

struct SdlPads::Impl {
    // In a stored entry joystick is never null; controller is null for a device used as a plain
    // joystick.
    struct Open {
        SDL_Joystick* joystick = nullptr;
        SDL_GameController* controller = nullptr;
    };
    bool ok = false;
    std::string error;
    // Keyed by instance id, which stays with a device while it is connected; the device index
    // shifts as others come and go.
    std::map<SDL_JoystickID, Open> open;

    // The index is valid only for the moment, so it is turned into the instance id at once. A
    // device that cannot be opened is left out without an event.
    void added(int index, std::vector<PadEvent>& out) {
        SDL_Joystick* j = SDL_JoystickOpen(index);
        if (!j) {
            return;
        }
        const SDL_JoystickID id = SDL_JoystickInstanceID(j);
        // Opening a device a second time only raises SDL's use count, so this close gives back the
        // extra use and the first handle stays open.
        if (open.count(id)) {
            SDL_JoystickClose(j); // already reported
            return;
        }
        Open o{j, SDL_IsGameController(index) ? SDL_GameControllerOpen(index) : nullptr};
        open[id] = o;
        PadEvent e{.kind = PadEvent::Kind::Added, .device = id};
        const char* name = o.controller ? SDL_GameControllerName(o.controller) : nullptr;
        if (!name) {
            name = SDL_JoystickName(j);
        }
        e.info = PadInfo{.id = id,
                         .name = name ? name : "",
                         .vendor = SDL_JoystickGetVendor(j),
                         .product = SDL_JoystickGetProduct(j),
                         .guid = guidText(SDL_JoystickGetGUID(j)),
                         .gamepad = o.controller != nullptr};
        // Added goes out before any input, so a reader knows the device first. A plain joystick
        // with 2 axes, 10 buttons and 1 hat gives 1 + 13 = 14 events here.
        out.push_back(e);
        // Where the controller stands now: a handle not at rest is seen at once.
        auto input = [&](PadEvent::Kind kind, bool gamepad, int index, int value) {
            out.push_back(
                {.kind = kind, .device = id, .gamepad = gamepad, .index = index, .value = value});
        };
        for (int a = 0; a < SDL_JoystickNumAxes(j); ++a) {
            input(PadEvent::Kind::Axis, false, a, SDL_JoystickGetAxis(j, a));
        }
        for (int b = 0; b < SDL_JoystickNumButtons(j); ++b) {
            input(PadEvent::Kind::Button, false, b, SDL_JoystickGetButton(j, b));
        }
        for (int h = 0; h < SDL_JoystickNumHats(j); ++h) {
            input(PadEvent::Kind::Hat, false, h, SDL_JoystickGetHat(j, h));
        }
        if (o.controller) {
            for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
                input(PadEvent::Kind::Axis, true, a,
                      SDL_GameControllerGetAxis(o.controller,
                                                static_cast<SDL_GameControllerAxis>(a)));
            }
            // The end is included because DPAD_RIGHT is itself a button, unlike AXIS_MAX, which is
            // a count. Buttons numbered above it are reported only when they change, through
            // event().
            for (int b = 0; b <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT; ++b) {
                input(PadEvent::Kind::Button, true, b,
                      SDL_GameControllerGetButton(o.controller,
                                                  static_cast<SDL_GameControllerButton>(b)));
            }
        }
    }

    // An id not in the map was never reported as added, so its removal is not reported either.
    void removed(SDL_JoystickID id, std::vector<PadEvent>& out) {
        auto it = open.find(id);
        if (it == open.end()) {
            return;
        }
        if (it->second.controller) {
            SDL_GameControllerClose(it->second.controller);
        }
        SDL_JoystickClose(it->second.joystick);
        open.erase(it);
        out.push_back({.kind = PadEvent::Kind::Removed, .device = id});
    }

    void event(const SDL_Event& ev, std::vector<PadEvent>& out) {
        using K = PadEvent::Kind;
        // Input from a device that is not open is dropped, so no event carries an id without an
        // Added before it.
        auto input = [&](SDL_JoystickID id, K kind, bool gamepad, int index, int value) {
            if (open.count(id)) {
                out.push_back({.kind = kind,
                               .device = id,
                               .gamepad = gamepad,
                               .index = index,
                               .value = value});
            }
        };
        switch (ev.type) {
        case SDL_JOYDEVICEADDED:
            // For an added device SDL puts the device index in which; for a removed one, and for
            // input, it is the instance id.
            added(ev.jdevice.which, out);
            break;
        case SDL_JOYDEVICEREMOVED:
            removed(ev.jdevice.which, out);
            break;
        case SDL_JOYAXISMOTION:
            input(ev.jaxis.which, K::Axis, false, ev.jaxis.axis, ev.jaxis.value);
            break;
        case SDL_JOYHATMOTION:
            input(ev.jhat.which, K::Hat, false, ev.jhat.hat, ev.jhat.value);
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            input(ev.jbutton.which, K::Button, false, ev.jbutton.button,
                  ev.jbutton.state == SDL_PRESSED);
            break;
        case SDL_CONTROLLERAXISMOTION:
            input(ev.caxis.which, K::Axis, true, ev.caxis.axis, ev.caxis.value);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            input(ev.cbutton.which, K::Button, true, ev.cbutton.button,
                  ev.cbutton.state == SDL_PRESSED);
            break;
        default:
            break;
        }
    }
};

// A failed start does not throw: the object stays usable, with available() false, no devices and a
// poll() that does nothing.
SdlPads::SdlPads() : impl_(std::make_unique<Impl>()) {
    setHints();
    impl_->ok = SDL_InitSubSystem(Subsystems) == 0;
    if (!impl_->ok) {
        // Copied at once, as SDL's text may be replaced by a later error.
        impl_->error = SDL_GetError();
    }
}

SdlPads::~SdlPads() {
    if (!impl_->ok) {
        return;
    }
    for (auto& [id, o] : impl_->open) {
        if (o.controller) {
            SDL_GameControllerClose(o.controller);
        }
        SDL_JoystickClose(o.joystick);
    }
    SDL_QuitSubSystem(Subsystems);
}

bool SdlPads::available() const {
    return impl_->ok;
}

const std::string& SdlPads::error() const {
    return impl_->error;
}

int SdlPads::count() const {
    return static_cast<int>(impl_->open.size());
}

// Events are appended; what out already holds is left alone.
void SdlPads::poll(std::vector<PadEvent>& out) {
    if (!impl_->ok) {
        return;
    }
    // SDL_PeepEvents() does not gather input itself, so without this call nothing new would be
    // seen.
    SDL_PumpEvents();
    SDL_Event events[64];
    for (;;) {
        const int n =
            SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
        for (int i = 0; i < n; ++i) {
            impl_->event(events[i], out);
        }
        // A full batch may have more behind it. With 150 events the reads give 64, 64 and 22; with
        // exactly 64 a second read gives 0. An error, -1, ends the loop as well.
        if (n < 64) {
            break;
        }
    }
    // Nothing else is read from SDL's queue: keep it from growing.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_JOYAXISMOTION - 1);
    // The two flushes leave out the range read above, so a pad event that arrives after the last
    // read waits for the next poll().
    SDL_FlushEvents(SDL_CONTROLLERSENSORUPDATE + 1, SDL_LASTEVENT);
}

struct SdlVirtualPad::Impl {
    // Tells the destructor whether it has a start to give back; this can be true with no joystick
    // attached.
    bool init = false;
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID id = -1;
};

// Any failure leaves the object detached rather than throwing; attached() tells, and the setters
// then do nothing.
SdlVirtualPad::SdlVirtualPad(std::uint16_t vendor, std::uint16_t product, const std::string& name,
                             int axes, int buttons, int hats, bool gamepad)
    : impl_(std::make_unique<Impl>()) {
    setHints();
    impl_->init = SDL_InitSubSystem(Subsystems) == 0;
    if (!impl_->init) {
        return;
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.vendor_id = vendor;
    desc.product_id = product;
    desc.name = name.c_str();
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        return;
    }
    impl_->joystick = SDL_JoystickOpen(index);
    impl_->id = impl_->joystick ? SDL_JoystickInstanceID(impl_->joystick) : -1;
    // Triggers rest released (a full-range virtual axis would stand at half way).
    if (gamepad && axes > SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    }
}

SdlVirtualPad::~SdlVirtualPad() {
    detach();
    if (impl_->init) {
        SDL_QuitSubSystem(Subsystems);
    }
}

bool SdlVirtualPad::attached() const {
    return impl_->joystick != nullptr;
}

// The value must lie in -32768..32767, since it is narrowed to 16 bits. Others see it at SDL's
// next joystick update, such as the one in poll().
void SdlVirtualPad::setAxis(int axis, int value) {
    if (impl_->joystick) {
        SDL_JoystickSetVirtualAxis(impl_->joystick, axis, static_cast<Sint16>(value));
    }
}

void SdlVirtualPad::setButton(int button, bool down) {
    if (impl_->joystick) {
        SDL_JoystickSetVirtualButton(impl_->joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
    }
}

// The mask joins SDL's direction bits: 0 is centred, up (1) with right (2) is 3.
void SdlVirtualPad::setHat(int hat, int mask) {
    if (impl_->joystick) {
        SDL_JoystickSetVirtualHat(impl_->joystick, hat, static_cast<Uint8>(mask));
    }
}

// May be called more than once: the null handle set at the end makes a later call, such as the
// destructor's, do nothing.
void SdlVirtualPad::detach() {
    if (!impl_->joystick) {
        return;
    }
    // Detaching wants a device index, which may have changed since the attach, so the current one
    // is looked up by instance id. The loop stops there because detaching shifts the indexes.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == impl_->id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    SDL_JoystickClose(impl_->joystick);
    impl_->joystick = nullptr;
}

} // namespace evo
