#include "media/MediaLimits.h"

#include <algorithm>
#include <thread>

namespace evo {

namespace {

// Pictures of this many pixels or fewer get every thread asked for.
constexpr long long FullThreadPixels = 1920LL * 1088;
// The pixels all decoder threads together may hold at once, each thread a few frames.
constexpr long long ThreadPixelBudget = 16 * FullThreadPixels;

} // namespace

std::string frameSizeProblem(int width, int height) {
    if (width <= 0 || height <= 0) {
        return "its video has no picture size";
    }
    if (width > MaxFrameSide || height > MaxFrameSide ||
        static_cast<long long>(width) * height > MaxFramePixels) {
        return "its picture of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels is larger than any camera writes (at most 8192 x 4320 pixels, 8K)";
    }
    return {};
}

int frameThreadsFor(int width, int height, int wanted) {
    const long long pixels = std::max(1LL, static_cast<long long>(width) * height);
    if (pixels <= FullThreadPixels || wanted == 1) {
        return wanted;
    }
    if (wanted <= 0) {
        wanted = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }
    if (pixels <= FullThreadPixels) {
        return wanted;
    }
    return static_cast<int>(std::clamp<long long>(ThreadPixelBudget / pixels, 1, wanted));
}

} // namespace evo
