#include <algorithm>
#include <cmath>
#include <cstdio>

#include "studio/OpenDataParts.h"

namespace evo {

namespace {

constexpr double StepMetres = 10;    // heights taken every so many metres along the track
constexpr double SmoothMetres = 100; // a moving average over about half a train's length
constexpr double HillMetres = 5;     // in a gap of the track, a raster this far above the line
                                     // is the hill over a tunnel
constexpr double MinSlopeMetres = 100;
constexpr double RasterNoise = 0.5; // metres: the noise a raster's heights keep after smoothing

} // namespace

void proposeSlopes(OpenDataProposal& p, const ElevationModel& dem, const TrackFit& fit,
                   const std::vector<OsmStretch>& stretches) {
    const double from = fit.frameMetres[static_cast<std::size_t>(fit.coveredFirst)];
    const double to = fit.frameMetres[static_cast<std::size_t>(fit.coveredLast)];
    std::vector<double> s, h;
    std::vector<bool> bridged;
    // Frames where the line leaves the ground: tunnels and bridges of the extract.
    std::vector<std::pair<int, int>> off;
    for (const OsmStretch& st : stretches) {
        if (st.way->tunnel || st.way->bridge) {
            off.push_back({st.fromFrame, st.toFrame});
        }
    }
    auto offGround = [&](int frame) {
        for (auto [a, b] : off) {
            if (frame >= a && frame <= b) {
                return true;
            }
        }
        return false;
    };
    int missing = 0;
    for (double m = from; m <= to; m += StepMetres) {
        const int frame = frameAtDistance(fit, m);
        const auto pos = positionAtFrame(fit, frame);
        const std::optional<double> height =
            pos ? dem.height(pos->first, pos->second) : std::nullopt;
        if (!height || !std::isfinite(*height)) {
            ++missing;
            continue;
        }
        s.push_back(m);
        h.push_back(*height);
        bridged.push_back(offGround(frame));
    }
    if (s.size() < 3) {
        p.notes.push_back("The elevation model has no heights along the track: slopes left as "
                          "they were");
        return;
    }
    if (missing > 0) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "The elevation model has no heights for %.1f km of the track",
                      missing * StepMetres / 1000);
        p.notes.push_back(buf);
    }
    // In a gap of the track (no fix in a tunnel) where the raster rises well above the line
    // between the gap's ends, the line runs under a hill.
    for (auto [a, b] : fit.gaps) {
        const double ma = fit.frameMetres[static_cast<std::size_t>(a)];
        const double mb = fit.frameMetres[static_cast<std::size_t>(b)];
        auto ia = std::lower_bound(s.begin(), s.end(), ma) - s.begin();
        auto ib = std::upper_bound(s.begin(), s.end(), mb) - s.begin();
        if (ia <= 0 || ib >= static_cast<std::ptrdiff_t>(s.size()) || ib <= ia) {
            continue;
        }
        const double ha = h[static_cast<std::size_t>(ia - 1)], hb = h[static_cast<std::size_t>(ib)];
        const double sa = s[static_cast<std::size_t>(ia - 1)], sb = s[static_cast<std::size_t>(ib)];
        double above = 0;
        for (auto i = ia; i < ib; ++i) {
            const auto k = static_cast<std::size_t>(i);
            above = std::max(above, h[k] - (ha + (hb - ha) * (s[k] - sa) / (sb - sa)));
        }
        if (above > HillMetres) {
            for (auto i = ia; i < ib; ++i) {
                bridged[static_cast<std::size_t>(i)] = true;
            }
        }
    }
    // Off the ground the height runs straight between the ends on the ground.
    for (std::size_t i = 0; i < s.size();) {
        if (!bridged[i]) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < s.size() && bridged[j]) {
            ++j;
        }
        const bool hasBefore = i > 0, hasAfter = j < s.size();
        for (std::size_t k = i; k < j; ++k) {
            if (hasBefore && hasAfter) {
                h[k] = h[i - 1] + (h[j] - h[i - 1]) * (s[k] - s[i - 1]) / (s[j] - s[i - 1]);
            } else {
                h[k] = hasBefore ? h[i - 1] : (hasAfter ? h[j] : h[k]);
            }
        }
        i = j;
    }
    // A moving average over SmoothMetres.
    std::vector<double> smooth(h.size());
    const auto half = static_cast<std::size_t>(SmoothMetres / StepMetres / 2);
    std::vector<double> prefix(h.size() + 1, 0.0);
    for (std::size_t i = 0; i < h.size(); ++i) {
        prefix[i + 1] = prefix[i] + h[i];
    }
    for (std::size_t i = 0; i < h.size(); ++i) {
        const std::size_t a = i >= half ? i - half : 0;
        const std::size_t b = std::min(h.size(), i + half + 1);
        smooth[i] = (prefix[b] - prefix[a]) / static_cast<double>(b - a);
    }
    p.slopeSmoothMetres = SmoothMetres;
    p.slopes = slopesFromHeights(s, smooth, fit.frameMetres, MinSlopeMetres, RasterNoise,
                                 fit.coveredFirst, fit.coveredLast);
    p.hasSlopes = !p.slopes.empty();
}

} // namespace evo
