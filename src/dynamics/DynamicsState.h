#pragma once

#include <array>
#include <cstdint>

namespace evo {

// Variables of the dynamics subsystem that no other subsystem names.
struct DynamicsState {
    // Gradient samples under the train, newest first, one per 20 m (one car length).
    static constexpr int MaxCars = 20;
    std::array<std::int32_t, MaxCars> GradientSamples{};
    // Rounded distance mark (m) of the last sample.
    std::int32_t LastSampleMetre = 0;
};

} // namespace evo
