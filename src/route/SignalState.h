#pragma once

namespace evo {

// Working state of the signals, the train protection and the signal calling voice.
struct SignalState {};

} // namespace evo
