#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "common/DataError.h"
#include "studio/OpenDataParts.h"

namespace evo {

namespace {

constexpr int TicksPerSecond = 30;
constexpr int Day = 86400;
constexpr double AnnounceAfter = 12;               // seconds after arrival the announcement plays
constexpr double AnnounceBeforeBareDeparture = 10; // seconds, at a stop given no dwell
constexpr double PassingKmh = 40; // a film that never stands: faster through a stop is a pass
constexpr double SameStationMetres = 150; // an OSM station this near a placed one is that one

// A name as a route file can hold it: one line that does not end the list.
std::string routeName(const OpenDataSources& src, const std::string& utf8) {
    std::string clean;
    for (char c : utf8) {
        clean += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
    }
    std::string text = src.routeText(clean);
    if (!text.empty() && (text.front() == '#' || text.front() == '[')) {
        text.insert(text.begin(), ' ');
    }
    return text;
}

// Seconds of a time of day (0..Day) between a and b, the shorter way round.
double daySeconds(double a, double b) {
    double d = std::fmod(a - b, Day);
    if (d > Day / 2) {
        d -= Day;
    } else if (d < -Day / 2) {
        d += Day;
    }
    return d;
}

struct PlacedStop {
    const GtfsStop* stop;
    const GtfsStopTime* time;
    double frame;
    double distance;
};

// The trip's stops with where the track passes them.
std::vector<PlacedStop> placeTrip(const GtfsTrip& trip,
                                  const std::map<std::string, const GtfsStop*>& stops,
                                  const TrackPath& path) {
    std::vector<PlacedStop> out;
    for (const GtfsStopTime& t : trip.stops) {
        auto it = stops.find(t.stopId);
        if (it == stops.end()) {
            continue;
        }
        const auto n = path.nearest(it->second->latitude, it->second->longitude);
        if (n) {
            out.push_back({it->second, &t, n->frame, n->distance});
        }
    }
    return out;
}

double trackTimeOfDay(const TrackFit& fit, double frame, int offset) {
    const double t = fit.frameZeroTime + frame / fit.frameRate + offset;
    return std::fmod(std::fmod(t, Day) + Day, Day);
}

TripChoice score(const GtfsTrip& trip, const std::vector<PlacedStop>& placed, const TrackFit& fit,
                 int offset) {
    TripChoice c;
    c.id = trip.id;
    std::string first;
    double sum = 0;
    double lastFrame = -1;
    for (const PlacedStop& s : placed) {
        const auto when = s.time->departure ? s.time->departure : s.time->arrival;
        if (first.empty() && when) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%02d:%02d", *when / 3600, *when / 60 % 60);
            first = buf;
        }
        // Near, and in the order of the track (not the trip the other way).
        if (s.distance > PlatformReach || s.frame < lastFrame) {
            continue;
        }
        lastFrame = s.frame;
        ++c.stopsNear;
        if (when) {
            const double d = daySeconds(*when, trackTimeOfDay(fit, s.frame, offset));
            sum += d * d;
        }
    }
    c.timeError = c.stopsNear > 0 ? std::sqrt(sum / c.stopsNear) : 0;
    c.label = trip.routeName.empty() ? trip.routeId : trip.routeName;
    if (!trip.headsign.empty()) {
        c.label += " → " + trip.headsign;
    }
    if (!trip.shortName.empty()) {
        c.label += " (" + trip.shortName + ")";
    }
    if (!first.empty()) {
        c.label += " " + first;
    }
    return c;
}

// Whether the track passes the trip's stops near the line mostly against the trip's order:
// the trip runs the other way.
bool runsTheOtherWay(const std::vector<PlacedStop>& placed) {
    int along = 0, against = 0;
    const PlacedStop* before = nullptr;
    for (const PlacedStop& s : placed) {
        if (s.distance > PlatformReach) {
            continue;
        }
        if (before != nullptr && s.frame != before->frame) {
            (s.frame > before->frame ? along : against) += 1;
        }
        before = &s;
    }
    return against > along;
}

StationData windowAround(const TrackFit& fit, double frame) {
    const int f = std::clamp(static_cast<int>(std::lround(frame)), 0,
                             static_cast<int>(fit.frameMetres.size()) - 1);
    const double m = fit.frameMetres[static_cast<std::size_t>(f)];
    StationData st;
    st.StartFrame = std::max(0, frameAtDistance(fit, m - PlatformHalfMetres));
    st.EndFrame = std::max(st.StartFrame + 1, frameAtDistance(fit, m + PlatformHalfMetres));
    return st;
}

double middle(const StationData& s) {
    return (static_cast<double>(s.StartFrame) + s.EndFrame) / 2;
}

// km/h of the filming train at a frame.
double trainKmh(const TrackFit& fit, int frame) {
    const int n = static_cast<int>(fit.frameMetres.size());
    const int a = std::clamp(frame - 15, 0, n - 1), b = std::clamp(frame + 15, 0, n - 1);
    if (b <= a) {
        return 0;
    }
    return (fit.frameMetres[static_cast<std::size_t>(b)] -
            fit.frameMetres[static_cast<std::size_t>(a)]) /
           (b - a) * fit.frameRate * 3.6;
}

// The track stood within the window (a candidate station or the final stop lies in it).
bool stoodAt(const TrackFit& fit, const StationData& w) {
    for (const CandidateStation& c : fit.candidates) {
        if (c.stopFrame >= w.StartFrame - 30 && c.stopFrame <= w.EndFrame + 30) {
            return true;
        }
    }
    return fit.finalStop && fit.finalStop->stopFrame >= w.StartFrame - 30 &&
           fit.finalStop->stopFrame <= w.EndFrame + 30;
}

// A station that takes its times from the track's clock: the route's own, and a station of the
// extract that the trip does not call at.
bool onTrackClock(const ProposedStation& ps) {
    return ps.source == "route" || ps.source.rfind("OSM node ", 0) == 0;
}

// The track's clock at a station's platform middle, in ticks of the day of a clock `utcOffset`
// seconds ahead of UTC.
int trackClockAt(const TrackFit& fit, const StationData& st, int utcOffset) {
    const double at = fit.frameZeroTime + middle(st) / fit.frameRate + utcOffset;
    return static_cast<int>(std::lround(std::fmod(at, Day) * TicksPerSecond));
}

// The feed's clock at a station between two stops of the trip, in ticks of the day: from the
// departure of the one before to the arrival of the one after, shared out by frames (the track's
// own clock may run apart from the feed's, a film cut at its stops or another trip of the day);
// nothing before the trip's first stop or after its last.
std::optional<int> feedClockBetween(const std::vector<ProposedStation>& list, std::size_t i) {
    std::optional<std::size_t> from, to;
    for (std::size_t j = i; j-- > 0;) {
        if (list[j].feedDeparture) {
            from = j;
            break;
        }
    }
    for (std::size_t j = i + 1; j < list.size(); ++j) {
        if (list[j].feedArrival) {
            to = j;
            break;
        }
    }
    if (!from || !to) {
        return std::nullopt;
    }
    const double a = middle(list[*from].station), b = middle(list[*to].station);
    if (!(b > a)) {
        return std::nullopt;
    }
    const double leaves = *list[*from].feedDeparture;
    const double run = std::fmod(*list[*to].feedArrival - leaves + 2.0 * Day, Day);
    const double u = std::clamp((middle(list[i].station) - a) / (b - a), 0.0, 1.0);
    return static_cast<int>(std::lround(std::fmod(leaves + u * run, Day) * TicksPerSecond));
}

// The stations that no stop of the trip took (the route's own: a new route's first and last, a
// station the feed does not know; a station of the extract the trip does not call at) keep their
// places; their times follow the feed's clock between the trip's stops either side, and beyond
// them the track's clock at their platforms in the feed's time, each stop keeping its own dwell,
// and never before the stop ahead of it departs, so the timetable runs in order with the trip's
// times around them.
void keptOnTrackClock(std::vector<ProposedStation>& list, const TrackFit& fit, int utcOffset) {
    int departed = -1; // ticks: the departure of the stop before
    for (std::size_t i = 0; i < list.size(); ++i) {
        ProposedStation& ps = list[i];
        StationData& st = ps.station;
        if (onTrackClock(ps)) {
            int tick = feedClockBetween(list, i).value_or(trackClockAt(fit, st, utcOffset));
            if (departed >= 0 && tick <= departed) {
                tick = departed + TicksPerSecond;
            }
            const int dwell = st.StopType == 1 ? 0
                                               : std::max(st.DepartTime - st.AnnounceTime,
                                                          static_cast<int>(20 * TicksPerSecond));
            st.AnnounceTime = tick;
            st.DepartTime = tick + dwell;
        }
        if (st.StopType != 1) {
            departed = st.DepartTime;
        }
    }
    // Nor do they leave after the stop behind them is announced.
    int announced = -1;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        StationData& st = it->station;
        if (st.StopType == 1) {
            continue;
        }
        if (onTrackClock(*it) && announced >= 0 && st.DepartTime >= announced) {
            const int dwell = st.DepartTime - st.AnnounceTime;
            st.DepartTime = announced - TicksPerSecond;
            st.AnnounceTime = st.DepartTime - std::min(dwell, TicksPerSecond * 10);
        }
        announced = st.AnnounceTime;
    }
}

// Where a stop or station lies along the video.
struct Placement {
    enum Kind { Near, Far, BeforeVideo, AfterVideo } kind = Far;
    double frame = 0;
    double distance = 0;  // metres from the track (Near, Far)
    double beyond = 0;    // metres before the video's first frame or after its last
    std::string estimate; // how a place beyond the track's ends was found
};

std::string metresText(double metres) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f m", metres);
    return buf;
}

// Places a position along the video. Where the track passes it, the frame it passes nearest.
// Where it lies beyond the track's first or last point, its distance from that point along the
// extract's railway ways (without an extract: in a straight line, where it lies on the way the
// track leaves that end) is run back or on by the film speeds there, which the track did not
// measure: an estimate. Beyond the video's own first or last frame it is not placed.
Placement placeAlong(double latitude, double longitude, const TrackFit& fit,
                     const TrackPath& covered, const OsmExtract* osm) {
    Placement out;
    const auto near = covered.nearest(latitude, longitude);
    if (!near) {
        out.distance = std::numeric_limits<double>::infinity();
        return out;
    }
    out.frame = near->frame;
    out.distance = near->distance;
    const double slack = std::max(1, fit.frameStep);
    const bool atFirst = near->frame <= covered.firstFrame() + slack;
    const bool atLast = near->frame >= covered.lastFrame() - slack;
    out.kind = near->distance <= PlatformReach ? Placement::Near : Placement::Far;
    if (!atFirst && !atLast) {
        return out;
    }
    const bool before = atFirst;
    const int edge = before ? covered.firstFrame() : covered.lastFrame();
    const auto& metres = fit.frameMetres;
    const double edgeMetres = metres[static_cast<std::size_t>(edge)];
    const double videoRoom = before ? edgeMetres - metres.front() : metres.back() - edgeMetres;
    std::optional<double> d;
    std::string how;
    if (osm != nullptr) {
        d = metresBeyondTrack(*osm, covered, edge, before, {{latitude, longitude}}, PlatformReach,
                              videoRoom + 3000)
                .front();
        how = " along the OSM railway";
    }
    if (!d) {
        const auto place = covered.local(edge);
        double x = 0, y = 0;
        covered.toLocal(latitude, longitude, x, y);
        if (place) {
            const double dx = x - place->east, dy = y - place->north;
            const double sign = before ? -1 : 1;
            const double along = sign * (dx * place->dirEast + dy * place->dirNorth);
            const double lateral = std::fabs(dx * place->dirNorth - dy * place->dirEast);
            // Within about 55 degrees of the way the track leaves that end: the line may curve.
            if (along > 0 && lateral <= PlatformReach + 1.5 * along) {
                d = std::hypot(dx, dy);
                how = " in a straight line";
            }
        }
    }
    if (!d || *d <= PlatformHalfMetres) {
        return out; // passed at the track's very end, or not on the line beyond it
    }
    const double at = before ? edgeMetres - *d : edgeMetres + *d;
    const std::string from =
        metresText(*d) + how +
        (before ? " before the track's first point" : " after the track's last point");
    if (at < metres.front() - PlatformHalfMetres || at > metres.back() + PlatformHalfMetres) {
        if (near->distance <= PlatformReach) {
            return out; // a log that starts or ends standing beside the stop: it is there
        }
        out.kind = before ? Placement::BeforeVideo : Placement::AfterVideo;
        out.beyond = before ? metres.front() - at : at - metres.back();
        out.estimate = from;
        return out;
    }
    out.kind = Placement::Near;
    out.frame = frameAtDistance(fit, at);
    out.distance = 0;
    out.estimate = "estimated: " + from + ", frames by the film speeds there";
    return out;
}

// The line naming a stop the video does not reach.
std::string outsideVideo(const std::string& what, const Placement& at) {
    return what + " lies " + at.estimate + ", " + metresText(at.beyond) +
           (at.kind == Placement::BeforeVideo
                ? " before the video's start by the film speeds there"
                : " beyond the video's end by the film speeds there") +
           ": not placed";
}

std::string clockText(double seconds) {
    const long s = std::lround(std::fmod(std::fmod(seconds, Day) + Day, Day));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

} // namespace

EdgeAnchors stopAnchors(const TrackFit& fit, const OpenDataSources& sources,
                        const std::string& tripId, bool atStart, bool atEnd,
                        std::vector<std::string>& notes) {
    EdgeAnchors out;
    const int frames = static_cast<int>(fit.frameMetres.size());
    if (sources.gtfs == nullptr || sources.osm == nullptr || frames == 0 || !(fit.frameRate > 0)) {
        return out;
    }
    const GtfsTrip* trip = nullptr;
    for (const GtfsTrip& t : sources.gtfs->trips) {
        trip = t.id == tripId ? &t : trip;
    }
    if (trip == nullptr) {
        return out;
    }
    std::map<std::string, const GtfsStop*> stops;
    for (const GtfsStop& s : sources.gtfs->stops) {
        stops[s.id] = &s;
    }
    const TrackPath covered(fit);
    if (covered.lastFrame() < covered.firstFrame()) {
        return out;
    }
    const int offset = sources.utcOffset.value_or(0);
    const double frameZero = trackTimeOfDay(fit, 0, offset);
    const double slack = std::max(1, fit.frameStep);
    for (const bool before : {true, false}) {
        if (before ? !atStart || fit.coveredFirst <= 0 : !atEnd || fit.coveredLast >= frames - 1) {
            continue;
        }
        const int edge = before ? covered.firstFrame() : covered.lastFrame();
        const int end = before ? fit.coveredFirst : fit.coveredLast;
        // The trip's stops that the track passes nearest at this end, with their feed times.
        std::vector<GeoPoint> places;
        std::vector<std::pair<const GtfsStopTime*, const GtfsStop*>> which;
        for (const GtfsStopTime& t : trip->stops) {
            const auto found = stops.find(t.stopId);
            if (found == stops.end() || !(t.arrival || t.departure)) {
                continue;
            }
            const auto near = covered.nearest(found->second->latitude, found->second->longitude);
            if (!near || (before ? near->frame > covered.firstFrame() + slack
                                 : near->frame < covered.lastFrame() - slack)) {
                continue;
            }
            places.push_back({found->second->latitude, found->second->longitude});
            which.push_back({&t, found->second});
        }
        const double uncovered = before ? fit.coveredFirst : frames - 1 - fit.coveredLast;
        const auto beyond = metresBeyondTrack(*sources.osm, covered, edge, before, places,
                                              PlatformReach, uncovered / fit.frameRate * 40 + 3000);
        std::optional<EdgeAnchor> best;
        std::string said;
        for (std::size_t i = 0; i < which.size(); ++i) {
            if (!beyond[i] || *beyond[i] <= PlatformHalfMetres) {
                continue;
            }
            const GtfsStopTime& t = *which[i].first;
            const double arrival = t.arrival ? *t.arrival : *t.departure;
            const double departure = t.departure ? *t.departure : *t.arrival;
            const double when = (arrival + departure) / 2;
            const double frame = daySeconds(when, frameZero) * fit.frameRate;
            if (before ? !(frame >= 0 && frame < fit.coveredFirst)
                       : !(frame > fit.coveredLast && frame <= frames - 1)) {
                continue;
            }
            // From the track's end frame itself (the path's first or last sampled frame lies
            // a few frames inside it).
            const double metres =
                *beyond[i] + std::fabs(fit.frameMetres[static_cast<std::size_t>(end)] -
                                       fit.frameMetres[static_cast<std::size_t>(edge)]);
            if (best && metres >= best->metres) {
                continue;
            }
            best = EdgeAnchor{static_cast<int>(std::lround(frame)), metres};
            said = "GTFS stop " + which[i].second->name + " (" + which[i].second->id + "), " +
                   metresText(*beyond[i]) + " along the OSM railway " +
                   (before ? "before the track's first point" : "after the track's last point") +
                   ", passed at " + clockText(when) +
                   " (the middle of its arrival and departure in the feed)";
        }
        const std::string frameText =
            before ? "Frames 0 to " + std::to_string(end - 1)
                   : "Frames " + std::to_string(end + 1) + " to " + std::to_string(frames - 1);
        if (best) {
            notes.push_back(frameText + ", which the track does not cover, run one even film " +
                            "speed from " + said);
        } else {
            notes.push_back(frameText + ", which the track does not cover, carry the film " +
                            "speeds beside them: no stop of the trip lies there along the OSM "
                            "railway at a time of the feed within those frames");
        }
        (before ? out.before : out.after) = best;
    }
    return out;
}

void proposeStations(OpenDataProposal& p, const RouteDocument& doc, const TrackFit& fit,
                     const TrackPath& path, const OpenDataSources& sources) {
    if (sources.gtfs == nullptr && sources.osm == nullptr) {
        return;
    }
    const TrackPath covered(fit); // the track's own positions, without the ways beyond
    std::vector<ProposedStation> list;
    for (const StationData& st : stationsOf(doc)) {
        list.push_back({st, {}, "route", st.StopType == 1});
    }
    // The entry of `list` whose window lies within `metres` of a frame, or -1.
    auto matching = [&](double frame, double metres) {
        int best = -1;
        double bestD = metres;
        const auto f = static_cast<std::size_t>(
            std::clamp(frame, 0.0, static_cast<double>(fit.frameMetres.size() - 1)));
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto c = static_cast<std::size_t>(std::clamp(
                middle(list[i].station), 0.0, static_cast<double>(fit.frameMetres.size() - 1)));
            const double d = std::fabs(fit.frameMetres[c] - fit.frameMetres[f]);
            if (d <= bestD) {
                bestD = d;
                best = static_cast<int>(i);
            }
        }
        return best;
    };

    if (sources.gtfs != nullptr) {
        const GtfsFeed& feed = *sources.gtfs;
        std::map<std::string, const GtfsStop*> stops;
        for (const GtfsStop& s : feed.stops) {
            stops[s.id] = &s;
        }
        const int offset = sources.utcOffset.value_or(0);
        const GtfsTrip* chosen = nullptr;
        std::vector<std::pair<TripChoice, const GtfsTrip*>> choices;
        for (const GtfsTrip& trip : feed.trips) {
            TripChoice c = score(trip, placeTrip(trip, stops, path), fit, offset);
            if (c.stopsNear >= 2 || trip.id == sources.tripId) {
                choices.push_back({c, &trip});
            }
        }
        std::stable_sort(choices.begin(), choices.end(), [](const auto& a, const auto& b) {
            if (a.first.stopsNear != b.first.stopsNear) {
                return a.first.stopsNear > b.first.stopsNear;
            }
            return a.first.timeError < b.first.timeError;
        });
        for (const auto& c : choices) {
            p.trips.push_back(c.first);
        }
        if (!sources.tripId.empty()) {
            for (const GtfsTrip& trip : feed.trips) {
                if (trip.id == sources.tripId) {
                    chosen = &trip;
                }
            }
            if (chosen == nullptr) {
                throw DataError("No trip " + sources.tripId + " calls near the track in trips.txt",
                                feed.fileName, 0);
            }
            if (runsTheOtherWay(placeTrip(*chosen, stops, path))) {
                throw DataError("Trip " + sources.tripId +
                                    " runs the other way: the track passes its stops in the "
                                    "reverse order",
                                feed.fileName, 0);
            }
        } else if (!choices.empty()) {
            chosen = choices.front().second;
        } else {
            p.notes.push_back("No trip of " + feed.fileName + " calls at two stops near the track");
        }
        if (chosen != nullptr) {
            p.chosenTrip = chosen->id;
            p.timeFields = "DepartTime from departure_time; AnnounceTime 12 s after arrival_time "
                           "(half the stop when it is shorter, 10 s before the departure when the "
                           "feed gives the stop no dwell); a passing station both at its time; "
                           "[StartTime] 30 s before the first departure unless it already comes "
                           "within the hour before it; the stations the trip does not call at "
                           "shared out by frames between the trip's stops either side, beyond "
                           "them on the track's clock at their platforms; times of day in the "
                           "feed's clock";
            for (const GtfsStopTime& t : chosen->stops) {
                auto found = stops.find(t.stopId);
                if (found == stops.end()) {
                    continue;
                }
                const GtfsStop* stop = found->second;
                Placement place =
                    placeAlong(stop->latitude, stop->longitude, fit, covered, sources.osm);
                const std::string what = "GTFS stop " + stop->name + " (" + stop->id + ")";
                if (place.kind == Placement::BeforeVideo || place.kind == Placement::AfterVideo) {
                    // The film speeds beyond the track may be only the nearest fitted one carried
                    // on: where the video itself runs to the feed's time of the stop (the train
                    // leaving it before the track, reaching it after), that time places it.
                    const bool before = place.kind == Placement::BeforeVideo;
                    const auto when = before ? (t.departure ? t.departure : t.arrival)
                                             : (t.arrival ? t.arrival : t.departure);
                    const double frame =
                        when ? daySeconds(*when, trackTimeOfDay(fit, 0, offset)) * fit.frameRate
                             : -1;
                    const double last = static_cast<double>(fit.frameMetres.size()) - 1;
                    if (when && (before ? frame >= 0 && frame < fit.coveredFirst
                                        : frame > fit.coveredLast && frame <= last)) {
                        place.kind = Placement::Near;
                        place.frame = frame;
                        place.estimate =
                            "estimated: " + place.estimate + ", which the film " +
                            "speeds there put " + metresText(place.beyond) +
                            (before ? " before the video's start" : " beyond the video's end") +
                            "; placed at the feed's " + (before ? "departure" : "arrival") +
                            " time instead";
                    }
                }
                if (place.kind == Placement::Far) {
                    p.notes.push_back(what + " lies " + metresText(place.distance) +
                                      " from the track: not placed");
                    continue;
                }
                if (place.kind != Placement::Near) {
                    p.notes.push_back(outsideVideo(what, place));
                    continue;
                }
                const PlacedStop s{stop, &t, place.frame, place.distance};
                StationData window = windowAround(fit, s.frame);
                const int at = matching(s.frame, SameStationMetres);
                ProposedStation ps;
                if (at >= 0) {
                    ps = list[static_cast<std::size_t>(at)];
                }
                ps.station.StartFrame = window.StartFrame;
                ps.station.EndFrame = window.EndFrame;
                ps.station.Name = routeName(sources, s.stop->name);
                ps.nameUtf8 = s.stop->name;
                ps.source = "GTFS stop " + s.stop->id;
                ps.estimate = place.estimate;
                const int f = static_cast<int>(std::lround(s.frame));
                // Beyond the track's ends nothing says whether the train stood: the feed does.
                ps.passed =
                    s.time->noStop ||
                    (place.estimate.empty() &&
                     (fit.hasStandstills ? !stoodAt(fit, window) : trainKmh(fit, f) > PassingKmh));
                const auto arrival = s.time->arrival ? s.time->arrival : s.time->departure;
                const auto departure = s.time->departure ? s.time->departure : s.time->arrival;
                if (arrival && departure) {
                    const double dwell = std::max(0, *departure - *arrival);
                    // A stop the feed gives no dwell (arrival and departure the same minute)
                    // still announces before its doors close.
                    const double announce = ps.passed ? *departure
                                            : dwell >= 1
                                                ? *arrival + std::min(AnnounceAfter, dwell / 2)
                                                : *departure - AnnounceBeforeBareDeparture;
                    ps.station.AnnounceTime = static_cast<int>(
                        std::lround(std::fmod(announce + Day, Day) * TicksPerSecond));
                    ps.station.DepartTime = (*departure % Day) * TicksPerSecond;
                    ps.feedArrival = *arrival % Day;
                    ps.feedDeparture = *departure % Day;
                }
                ps.station.StopType =
                    ps.passed ? 1 : (ps.station.StopType == 1 ? 0 : ps.station.StopType);
                if (ps.passed) {
                    p.notes.push_back("The train passes " + s.stop->name +
                                      " without standing: a passing station");
                }
                if (at >= 0) {
                    list[static_cast<std::size_t>(at)] = ps;
                } else {
                    list.push_back(ps);
                }
            }
        }
    }

    if (sources.osm != nullptr) {
        for (const OsmPoint& pt : sources.osm->points) {
            if (pt.kind != OsmPointKind::Station && pt.kind != OsmPointKind::Halt) {
                continue;
            }
            const Placement place =
                placeAlong(pt.at.latitude, pt.at.longitude, fit, covered, sources.osm);
            if (place.kind != Placement::Near) {
                continue;
            }
            const int at = matching(place.frame, SameStationMetres);
            if (at >= 0) {
                ProposedStation& ps = list[static_cast<std::size_t>(at)];
                if (ps.station.Name.empty() && !pt.name.empty()) {
                    ps.station.Name = routeName(sources, pt.name);
                    ps.nameUtf8 = pt.name;
                    ps.source += ", name from OSM node " + std::to_string(pt.id);
                }
                continue;
            }
            // A station of the line that the trip does not call at: the train passes it.
            ProposedStation ps;
            ps.station = windowAround(fit, place.frame);
            ps.estimate = place.estimate;
            ps.station.StopType = 1;
            ps.station.Name = routeName(sources, pt.name);
            ps.nameUtf8 = pt.name;
            ps.source = "OSM node " + std::to_string(pt.id);
            ps.passed = true;
            // Passed at the time the track passes it (in the feed's clock where there is one).
            ps.station.AnnounceTime = ps.station.DepartTime =
                trackClockAt(fit, ps.station, sources.utcOffset.value_or(0));
            p.notes.push_back("The train passes " + (pt.name.empty() ? ps.source : pt.name) +
                              " (OSM node " + std::to_string(pt.id) + "): a passing station");
            list.push_back(ps);
        }
    }

    std::stable_sort(list.begin(), list.end(),
                     [](const ProposedStation& a, const ProposedStation& b) {
                         return a.station.StartFrame < b.station.StartFrame;
                     });
    if (!p.chosenTrip.empty()) {
        keptOnTrackClock(list, fit, sources.utcOffset.value_or(0));
    }
    // Distances between the stops from the fitted track.
    for (std::size_t i = 0; i < list.size(); ++i) {
        StationData& st = list[i].station;
        if (st.StopType == 1) {
            continue;
        }
        std::size_t j = i + 1;
        while (j < list.size() && list[j].station.StopType == 1) {
            ++j;
        }
        if (j >= list.size()) {
            st.NextStopDistance = 0;
            break;
        }
        const auto a = static_cast<std::size_t>(std::clamp(
            std::nearbyint(middle(st)), 0.0, static_cast<double>(fit.frameMetres.size() - 1)));
        const auto b =
            static_cast<std::size_t>(std::clamp(std::nearbyint(middle(list[j].station)), 0.0,
                                                static_cast<double>(fit.frameMetres.size() - 1)));
        st.NextStopDistance = static_cast<int>(
            std::lround(std::max(0.0, fit.frameMetres[b] - fit.frameMetres[a]) * 100));
    }
    if (static_cast<int>(list.size()) > RouteListCapacity) {
        p.notes.push_back("More than 501 stations: the rest are left out");
        list.resize(RouteListCapacity);
    }
    p.stations = std::move(list);
    p.hasStations = true;
}

} // namespace evo
