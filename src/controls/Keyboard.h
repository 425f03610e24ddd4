#pragma once

namespace evo {

struct ProgramState;

// Modifier keys held with a virtual key.
struct ShiftState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// Windows virtual-key codes used by the driving window.
enum VirtualKey : int {
    VK_RETURN = 13,
    VK_F1 = 112,
    VK_F2 = 113,
    VK_F3 = 114,
    VK_F12 = 123,
    VK_SCROLL = 145,
};

// A typed character key (what the keyboard layout types).
void AsciiDown(ProgramState& ps, char key);
// Any other key, as a Windows virtual-key code with the modifier state.
void keydowns(ProgramState& ps, int vk, ShiftState shift);
// Mouse wheel towards the user / away from the user.
void WheelD(ProgramState& ps);
void WheelU(ProgramState& ps);

} // namespace evo
