#include <algorithm>
#include <cmath>
#include <cstdio>

#include "studio/OpenDataParts.h"

namespace evo {

namespace {

constexpr double StepMetres = 10; // heights taken every so many metres along the track
// The raster's own noise (from the second differences of its heights along the line) sets how
// far the heights are smoothed and how short a slope may be: a clean model keeps its corners,
// a noisy tile (SRTM's few metres) is averaged over up to a train's length.
constexpr double MinSmoothMetres = 30, MaxSmoothMetres = 200;
constexpr double MinSlopeFloor = 40, MinSlopeCeiling = 300;
constexpr double HillMetres = 5; // in a gap of the track, a raster this far above the line
                                 // is the hill over a tunnel
constexpr double PortalMetres = 20;
constexpr double RasterNoiseFloor = 0.1; // metres: the least noise the slope fitting assumes

} // namespace

void proposeSlopes(OpenDataProposal& p, const ElevationModel& dem, const TrackFit& fit,
                   const TrackPath& path, const std::vector<OsmStretch>& stretches) {
    const int first = path.firstFrame(), last = path.lastFrame();
    const double from = fit.frameMetres[static_cast<std::size_t>(first)];
    const double to = fit.frameMetres[static_cast<std::size_t>(last)];
    std::vector<double> s, h;
    std::vector<bool> bridged;
    // Frames where the line leaves the ground: tunnels and bridges of the extract.
    std::vector<std::pair<int, int>> off;
    for (const OsmStretch& st : stretches) {
        if (st.way->tunnel || st.way->bridge) {
            // A little beyond the portals and abutments, where the raster's cells already
            // hold some of the hill or the valley.
            const double a = fit.frameMetres[static_cast<std::size_t>(st.fromFrame)];
            const double b = fit.frameMetres[static_cast<std::size_t>(st.toFrame)];
            off.push_back(
                {frameAtDistance(fit, a - PortalMetres), frameAtDistance(fit, b + PortalMetres)});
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
        const auto pos = path.position(frame);
        const std::optional<double> height =
            pos ? dem.height(pos->latitude, pos->longitude) : std::nullopt;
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
    // Runs on the ground are fitted each on its own, their heights smoothed inside the run;
    // off the ground the height runs straight between the ends on the ground, one slope.
    std::vector<double> curve;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        if (!bridged[i - 1] && !bridged[i] && !bridged[i + 1]) {
            curve.push_back(std::fabs(h[i + 1] - 2 * h[i] + h[i - 1]));
        }
    }
    double noise = 0;
    if (!curve.empty()) {
        auto mid = curve.begin() + static_cast<std::ptrdiff_t>(curve.size() / 2);
        std::nth_element(curve.begin(), mid, curve.end());
        noise = 1.4826 * *mid / std::sqrt(6.0);
    }
    const double smoothMetres =
        std::clamp(MinSmoothMetres + 100 * noise, MinSmoothMetres, MaxSmoothMetres);
    const double minSlope = std::clamp(MinSlopeFloor + 100 * noise, MinSlopeFloor, MinSlopeCeiling);
    // Averaging n samples leaves the noise over the square root of n.
    const double fitNoise =
        std::max(RasterNoiseFloor, noise / std::sqrt(smoothMetres / StepMetres));
    p.slopeSmoothMetres = smoothMetres;
    const auto half = static_cast<std::size_t>(smoothMetres / StepMetres / 2);
    for (std::size_t i = 0; i < s.size();) {
        std::size_t j = i;
        while (j < s.size() && bridged[j] == bridged[i]) {
            ++j;
        }
        const int from = i == 0 ? first : frameAtDistance(fit, s[i]);
        const int to = j == s.size() ? last : frameAtDistance(fit, s[j]);
        if (bridged[i]) {
            // From the last ground sample before to the first after.
            const std::size_t a = i > 0 ? i - 1 : i;
            const std::size_t b = j < s.size() ? j : j - 1;
            const double g = s[b] > s[a] ? (h[b] - h[a]) / (s[b] - s[a]) * 1000 : 0;
            if (to > from) {
                p.slopes.push_back({from, to, Fixed4::fromLD(std::round(g * 10) / 10.0L)});
            }
        } else if (j - i >= 3) {
            std::vector<double> rs(s.begin() + static_cast<std::ptrdiff_t>(i),
                                   s.begin() + static_cast<std::ptrdiff_t>(j));
            std::vector<double> smooth(j - i);
            // A window centred on each sample, narrower near the run's ends so that a
            // straight rise stays straight.
            for (std::size_t k = i; k < j; ++k) {
                const std::size_t w = std::min({half, k - i, j - 1 - k});
                const std::size_t lo = k - w, hi = k + w + 1;
                double sum = 0;
                for (std::size_t q = lo; q < hi; ++q) {
                    sum += h[q];
                }
                smooth[k - i] = sum / static_cast<double>(hi - lo);
            }
            for (const SlopeData& sl :
                 slopesFromHeights(rs, smooth, fit.frameMetres, minSlope, fitNoise, from, to)) {
                p.slopes.push_back(sl);
            }
        }
        i = j;
    }
    // Neighbours of one gradient join; every stretch begins where the one before ends.
    std::vector<SlopeData> joined;
    for (const SlopeData& sl : p.slopes) {
        if (!joined.empty() && joined.back().Gradient == sl.Gradient) {
            joined.back().EndFrame = sl.EndFrame;
        } else if (sl.EndFrame > sl.StartFrame) {
            joined.push_back(sl);
        }
    }
    p.slopes = std::move(joined);
    p.hasSlopes = !p.slopes.empty();
}

} // namespace evo
