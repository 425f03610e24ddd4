#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "studio/OpenDataParts.h"
#include "studio/SteepSpans.h"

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
constexpr double OutsideMetres = 60;     // the ground's gradient at a span's end is taken over this
constexpr double RasterNoiseFloor = 0.1; // metres: the least noise the slope fitting assumes

} // namespace

void proposeSlopes(OpenDataProposal& p, const ElevationModel& dem, const TrackFit& fit,
                   const TrackPath& path, const std::vector<OsmStretch>& stretches,
                   RailFrames rail) {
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
        // Off the railway the raster has the ground beside the line, not the line's: the
        // stretch next to it on the line runs on there (the first and last runs reach the ends).
        if (frame < rail.first || frame > rail.last) {
            continue;
        }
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
    for (const bool before : {true, false}) {
        const int a = before ? first : rail.last, b = before ? rail.first : last;
        if (b > a) {
            p.notes.push_back("Frames " + std::to_string(a) + " to " + std::to_string(b) +
                              " lie beyond the end of the railway in the OSM extract: the "
                              "gradient of the line next to them is held there");
        }
    }
    if (missing > 0) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "The elevation model has no heights for %.1f km of the track",
                      missing * StepMetres / 1000);
        p.notes.push_back(buf);
    }
    // Without an extract, a valley or a hill steeper than any railway is a bridge or a tunnel.
    std::vector<std::pair<std::size_t, std::size_t>> steep;
    if (stretches.empty()) {
        steep = steepSpans(s, h);
    }
    for (auto [a, b] : steep) {
        std::fill(bridged.begin() + static_cast<std::ptrdiff_t>(a),
                  bridged.begin() + static_cast<std::ptrdiff_t>(b) + 1, true);
        // A hill when the raster lies above the line between the ends on the whole, else a
        // valley; named so that the author can look.
        double above = 0;
        for (std::size_t k = a; k <= b; ++k) {
            above += h[k] - (h[a] + (h[b] - h[a]) * (s[k] - s[a]) / (s[b] - s[a]));
        }
        p.notes.push_back(std::string(above > 0 ? "The raster's hill" : "The raster's valley") +
                          " at frames " + std::to_string(frameAtDistance(fit, s[a])) + " to " +
                          std::to_string(frameAtDistance(fit, s[b])) + " is taken for " +
                          (above > 0 ? "a tunnel" : "a bridge") +
                          " (steeper than any railway; no OSM extract shows it)");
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
        // A tunnel of the extract or a steep hill inside the gap already marks where the line
        // leaves the ground, tighter than the gap: the open air either side keeps the raster.
        const bool marked =
            std::any_of(bridged.begin() + ia, bridged.begin() + ib, [](bool b) { return b; });
        if (above > HillMetres && !marked) {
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
    // The heights on the ground, each run smoothed inside itself with a window centred on each
    // sample, narrower near the run's ends so that a straight rise stays straight.
    std::vector<double> smooth(s.size(), std::nan(""));
    for (std::size_t i = 0; i < s.size();) {
        std::size_t j = i;
        while (j < s.size() && bridged[j] == bridged[i]) {
            ++j;
        }
        for (std::size_t k = i; k < j && !bridged[i]; ++k) {
            const std::size_t w = std::min({half, k - i, j - 1 - k});
            double sum = 0;
            for (std::size_t q = k - w; q < k + w + 1; ++q) {
                sum += h[q];
            }
            smooth[k] = sum / static_cast<double>(2 * w + 1);
        }
        i = j;
    }
    // The raster's height on the ground at a distance along the track.
    auto ground = [&](double m) -> std::optional<double> {
        const auto k =
            static_cast<std::size_t>(std::lower_bound(s.begin(), s.end(), m) - s.begin());
        if (k == 0 || k >= s.size() || bridged[k - 1] || bridged[k]) {
            return std::nullopt;
        }
        const double u = (m - s[k - 1]) / (s[k] - s[k - 1]);
        return smooth[k - 1] + u * (smooth[k] - smooth[k - 1]);
    };
    // The gradient of the ground just outside a span's end, from sample `end` away from it.
    auto outside = [&](std::size_t end, int away) -> std::optional<double> {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::ptrdiff_t k = static_cast<std::ptrdiff_t>(end);
             k >= 0 && k < static_cast<std::ptrdiff_t>(s.size()); k += away) {
            const auto q = static_cast<std::size_t>(k);
            if (bridged[q] || std::fabs(s[q] - s[end]) > OutsideMetres) {
                break;
            }
            n += 1, sx += s[q], sy += smooth[q], sxx += s[q] * s[q], sxy += s[q] * smooth[q];
        }
        const double var = sxx - sx * sx / std::max(n, 1.0);
        if (n < 3 || var <= 0) {
            return std::nullopt;
        }
        return (sxy - sx * sy / n) / var;
    };
    for (std::size_t i = 0; i < s.size();) {
        std::size_t j = i;
        while (j < s.size() && bridged[j] == bridged[i]) {
            ++j;
        }
        const int from = i == 0 ? first : frameAtDistance(fit, s[i]);
        const int to = j == s.size() ? last : frameAtDistance(fit, s[j]);
        if (bridged[i]) {
            // From the last ground sample before to the first after; a span at an end of the
            // track runs straight between its first and last samples.
            const std::size_t a = i > 0 ? i - 1 : i;
            const std::size_t b = j < s.size() ? j : j - 1;
            std::vector<std::pair<double, double>> corners{{s[a], h[a]}, {s[b], h[b]}};
            if (i > 0 && j < s.size() && s[b] > s[a]) {
                const double chord = (smooth[b] - smooth[a]) / (s[b] - s[a]);
                const SpanEnds ends{s[a],
                                    s[b],
                                    smooth[a],
                                    smooth[b],
                                    outside(a, -1).value_or(chord),
                                    outside(b, 1).value_or(chord)};
                corners = spanProfile(ends, fit.elevationMetres, fit.elevations, ground, minSlope);
            }
            for (std::size_t k = 0; k + 1 < corners.size(); ++k) {
                const auto [m0, h0] = corners[k];
                const auto [m1, h1] = corners[k + 1];
                const int fa = k == 0 ? from : frameAtDistance(fit, m0);
                const int fb = k + 2 == corners.size() ? to : frameAtDistance(fit, m1);
                const double g = m1 > m0 ? (h1 - h0) / (m1 - m0) * 1000 : 0;
                if (fb > fa) {
                    p.slopes.push_back({fa, fb, Fixed4::fromLD(std::round(g * 10) / 10.0L)});
                }
            }
        } else if (j - i >= 3) {
            std::vector<double> rs(s.begin() + static_cast<std::ptrdiff_t>(i),
                                   s.begin() + static_cast<std::ptrdiff_t>(j));
            std::vector<double> rh(smooth.begin() + static_cast<std::ptrdiff_t>(i),
                                   smooth.begin() + static_cast<std::ptrdiff_t>(j));
            for (const SlopeData& sl :
                 slopesFromHeights(rs, rh, fit.frameMetres, minSlope, fitNoise, from, to)) {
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
