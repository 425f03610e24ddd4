#pragma once

namespace evo {

// Working state of the line-side objects: film speed, slopes, tunnels, limits, signs, sounds.
struct LineSideState {};

} // namespace evo
