#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace evo {

// The middle value of a sample (the upper of the two middles for an even count), 0 for none;
// robust against the outliers of GPS fixes and raster cells.
inline double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

} // namespace evo
