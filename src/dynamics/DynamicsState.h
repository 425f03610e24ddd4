#pragma once

namespace evo {

// Variables of the dynamics subsystem that no other subsystem names.
struct DynamicsState {};

} // namespace evo
