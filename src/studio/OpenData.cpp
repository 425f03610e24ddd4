/*
 * Builds proposed route lists from a fitted track and its open data, and turns a proposal into one
 * edit. One TrackPath carries the proposing: it is first lengthened along the railway ways, then
 * the OSM, slope and station steps place things through it, so that order must hold. openDataEdit
 * acts on the proposal's flags, and a list whose flag is unset stays as the route has it. The area
 * functions stand apart from this: trackArea writes the cell keys that TrackArea::contains looks
 * up, so both must number cells alike.
 */
#include "studio/OpenData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "studio/OpenDataParts.h"
#include "studio/StopDistances.h"
#include "studio/TrackPath.h"

namespace evo {

namespace {

// Holds for latitude everywhere; a degree of longitude is this times the cosine of the latitude,
// hence the divisions by a cosine below.
constexpr double MetresPerDegree = 111'194.9;

constexpr int Tick = 30; // ticks of the route's clock a second

// Each stop's NextStopDistance as the drive runs it: the film distance on the route's own film
// speeds from its platform's middle to the next stop's, so every stop mark lands inside its
// window whether or not the track's film speeds were put in first.
void filmStopDistances(const RouteDocument& doc, std::vector<RouteEntry>& stations) {
    // Entries of StopType 1 are passed over both as start and as target: they keep the
    // NextStopDistance they came with, and the stop before them measures across them to the next
    // stop of another type.
    for (std::size_t i = 0; i < stations.size(); ++i) {
        auto& st = std::get<StationData>(stations[i]);
        if (st.StopType == 1) {
            continue;
        }
        std::size_t j = i + 1;
        while (j < stations.size() && std::get<StationData>(stations[j]).StopType == 1) {
            ++j;
        }
        // Only entries of StopType 1 can follow here, so leaving the loop skips no stop.
        if (j >= stations.size()) {
            st.NextStopDistance = 0;
            break;
        }
        const long long cm = filmDistance(doc, platformMiddle(st),
                                          platformMiddle(std::get<StationData>(stations[j])));
        // A negative result leaves the station's value as it came; the cap keeps the conversion to
        // int in range.
        if (cm >= 0) {
            st.NextStopDistance = static_cast<int>(std::min<long long>(cm, 2'000'000'000));
        }
    }
}

// The clock's start that the trip's times want: before the first stop's announcement and its
// departure as a new route has it (10 s before the one, 30 s before the other). Nothing when
// the route's start already comes within the hour before that departure, or no stop has times.
std::optional<int> startTimeFor(const RouteDocument& doc, const std::vector<RouteEntry>& stations) {
    // The first entry that is not of StopType 1 decides alone, as each path below it returns.
    for (const RouteEntry& e : stations) {
        const auto& st = std::get<StationData>(e);
        if (st.StopType == 1) {
            continue;
        }
        if (st.DepartTime <= 0) {
            return std::nullopt;
        }
        const std::optional<int> now = doc.settingInt(RouteSetting::StartTime);
        // At 30 ticks a second an hour is 108000 ticks: for a departure at 972000 (9:00:00) a
        // start from 864000 (8:00:00) up to 971999 is kept.
        if (now && *now < st.DepartTime && *now >= st.DepartTime - 3600 * Tick) {
            return std::nullopt;
        }
        // The earlier of the two wins, and never below 0. Announced at 971000 and departing at
        // 972000: min(970700, 971100) gives 970700.
        return std::max(0, std::min(st.AnnounceTime - 10 * Tick, st.DepartTime - 30 * Tick));
    }
    return std::nullopt;
}

long long cellKey(long long row, long long column) {
    return row * 1'000'000'007LL + column;
}

} // namespace

bool TrackArea::contains(double latitude, double longitude) const {
    // Written as a negated "inside" test so that a NaN coordinate is turned away too, before it
    // could be cast to an integer.
    if (!(latitude >= minLatitude && latitude <= maxLatitude && longitude >= minLongitude &&
          longitude <= maxLongitude)) {
        return false;
    }
    // Floor, not a plain cast, which would fold the cells on both sides of zero into one.
    const auto row = static_cast<long long>(std::floor(latitude / cellDegrees));
    const auto column = static_cast<long long>(std::floor(longitude / cellDegrees));
    // Relies on the keys being sorted. An area made from an empty track has no keys, so it
    // contains nothing.
    return std::binary_search(cells.begin(), cells.end(), cellKey(row, column));
}

TrackArea trackArea(const Track& track, double marginMetres, double endMetres) {
    TrackArea a;
    if (track.points.empty()) {
        return a;
    }
    const double margin = marginMetres / MetresPerDegree;
    // A cell is at least twice the margin, so a margin box touches at most two rows. For 300 m the
    // margin is about 0.0027 degrees and the cell about 0.0054.
    a.cellDegrees = std::max(0.002, 2 * margin);
    a.minLatitude = a.maxLatitude = track.points.front().latitude;
    a.minLongitude = a.maxLongitude = track.points.front().longitude;
    for (const TrackPoint& p : track.points) {
        a.minLatitude = std::min(a.minLatitude, p.latitude);
        a.maxLatitude = std::max(a.maxLatitude, p.latitude);
        a.minLongitude = std::min(a.minLongitude, p.longitude);
        a.maxLongitude = std::max(a.maxLongitude, p.longitude);
    }
    // The floor of 0.01 keeps the longitude margin finite near the poles.
    const double midCos =
        std::max(0.01, std::cos((a.minLatitude + a.maxLatitude) / 2 * M_PI / 180));
    const double lonMargin = margin / midCos;
    a.minLatitude -= margin;
    a.maxLatitude += margin;
    a.minLongitude -= lonMargin;
    a.maxLongitude += lonMargin;
    // Every cell that a disc of the margin around any point of the line touches: the line is
    // walked in steps of a fraction of a cell, each step marking the cells of its margin box.
    const double stepDeg = a.cellDegrees / 4;
    // Adds the cells of the margin box around one position. Repeats are expected, as neighbouring
    // steps mark mostly the same cells; they are removed later.
    auto mark = [&](double lat, double lon) {
        const double lm = margin / std::max(0.01, std::cos(lat * M_PI / 180));
        const auto r0 = static_cast<long long>(std::floor((lat - margin) / a.cellDegrees));
        const auto r1 = static_cast<long long>(std::floor((lat + margin) / a.cellDegrees));
        const auto c0 = static_cast<long long>(std::floor((lon - lm) / a.cellDegrees));
        const auto c1 = static_cast<long long>(std::floor((lon + lm) / a.cellDegrees));
        for (long long r = r0; r <= r1; ++r) {
            for (long long c = c0; c <= c1; ++c) {
                a.cells.push_back(cellKey(r, c));
            }
        }
    };
    for (std::size_t i = 0; i < track.points.size(); ++i) {
        const TrackPoint& p = track.points[i];
        mark(p.latitude, p.longitude);
        if (i + 1 < track.points.size()) {
            const TrackPoint& q = track.points[i + 1];
            const double span =
                std::max(std::fabs(q.latitude - p.latitude), std::fabs(q.longitude - p.longitude));
            // Dividing by steps + 1 below keeps the spacing under stepDeg and leaves q to the next
            // round. With a step of 0.00135 and a span of 0.01 there are 7 steps, at 1/8 to 7/8 of
            // the way.
            const int steps = std::min(100000, static_cast<int>(span / stepDeg));
            for (int k = 1; k <= steps; ++k) {
                const double u = static_cast<double>(k) / (steps + 1);
                mark(p.latitude + u * (q.latitude - p.latitude),
                     p.longitude + u * (q.longitude - p.longitude));
            }
        }
        // Dropping repeats along the way bounds the memory a long track takes; the final sort is
        // still needed, since more keys follow.
        if (a.cells.size() > 4'000'000) {
            std::sort(a.cells.begin(), a.cells.end());
            a.cells.erase(std::unique(a.cells.begin(), a.cells.end()), a.cells.end());
        }
    }
    // Discs of endMetres around the ends, cell by cell.
    const double reach = std::min(endMetres, 200'000.0) / MetresPerDegree;
    for (const TrackPoint* p : {&track.points.front(), &track.points.back()}) {
        if (reach <= margin) {
            break;
        }
        const double c = std::max(0.01, std::cos(p->latitude * M_PI / 180));
        // Half a cell a step passes over no row or column. The disc test brings dx back to degrees
        // of latitude by the cosine.
        for (double dy = -reach; dy <= reach; dy += a.cellDegrees / 2) {
            for (double dx = -reach / c; dx <= reach / c; dx += a.cellDegrees / 2) {
                if (dy * dy + dx * dx * c * c <= reach * reach) {
                    mark(p->latitude + dy, p->longitude + dx);
                }
            }
        }
        // The box must grow with the discs, because contains() tests it before the cells.
        a.minLatitude = std::min(a.minLatitude, p->latitude - reach);
        a.maxLatitude = std::max(a.maxLatitude, p->latitude + reach);
        a.minLongitude = std::min(a.minLongitude, p->longitude - reach / c);
        a.maxLongitude = std::max(a.maxLongitude, p->longitude + reach / c);
    }
    std::sort(a.cells.begin(), a.cells.end());
    a.cells.erase(std::unique(a.cells.begin(), a.cells.end()), a.cells.end());
    return a;
}

std::optional<int> osmSpeed(std::string_view tag) {
    while (!tag.empty() && tag.front() == ' ') {
        tag.remove_prefix(1);
    }
    int value = 0;
    std::size_t i = 0;
    // The bound on value stops the sum before it can overflow. Digits left over fall into the
    // unit, but the number is then above 1000 and refused anyway.
    while (i < tag.size() && tag[i] >= '0' && tag[i] <= '9' && value < 100000) {
        value = value * 10 + (tag[i] - '0');
        ++i;
    }
    if (i == 0 || value <= 0 || value > 1000) {
        return std::nullopt;
    }
    std::string_view unit = tag.substr(i);
    while (!unit.empty() && unit.front() == ' ') {
        unit.remove_prefix(1);
    }
    // The unit must match to the letter, so "80;60" gives nothing, while "80 " passes because the
    // blank is stripped first.
    if (unit.empty() || unit == "km/h" || unit == "kmh" || unit == "kph") {
        return value;
    }
    if (unit == "mph") {
        // "50 mph" is 80.47 km/h and gives 80.
        return static_cast<int>(std::lround(value * 1.609344));
    }
    return std::nullopt;
}

std::vector<std::optional<GeoPoint>> framePositions(const TrackFit& fit, const OsmExtract* osm,
                                                    const std::vector<double>& frames) {
    std::vector<std::optional<GeoPoint>> out(frames.size());
    TrackPath path(fit);
    if (path.empty()) {
        return out;
    }
    // Only this local path is lengthened; the fit stays as it is.
    if (osm != nullptr) {
        extendAlongWays(path, *osm, fit);
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        out[i] = path.position(frames[i]);
    }
    return out;
}

OpenDataProposal proposeOpenData(const RouteDocument& doc, const TrackFit& fit,
                                 const OpenDataSources& sources) {
    OpenDataProposal p;
    TrackPath path(fit);
    // Returning here leaves every flag unset, so the proposal changes no list, and the steps below
    // can count on a path with frames.
    if (path.empty()) {
        p.notes.push_back("The track gives no positions for the video: nothing placed");
        return p;
    }
    std::vector<OsmStretch> stretches;
    // Starts as the track's own frames and widens only where the ways lead on; the slopes are
    // given it along with the lengthened path.
    RailFrames rail{path.firstFrame(), path.lastFrame()};
    if (sources.osm != nullptr) {
        // Must come before the matching, which samples the path from its first frame to its last.
        rail = extendAlongWays(path, *sources.osm, fit);
        stretches = matchOsmWays(*sources.osm, fit, path);
        proposeFromOsm(p, *sources.osm, fit, path, stretches);
    }
    if (sources.dem != nullptr) {
        proposeSlopes(p, *sources.dem, fit, path, stretches, rail);
    }
    // Runs whichever sources are given, even none.
    proposeStations(p, doc, fit, path, sources);
    p.firstFrame = path.firstFrame();
    p.lastFrame = path.lastFrame();
    return p;
}

std::unique_ptr<RouteEdit> openDataEdit(const RouteDocument& doc, const TrackFit& fit,
                                        const OpenDataProposal& proposal, std::string label) {
    auto group = std::make_unique<EditGroup>(std::move(label));
    if (proposal.hasSlopes) {
        // The route's slopes where the track has no points stay.
        std::vector<RouteEntry> slopes, after;
        const int frames = static_cast<int>(fit.frameMetres.size());
        for (const RouteEntry& e : doc.entries(RouteList::Slope)) {
            const auto& s = std::get<SlopeData>(e);
            // A slope that reaches into the proposal's frames is dropped whole. The kept ones go
            // before and after the proposed ones, so the list stays in frame order.
            if (s.EndFrame <= proposal.firstFrame && proposal.firstFrame > 0) {
                slopes.push_back(e);
            } else if (s.StartFrame >= proposal.lastFrame && proposal.lastFrame + 1 < frames) {
                after.push_back(e);
            }
        }
        slopes.insert(slopes.end(), proposal.slopes.begin(), proposal.slopes.end());
        slopes.insert(slopes.end(), after.begin(), after.end());
        group->add(std::make_unique<ReplaceList>(RouteList::Slope, std::move(slopes), "Slopes"));
    }
    // A set flag with an empty list clears the route's limits.
    if (proposal.hasLimits) {
        std::vector<RouteEntry> limits(proposal.limits.begin(), proposal.limits.end());
        group->add(std::make_unique<ReplaceList>(RouteList::SpeedLimit, std::move(limits),
                                                 "Speed limits"));
    }
    if (proposal.hasTunnels) {
        std::vector<RouteEntry> tunnels(proposal.tunnels.begin(), proposal.tunnels.end());
        group->add(std::make_unique<ReplaceList>(RouteList::Tunnel, std::move(tunnels), "Tunnels"));
    }
    if (proposal.hasStations) {
        std::vector<RouteEntry> stations;
        for (const ProposedStation& s : proposal.stations) {
            stations.push_back(s.station);
        }
        filmStopDistances(doc, stations);
        // The trip's times replace the timetable: the clock starts before its first departure.
        const std::optional<int> start =
            proposal.chosenTrip.empty() ? std::nullopt : startTimeFor(doc, stations);
        group->add(
            std::make_unique<ReplaceList>(RouteList::Station, std::move(stations), "Stations"));
        if (start) {
            group->add(
                std::make_unique<ChangeSetting>(RouteSetting::StartTime, std::to_string(*start)));
        }
    }
    return group;
}

} // namespace evo
