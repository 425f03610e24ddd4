/*
 * Follows railway ways in a flat plane of metres to learn what the track alone does not tell. A
 * walk along the ways measures gaps, lengthens the path beyond the track's ends and finds how far
 * out given places lie. A separate match samples the path, lengthened or not, and names the way
 * under each sample. The resulting stretches, in frame order, are what proposeFromOsm turns into
 * limits and tunnels; it places crossings and signals by their distance from the path instead.
 * Polylines and stretches refer back to the extract's ways by index or pointer, so the extract
 * must outlive them.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <unordered_map>

#include "studio/OpenDataParts.h"

namespace evo {

namespace {

// Also the starting best distance of the match, so a way at exactly this distance is not taken.
constexpr double MatchMetres = 15;   // the nearest way within this of the track is its way
constexpr double SampleMetres = 5;   // along the track
// 0.8 allows an angle of about 37 degrees, which shuts out lines that cross the track.
constexpr double Parallel = 0.8;     // |cos| of the angle between track and way, at least
constexpr double WarnMetres = 400;   // the warning stretch before a lower limit
constexpr double FeatureMetres = 30; // a crossing or signal at most this far from the track
// Side of a grid cell. The match looks only at a cell and its eight neighbours, so this must stay
// well above MatchMetres.
constexpr double GridMetres = 50;

// A piece of way between two neighbouring nodes, in local metres; `way` is its index in the
// extract's ways.
struct Segment {
    double x0, y0, x1, y1;
    std::size_t way;
};

constexpr double JoinMetres = 2;   // ways whose ends lie this near continue each other
constexpr double StartMetres = 30; // the way to walk along lies this near the track's end

// The nodes of one way in local metres; x and y have equal length.
struct Polyline {
    std::vector<double> x, y;
};

// Walks `length` metres along way `w` from point `x, y` on its segment `k` in the direction
// `sign` (+1: the order of its nodes), on to the ways that continue it, and straight on past
// the last; returns the position reached.
struct Walker {
    // Borrowed, so the lines must live as long as the walker.
    const std::vector<Polyline>& lines;

    void walk(std::size_t w, std::size_t k, double x, double y, int sign, double length,
              double& outX, double& outY) const {
        Place at{w, k, x, y, sign};
        advance(at, length);
        outX = at.x, outY = at.y;
    }

    // Where a walk stands: on segment `k` of way `w` (or straight on past the last way's end).
    struct Place {
        // Segment k lies between nodes k and k + 1 whichever way it is walked. The direction is
        // that of the last move and stays zero until there is one.
        std::size_t w, k;
        double x, y;
        int sign;
        double dirX = 0, dirY = 0;
        bool pastEnd = false;
        double pastMetres = 0; // walked straight on past the last way's end
    };
    // Walks `length` metres on from `at`, which then stands where the walk ends.
    void advance(Place& at, double length) const {
        // Once off the ways a place never returns to them: further lengths run straight on and add
        // up in pastMetres.
        if (at.pastEnd) {
            at.x += at.dirX * length, at.y += at.dirY * length;
            at.pastMetres += length;
            return;
        }
        std::size_t w = at.w, k = at.k, visited = 0;
        double x = at.x, y = at.y, dirX = at.dirX, dirY = at.dirY;
        int sign = at.sign;
        // Writes the working copies back to the place. It also resets pastMetres to 0, so the end
        // of the walk has to set that after calling it.
        const auto stand = [&](bool pastEnd) { at = Place{w, k, x, y, sign, dirX, dirY, pastEnd}; };
        // The bound on visited nodes ends a walk that goes round a ring of ways; what is left of
        // the length is then run straight on.
        while (visited++ < 10000) {
            const Polyline& l = lines[w];
            // The next node in the walking direction.
            const std::size_t next = sign > 0 ? k + 1 : k;
            const double nx = l.x[next], ny = l.y[next];
            const double d = std::hypot(nx - x, ny - y);
            // A repeated node has no direction of its own, so the last one is kept.
            if (d > 0) {
                dirX = (nx - x) / d, dirY = (ny - y) / d;
            }
            // The walk ends within this segment. A length of 0 ends here at once, without moving.
            if (d >= length) {
                x += dirX * length, y += dirY * length;
                stand(false);
                return;
            }
            length -= d;
            x = nx, y = ny;
            const bool atEnd = sign > 0 ? next + 1 >= l.x.size() : next == 0;
            if (!atEnd) {
                k = sign > 0 ? k + 1 : k - 1;
                continue;
            }
            // Another way that begins or ends here, the straightest on.
            double best = -0.5;
            std::size_t bestWay = SIZE_MAX, bestK = 0;
            int bestSign = 1;
            for (std::size_t o = 0; o < lines.size(); ++o) {
                const Polyline& c = lines[o];
                // Leaving out the way just walked keeps the walk from turning back on it; a way of
                // fewer than two nodes has no segment to walk.
                if (o == w || c.x.size() < 2) {
                    continue;
                }
                const std::size_t n = c.x.size();
                // A way can be entered at its first node going forward or at its last going
                // backward. With 5 nodes these are node 0 towards 1 on segment 0, and node 4
                // towards 3 on segment 3.
                const struct {
                    std::size_t node, towards, k;
                    int sign;
                } ends[2] = {{0, 1, 0, 1}, {n - 1, n - 2, n - 2, -1}};
                for (const auto& e : ends) {
                    if (std::hypot(c.x[e.node] - x, c.y[e.node] - y) > JoinMetres) {
                        continue;
                    }
                    const double tx = c.x[e.towards] - c.x[e.node],
                                 ty = c.y[e.towards] - c.y[e.node];
                    const double len = std::hypot(tx, ty);
                    // Cosine between the last direction walked and the candidate's first piece. A
                    // piece without length counts as -1 and so is never chosen.
                    const double straight = len > 0 ? (tx * dirX + ty * dirY) / len : -1;
                    if (straight > best) {
                        best = straight, bestWay = o, bestK = e.k, bestSign = e.sign;
                    }
                }
            }
            if (bestWay == SIZE_MAX) {
                break;
            }
            // The position stays at the old way's end: the gap of up to 2 m is walked as part of
            // the distance to the new way's next node.
            w = bestWay, k = bestK, sign = bestSign;
        }
        // Reached when no way continues or the node bound is hit; the rest of the length goes
        // along the last direction.
        x += dirX * length, y += dirY * length;
        stand(true);
        at.pastMetres = length;
    }
};

using Projection = std::function<void(double lat, double lon, double& east, double& north)>;

std::vector<Polyline> polylines(const OsmExtract& osm, const Projection& local) {
    // One entry for each way, even one without points, so that an index means the same in both
    // lists.
    std::vector<Polyline> out(osm.ways.size());
    for (std::size_t w = 0; w < osm.ways.size(); ++w) {
        for (const GeoPoint& p : osm.ways[w].points) {
            double x = 0, y = 0;
            local(p.latitude, p.longitude, x, y);
            out[w].x.push_back(x);
            out[w].y.push_back(y);
        }
    }
    return out;
}

// Where a walk along the ways starts: the segment nearest to x, y that runs along wx, wy.
struct Start {
    std::size_t way, k;
    double x, y;
    int sign;
};
std::optional<Start> startOnWays(const std::vector<Polyline>& lines, double x, double y, double wx,
                                 double wy) {
    // Taken as the best so far, it makes a segment count only when nearer than StartMetres. The
    // direction wx, wy must have length 1, as the test below divides by the segment's length
    // alone.
    double best = StartMetres;
    std::optional<Start> out;
    for (std::size_t w = 0; w < lines.size(); ++w) {
        const Polyline& l = lines[w];
        for (std::size_t k = 0; k + 1 < l.x.size(); ++k) {
            const double sx = l.x[k + 1] - l.x[k], sy = l.y[k + 1] - l.y[k];
            const double len = std::hypot(sx, sy);
            // The length is tested first, since it is divided by here and in the projection.
            if (len <= 0 || std::fabs((sx * wx + sy * wy) / len) < Parallel) {
                continue;
            }
            // The foot of the perpendicular as a fraction of the segment, held to its ends.
            const double u =
                std::clamp(((x - l.x[k]) * sx + (y - l.y[k]) * sy) / (len * len), 0.0, 1.0);
            const double qx = l.x[k] + u * sx, qy = l.y[k] + u * sy;
            const double d = std::hypot(x - qx, y - qy);
            if (d < best) {
                best = d;
                // A way whose nodes run against the wanted direction is walked backward.
                out = Start{w, k, qx, qy, sx * wx + sy * wy > 0 ? 1 : -1};
            }
        }
    }
    return out;
}

} // namespace

LineLength lengthAlongWays(const OsmExtract& osm) {
    // The function returned holds a reference to the extract, which must therefore outlive it.
    return [&osm](double lat1, double lon1, double lat2, double lon2) -> std::optional<double> {
        const double east = 111'194.9 * std::cos(lat1 * M_PI / 180), north = 111'194.9;
        const auto local = [&](double lat, double lon, double& x, double& y) {
            double dl = lon - lon1;
            // Takes the short way round at the 180th meridian: from 179.9 to -179.9 the difference
            // of -359.8 becomes 0.2.
            dl -= 360 * std::round(dl / 360);
            x = dl * east;
            y = (lat - lat1) * north;
        };
        double bx = 0, by = 0;
        local(lat2, lon2, bx, by);
        const double chord = std::hypot(bx, by);
        // The ends are too close together to give a dependable direction, and a chord of zero
        // would be divided by below.
        if (chord < 1) {
            return std::nullopt;
        }
        const std::vector<Polyline> lines = polylines(osm, local);
        // The projection is centred on the first position, so the start is looked for around 0, 0.
        const auto start = startOnWays(lines, 0, 0, bx / chord, by / chord);
        if (!start) {
            return std::nullopt;
        }
        // The walked length at which the walk passes nearest to the other end.
        const Walker walker{lines};
        double best = StartMetres;
        std::optional<double> out;
        // Tries a length every 2 m, each walked afresh from the start, up to three times the
        // straight distance and 100 m more: 3100 m for ends 1000 m apart. If none comes within
        // StartMetres of the other end, the result is nothing.
        for (double walked = 0; walked <= 3 * chord + 100; walked += 2) {
            double ox = 0, oy = 0;
            walker.walk(start->way, start->k, start->x, start->y, start->sign, walked, ox, oy);
            const double d = std::hypot(ox - bx, oy - by);
            if (d < best) {
                best = d;
                out = walked;
            }
        }
        // The line is never shorter than the straight line between its ends.
        return out ? std::optional<double>(std::max(*out, chord)) : std::nullopt;
    };
}

RailFrames extendAlongWays(TrackPath& path, const OsmExtract& osm, const TrackFit& fit) {
    RailFrames rail{path.firstFrame(), path.lastFrame()};
    const std::vector<Polyline> lines =
        polylines(osm, [&path](double lat, double lon, double& x, double& y) {
            path.toLocal(lat, lon, x, y);
        });
    const Walker walker{lines};
    const int frames = static_cast<int>(fit.frameMetres.size());
    for (const bool before : {true, false}) {
        const int edge = before ? path.firstFrame() : path.lastFrame();
        // The track already reaches this end of the video, so there is nothing to add.
        if ((before && edge <= 0) || (!before && edge >= frames - 1)) {
            continue;
        }
        const auto place = path.local(edge);
        if (!place) {
            continue;
        }
        const double x = place->east, y = place->north;
        // The way the track ends on: the nearest segment along it.
        const double wx = before ? -place->dirEast : place->dirEast;
        // The direction points away from the track: before its first frame that is against the
        // travel.
        const double wy = before ? -place->dirNorth : place->dirNorth;
        const auto start = startOnWays(lines, x, y, wx, wy);
        if (!start) {
            continue;
        }
        std::vector<double> fs, xs, ys;
        // Lengths are measured from the edge frame by the distance the film has run, so frames
        // where the train stands share one place.
        const double m0 = fit.frameMetres[static_cast<std::size_t>(edge)];
        const int step = std::max(1, fit.frameStep);
        bool leftWays = false;
        // Runs up to one step too far and is clamped, so the video's end frame is always placed.
        // With an edge at 25 and a step of 10 the frames are 15, 5 and then -5, which becomes 0
        // and ends the loop.
        for (int f = before ? edge - step : edge + step; before ? f > -step : f < frames + step;
             f += before ? -step : step) {
            const int g = std::clamp(f, 0, frames - 1);
            const double length = std::fabs(fit.frameMetres[static_cast<std::size_t>(g)] - m0);
            // Each frame sets out from the start again, because its length is the whole distance
            // from the edge and not the step since the last frame.
            Walker::Place at{start->way, start->k, start->x, start->y, start->sign};
            walker.advance(at, length);
            fs.push_back(g);
            xs.push_back(at.x);
            ys.push_back(at.y);
            // Frames the walk reaches only straight on past the last way's end are off the
            // railway: they begin where the walk left the ways.
            if (!at.pastEnd) {
                (before ? rail.first : rail.last) = g;
            } else if (!leftWays) {
                // Only the first frame past the ways settles where they end. If it lies 500 m from
                // the edge with 120 m of that walked past the end, the ways reach 380 m.
                leftWays = true;
                const double onWays = length - at.pastMetres;
                (before ? rail.first : rail.last) =
                    frameAtDistance(fit, before ? m0 - onWays : m0 + onWays);
            }
            if (g == 0 || g == frames - 1) {
                break;
            }
        }
        // Before the track the frames are handed over in falling order, outward from the edge.
        path.extend(fs, xs, ys);
    }
    return rail;
}

std::vector<std::optional<double>> metresBeyondTrack(const OsmExtract& osm, const TrackPath& path,
                                                     int edge, bool before,
                                                     const std::vector<GeoPoint>& places,
                                                     double reach, double maxMetres) {
    // Answers stand in the order of the places; one the walk never comes within reach of stays
    // empty.
    std::vector<std::optional<double>> out(places.size());
    const auto place = path.local(edge);
    if (!place || places.empty()) {
        return out;
    }
    const std::vector<Polyline> lines =
        polylines(osm, [&path](double lat, double lon, double& x, double& y) {
            path.toLocal(lat, lon, x, y);
        });
    const double wx = before ? -place->dirEast : place->dirEast;
    const double wy = before ? -place->dirNorth : place->dirNorth;
    const auto start = startOnWays(lines, place->east, place->north, wx, wy);
    if (!start) {
        return out;
    }
    // Starting the best distances at `reach` makes it the limit for a match.
    std::vector<double> px(places.size()), py(places.size()), best(places.size(), reach);
    for (std::size_t i = 0; i < places.size(); ++i) {
        path.toLocal(places[i].latitude, places[i].longitude, px[i], py[i]);
    }
    // One walk away from the track in steps of a few metres, each place taking the walked
    // length at which the walk passes it nearest.
    const Walker walker{lines};
    Walker::Place at{start->way, start->k, start->x, start->y, start->sign};
    // The first round tests the start itself. After that one place is carried on step by step,
    // also straight on past the last way.
    for (double walked = 0; walked <= maxMetres; walked += SampleMetres) {
        if (walked > 0) {
            walker.advance(at, SampleMetres);
        }
        for (std::size_t i = 0; i < places.size(); ++i) {
            const double d = std::hypot(at.x - px[i], at.y - py[i]);
            // At equal distances the later length wins, and a place exactly at `reach` still
            // counts.
            if (d <= best[i]) {
                best[i] = d;
                out[i] = walked;
            }
        }
    }
    return out;
}

std::vector<OsmStretch> matchOsmWays(const OsmExtract& osm, const TrackFit& fit,
                                     const TrackPath& path) {
    // Way segments in local metres, on a grid.
    std::vector<Segment> segments;
    // Cell key to the indices of the segments running through it, so a sample need not be compared
    // with the whole extract.
    std::unordered_map<long long, std::vector<std::size_t>> grid;
    auto key = [](double x, double y) {
        return static_cast<long long>(std::floor(x / GridMetres)) * 4'000'003LL +
               static_cast<long long>(std::floor(y / GridMetres));
    };
    for (std::size_t w = 0; w < osm.ways.size(); ++w) {
        const auto& pts = osm.ways[w].points;
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            Segment s{0, 0, 0, 0, w};
            path.toLocal(pts[i].latitude, pts[i].longitude, s.x0, s.y0);
            path.toLocal(pts[i + 1].latitude, pts[i + 1].longitude, s.x1, s.y1);
            const double len = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
            // A segment without length would be divided by in the match below.
            if (len <= 0 || len > 20000) {
                continue;
            }
            const std::size_t index = segments.size();
            segments.push_back(s);
            // Samples lie at most 25 m apart: 120 m gives 5 steps of 24 m. A point within 15 m of
            // the segment is then within 27.5 m of a sample, less than a cell, so searching the
            // neighbouring cells finds it.
            const int steps = static_cast<int>(len / (GridMetres / 2)) + 1;
            long long last = 0;
            for (int k = 0; k <= steps; ++k) {
                const double u = static_cast<double>(k) / steps;
                const long long c = key(s.x0 + u * (s.x1 - s.x0), s.y0 + u * (s.y1 - s.y0));
                // Samples that follow each other in one cell enter the segment once.
                if (k == 0 || c != last) {
                    grid[c].push_back(index);
                }
                last = c;
            }
        }
    }
    std::vector<OsmStretch> out;
    if (segments.empty()) {
        return out;
    }
    // Needs a path with frames, as the indices are used unchecked. Sampling by distance and not by
    // frame takes a standing train only once.
    const double from = fit.frameMetres[static_cast<std::size_t>(path.firstFrame())];
    const double to = fit.frameMetres[static_cast<std::size_t>(path.lastFrame())];
    std::size_t previous = SIZE_MAX;
    for (double m = from; m <= to; m += SampleMetres) {
        const int frame = frameAtDistance(fit, m);
        const auto place = path.local(frame);
        if (!place) {
            continue;
        }
        const double x = place->east, y = place->north;
        double best = MatchMetres;
        std::size_t bestWay = SIZE_MAX;
        bool forward = true;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                auto it = grid.find(key(x + dx * GridMetres, y + dy * GridMetres));
                if (it == grid.end()) {
                    continue;
                }
                for (std::size_t si : it->second) {
                    const Segment& s = segments[si];
                    const double sx = s.x1 - s.x0, sy = s.y1 - s.y0;
                    const double len = std::hypot(sx, sy);
                    const double cosine = (sx * place->dirEast + sy * place->dirNorth) / len;
                    if (std::fabs(cosine) < Parallel) {
                        continue;
                    }
                    const double u =
                        std::clamp(((x - s.x0) * sx + (y - s.y0) * sy) / (len * len), 0.0, 1.0);
                    double d = std::hypot(x - s.x0 - u * sx, y - s.y0 - u * sy);
                    // Staying on the way already followed wins a tie at a junction.
                    if (s.way == previous) {
                        // The followed way at 3.0 m counts as 2.0 and beats another at 2.4 m. It
                        // can also be followed until it is 16 m away.
                        d -= 1.0;
                    }
                    if (d < best) {
                        best = d;
                        bestWay = s.way;
                        forward = cosine > 0;
                    }
                }
            }
        }
        // A sample without a match clears this, so no way has the advantage at the next one.
        previous = bestWay;
        if (bestWay == SIZE_MAX) {
            continue;
        }
        const OsmWay* way = &osm.ways[bestWay];
        // Same way, same direction and fewer than 200 frames since the last sample: the stretch
        // grows. A longer gap starts a new one even on the same way.
        if (!out.empty() && out.back().way == way && out.back().forward == forward &&
            frame - out.back().toFrame < 200) {
            out.back().toFrame = frame;
        } else {
            // Stretches this close share their boundary frame: one ending at 1000 and a sample at
            // 1010 meet at 1005.
            if (!out.empty() && frame - out.back().toFrame < 200) {
                // The boundary between two ways: half way between the samples.
                const int mid = (out.back().toFrame + frame) / 2;
                out.back().toFrame = mid;
                out.push_back({mid, frame, way, forward});
            } else {
                // The frames between belong to no stretch.
                out.push_back({frame, frame, way, forward});
            }
        }
    }
    return out;
}

void proposeFromOsm(OpenDataProposal& p, const OsmExtract& osm, const TrackFit& fit,
                    const TrackPath& path, const std::vector<OsmStretch>& stretches) {
    // Limits: runs of stretches with one limit in the track's direction.
    struct Run {
        // Frames and the limit in km/h.
        int from, to, limit;
    };
    std::vector<Run> runs;
    for (const OsmStretch& s : stretches) {
        const OsmWay& w = *s.way;
        // The tag for the direction of travel comes before the general one. If it is present but
        // unreadable the stretch has no limit, as maxspeed is used only when it is empty.
        const std::string& directed = s.forward ? w.maxspeedForward : w.maxspeedBackward;
        std::optional<int> limit = osmSpeed(directed.empty() ? w.maxspeed : directed);
        if (!limit) {
            continue;
        }
        // Stretches without a readable limit were skipped, so equal limits also join across one of
        // them when the gap is under 200 frames.
        if (!runs.empty() && runs.back().limit == *limit && s.fromFrame - runs.back().to < 200) {
            runs.back().to = s.toFrame;
        } else {
            runs.push_back({s.fromFrame, s.toFrame, *limit});
        }
    }
    // One matched way is enough to propose the list, even if none carries a limit; without a match
    // the route's limits are left alone.
    p.hasLimits = !stretches.empty();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        // A run of a single sample has no length and makes no entry.
        if (r.to <= r.from) {
            continue;
        }
        SpeedLimitData l;
        l.Limit = r.limit;
        l.StartFrame = r.from;
        l.EndFrame = r.to;
        // The first limit, one after a gap of more than 200 frames and one below the limit before
        // it get a warning ahead. A rise is warned of at its own start.
        const bool lower = i == 0 || runs[i - 1].to < r.from - 200 || runs[i - 1].limit > r.limit;
        l.WarnFrame = r.from;
        if (lower) {
            const double start = fit.frameMetres[static_cast<std::size_t>(r.from)];
            // Going from 80 to 60 at 5000 m of film distance, the warning stands at the frame for
            // 4600 m.
            l.WarnFrame = std::max(0, frameAtDistance(fit, start - WarnMetres));
            // Keeps the warning behind the start of the limit before, where that one began less
            // than the warning stretch ago.
            if (!p.limits.empty()) {
                l.WarnFrame = std::max(l.WarnFrame, p.limits.back().StartFrame + 1);
            }
        }
        p.limits.push_back(l);
    }

    // Tunnels: runs of tunnel ways.
    p.hasTunnels = !stretches.empty();
    for (const OsmStretch& s : stretches) {
        if (!s.way->tunnel) {
            continue;
        }
        // Bridges short breaks, such as an untagged piece between two tunnel ways.
        if (!p.tunnels.empty() && s.fromFrame - p.tunnels.back().EndFrame < 200) {
            p.tunnels.back().EndFrame = s.toFrame;
        } else {
            p.tunnels.push_back({s.fromFrame, s.toFrame});
        }
    }
    // Done after the joining, since a tunnel of one frame may have grown through its neighbours.
    p.tunnels.erase(std::remove_if(p.tunnels.begin(), p.tunnels.end(),
                                   [](const TunnelData& t) { return t.EndFrame <= t.StartFrame; }),
                    p.tunnels.end());

    // Level crossings and signals beside the line.
    for (const OsmPoint& pt : osm.points) {
        if (pt.kind != OsmPointKind::LevelCrossing && pt.kind != OsmPointKind::Signal) {
            continue;
        }
        // Measured against the whole path, including what was added beyond the track.
        const auto n = path.nearest(pt.at.latitude, pt.at.longitude);
        if (!n || n->distance > FeatureMetres) {
            continue;
        }
        p.features.push_back({pt.kind, static_cast<int>(std::lround(n->frame)), pt.name, pt.id});
    }
    // The extract's points come in no order along the line.
    std::sort(p.features.begin(), p.features.end(),
              [](const LineFeature& a, const LineFeature& b) { return a.frame < b.frame; });
    // An extract without ways gets no note here; this one is for ways that are there but did not
    // match.
    if (stretches.empty() && !osm.ways.empty()) {
        p.notes.push_back("No railway way of " + osm.fileName + " runs along the track");
    }
}

} // namespace evo
