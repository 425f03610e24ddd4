#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/PadSource.h"

namespace evo {

// USB game controllers through SDL's joystick and game-controller subsystems (no SDL window,
// no SDL audio). Poll it on the window thread: each call takes SDL's pending events, notices
// controllers plugged in or out, and reports every input as raw joystick numbers and, for a
// controller in SDL's database, in the standard gamepad layout too. With no controller it
// costs one SDL event pump.
class SdlPads : public PadSource {
public:
    SdlPads();
    ~SdlPads() override;
    SdlPads(const SdlPads&) = delete;
    SdlPads& operator=(const SdlPads&) = delete;

    void poll(std::vector<PadEvent>& out) override;

    // False when SDL could not start its joystick subsystem; error() says why.
    bool available() const;
    const std::string& error() const;
    // Controllers open now.
    int count() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A virtual joystick in SDL with given USB ids, for tests and the smoke script: SdlPads sees
// it exactly as a plugged-in device. `gamepad` gives it SDL's standard gamepad mapping.
class SdlVirtualPad {
public:
    SdlVirtualPad(std::uint16_t vendor, std::uint16_t product, const std::string& name, int axes,
                  int buttons, int hats, bool gamepad);
    ~SdlVirtualPad();
    SdlVirtualPad(const SdlVirtualPad&) = delete;
    SdlVirtualPad& operator=(const SdlVirtualPad&) = delete;

    bool attached() const;
    // Taken by SDL at its next event pump.
    void setAxis(int axis, int value);
    void setButton(int button, bool down);
    void setHat(int hat, int mask);
    // Unplugs it (also done by the destructor).
    void detach();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace evo
