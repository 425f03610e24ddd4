#pragma once

namespace evo {

// The Windows virtual-key code of a Qt key (Qt::Key value); 0 when the key has none we use.
// `keypad` is set for keys of the numeric keypad.
int windowsVirtualKey(int qtKey, bool keypad);

} // namespace evo
