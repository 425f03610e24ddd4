#pragma once

namespace evo {

// The sound bank (wave tables, channel map) and the working state of the train sounds.
struct SoundState {};

} // namespace evo
