/*
 * Translates Qt key values to Windows virtual-key codes. Function keys, digits and letters are
 * handled by arithmetic on contiguous ranges, and what is left goes through a linear table search.
 */
#include "gui/driving/KeyMap.h"

#include <Qt>

namespace evo {

namespace {

struct KeyCode {
    int qt;
    int vk;
};

constexpr KeyCode Table[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},       {Qt::Key_Return, 13},      {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17},  {Qt::Key_Alt, 18},         {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},   {Qt::Key_Space, 32},       {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},      {Qt::Key_Home, 36},        {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},       {Qt::Key_Right, 39},    {Qt::Key_Down, 40},        {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},   {Qt::Key_NumLock, 144}, {Qt::Key_ScrollLock, 145},
};

} // namespace

int windowsVirtualKey(int qtKey, bool keypad) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        // F1 gives 112 and F24 gives 112 + 23 = 135.
        return 112 + (qtKey - Qt::Key_F1);
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        // The digit's key value is the same on the keypad and the main row, so only the flag
        // separates them: 5 gives 101 or 53.
        return keypad ? 96 + (qtKey - Qt::Key_0) : qtKey; // VK_NUMPAD0.. or '0'..'9'
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return qtKey; // 'A'..'Z'
    }
    for (const KeyCode& k : Table) {
        if (k.qt == qtKey) {
            return k.vk;
        }
    }
    return 0;
}

} // namespace evo
