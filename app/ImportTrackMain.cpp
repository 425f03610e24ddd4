/*
 * Runs a track import from the command line in one pass: check the options, read the route and its
 * video's timing, refuse clashing file names, read the track and open data, fit, apply the result
 * as one edit, save and report. The save comes only after the edit has been accepted, so bad input
 * leaves the output file as it was. Problems end in bad(), which prints them and gives the exit
 * status, whether found here or thrown as DataError. Notes go to standard error, the summary and
 * the open data's details to standard output.
 */
#include "ImportTrackMain.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "CommandLine.h"
#include "OutputFiles.h"
#include "common/DataError.h"
#include "common/Texts.h"
#include "i18n/ProgramTexts.h"
#include "media/FFmpegVideoReader.h"
#include "media/TextCodec.h"
#include "opendata/OpenDataFiles.h"
#include "platform/FilePaths.h"
#include "studio/OpenData.h"
#include "studio/RouteEdits.h"
#include "studio/TrackFit.h"
#include "studio/TrackSyncAids.h"
#include "track/GeographicGeodesy.h"
#include "track/TimeZones.h"
#include "track/TrackFile.h"

namespace evo {

namespace {

constexpr int BadInput = 2;
constexpr int CannotWrite = 3;

// Returns the status as well as printing, so that a caller can leave with `return bad(...)`.
int bad(const std::string& text) {
    std::cerr << "evoruvozu: " << text << "\n";
    return BadInput;
}

int bad(const DataError& e) {
    std::string where = e.file();
    // The line number is added only behind a file name: "line.txt:12: text" with both, "line.txt:
    // text" without a line, the text alone without a file.
    if (!where.empty() && e.line() > 0) {
        where += ":" + std::to_string(e.line());
    }
    return bad(where.empty() ? e.text() : where + ": " + e.text());
}

// "FRAME=TIME": a frame of the video and the ISO 8601 track time it shows, or a time of day
// (in UTC or with its offset) on the day that puts it nearest `near`, as the studio's field
// takes it.
bool parseSync(const std::string& text, TrackSync& sync, double near) {
    // The first '=' divides the two parts; one at the very start means that the frame number is
    // missing.
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        return false;
    }
    int frame = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + eq, frame);
    // The number must reach right up to the '=': "12x=..." stops early and is refused, as are a
    // negative frame and one too large for an int.
    if (ec != std::errc() || end != text.data() + eq || frame < 0) {
        return false;
    }
    // A full date and time is tried first, since it needs no `near`; only a text that fails there
    // is read as a time of day.
    std::optional<double> time = parseIsoTime(text.substr(eq + 1));
    if (!time) {
        time = parseSyncTime(text.substr(eq + 1), near);
    }
    if (!time) {
        return false;
    }
    // Written only on success, so a failed parse leaves the caller's value alone.
    sync = {frame, *time};
    return true;
}

// A count with its noun in the user's language: `one` for 1, `many` for the rest.
std::string counted(const ShownText& shown, std::size_t n, const char* one, const char* many) {
    return withArgs(shown(n == 1 ? one : many), {std::to_string(n)});
}

std::string decimal(double v, int digits) {
    char buf[32];
    // A number too long for the buffer is cut by snprintf, not written past its end.
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// What the import wrote, in the user's language. `distances` counts the NextStopDistance values
// the written route has from the import (the fit's, or the open data's stations'), `slopes` its
// [Slope] stretches from the import, the shortest `slopeMetres` long.
std::string summary(const ShownText& shown, const TrackFit& fit, const Track& track,
                    std::size_t distances, std::size_t slopes, double slopeMetres) {
    // Each part is a finished phrase: counted() fills %1 with a number and its noun, then the
    // outer text takes that as its own %1. With 120 points, 3 skipped and a noise of 2.04 the
    // first reads "120 track points (3 left out), noise 2.0 m".
    const std::string parts[] = {
        withArgs(shown(EVO_TRANSLATE_NOOP("Core", "%1 (%2 left out), noise %3 m")),
                 {counted(shown, track.points.size(), EVO_TRANSLATE_NOOP("Core", "%1 track point"),
                          EVO_TRANSLATE_NOOP("Core", "%1 track points")),
                  std::to_string(track.skipped), decimal(fit.positionNoise, 1)}),
        withArgs(shown(EVO_TRANSLATE_NOOP("Core", "%1 within %2 km/h")),
                 {counted(shown, fit.speedUnits.size(),
                          EVO_TRANSLATE_NOOP("Core", "%1 film-speed stretch"),
                          EVO_TRANSLATE_NOOP("Core", "%1 film-speed stretches")),
                  decimal(fit.speedTolerance, 1)}),
        withArgs(shown(EVO_TRANSLATE_NOOP("Core", "%1 of at least %2 m")),
                 {counted(shown, slopes, EVO_TRANSLATE_NOOP("Core", "%1 slope"),
                          EVO_TRANSLATE_NOOP("Core", "%1 slopes")),
                  decimal(slopeMetres, 0)}),
        counted(shown, distances, EVO_TRANSLATE_NOOP("Core", "%1 distance between stops"),
                EVO_TRANSLATE_NOOP("Core", "%1 distances between stops")),
        counted(shown, fit.candidates.size(), EVO_TRANSLATE_NOOP("Core", "%1 candidate station"),
                EVO_TRANSLATE_NOOP("Core", "%1 candidate stations")),
    };
    std::string text;
    for (const std::string& part : parts) {
        // The separator goes before each part but the first, and is translated because languages
        // differ in their punctuation.
        text += (text.empty() ? "" : shown(EVO_TRANSLATE_NOOP("Core", "; "))) + part;
    }
    // Where each candidate stands, so the author can go there.
    for (const CandidateStation& c : fit.candidates) {
        // The line break leads, so the text ends without one and the caller adds the last.
        text += "\n" + withArgs(shown(EVO_TRANSLATE_NOOP(
                                    "Core", "  candidate station: frames %1 to %2, stood %3 s")),
                                {std::to_string(c.startFrame), std::to_string(c.endFrame),
                                 decimal(c.seconds, 0)});
    }
    return text;
}

const char* featureName(OsmPointKind kind) {
    // Whatever is not a signal is called a level crossing, so a further kind of point would need
    // its own case here.
    return kind == OsmPointKind::Signal ? "signal" : "level crossing";
}

// What the open data changed, a line each, on standard output.
void describe(const ShownText& shown, const OpenDataProposal& p, const std::string& gtfs) {
    // The flag is tested, not the list: an elevation model that gave no slopes is still reported,
    // with a count of 0.
    if (p.hasSlopes) {
        std::printf(
            "%s\n",
            withArgs(shown(EVO_TRANSLATE_NOOP("Core", "elevation model: %1, heights smoothed over "
                                                      "%2 m")),
                     {counted(shown, p.slopes.size(), EVO_TRANSLATE_NOOP("Core", "%1 slope"),
                              EVO_TRANSLATE_NOOP("Core", "%1 slopes")),
                      decimal(p.slopeSmoothMetres, 0)})
                .c_str());
    }
    if (!p.chosenTrip.empty()) {
        std::printf("%s: trip %s of %zu near the track; %s\n", gtfs.c_str(), p.chosenTrip.c_str(),
                    p.trips.size(), p.timeFields.c_str());
    }
    if (p.hasStations) {
        for (const ProposedStation& s : p.stations) {
            // The station's own Name is in the route file's encoding, CP932, and is converted only
            // when there is no UTF-8 name. The temporary strings behind c_str() last until printf
            // returns, so they must stay inside this call.
            std::printf("station %s: frames %d to %d, %s%s%s%s\n",
                        s.nameUtf8.empty() ? cp932ToUtf8(s.station.Name).c_str()
                                           : s.nameUtf8.c_str(),
                        s.station.StartFrame, s.station.EndFrame,
                        s.station.StopType == 1 ? "passing, " : "", s.source.c_str(),
                        s.estimate.empty() ? "" : "; ", s.estimate.c_str());
        }
    }
    if (p.hasLimits) {
        std::printf(
            "%s\n",
            withArgs(shown(EVO_TRANSLATE_NOOP("Core", "OSM: %1, %2")),
                     {counted(shown, p.limits.size(), EVO_TRANSLATE_NOOP("Core", "%1 speed limit"),
                              EVO_TRANSLATE_NOOP("Core", "%1 speed limits")),
                      counted(shown, p.tunnels.size(), EVO_TRANSLATE_NOOP("Core", "%1 tunnel"),
                              EVO_TRANSLATE_NOOP("Core", "%1 tunnels"))})
                .c_str());
    }
    for (const LineFeature& f : p.features) {
        std::printf("%s at frame %d%s%s (OSM node %lld)\n", featureName(f.kind), f.frame,
                    f.name.empty() ? "" : " ", f.name.c_str(), f.osmId);
    }
}

} // namespace

int runImportTrack(const CommandLine& line) {
    const std::string trackFile = line.value("--import-track");
    const std::string routeFile = line.value("--route");
    if (!line.operands.empty()) {
        return bad("unexpected argument '" + line.operands.front() + "'");
    }
    if (line.has("--trip") && !line.has("--gtfs")) {
        return bad("--trip goes with --gtfs FEED");
    }
    if (routeFile.empty() || !line.has("--sync")) {
        return bad("--import-track needs --sync FRAME=TIME and --route FILE");
    }
    TrackSync sync;
    // This first parse only checks the form, so that a mistyped --sync is refused before a file is
    // opened. The track is not read yet, so `near` is 0 and the day given to a bare time of day is
    // provisional.
    if (!parseSync(line.value("--sync"), sync, 0)) {
        return bad("--sync " + line.value("--sync") +
                   ": give FRAME=TIME, a frame number and an ISO 8601 time such as "
                   "1200=2026-05-01T10:02:03Z, or a time of day such as 1200=19:02:03+09:00");
    }
    // Without --out the route file is rewritten in place.
    const std::string outFile = line.value("--out", routeFile);
    const auto texts = std::make_shared<ProgramTexts>(chosenLanguage(savedLanguageChoice()),
                                                      programDirectory(nullptr));
    // The lambda holds its own share of the texts, so they live as long as a copy of `shown` does.
    const ShownText shown = [texts](const char* english) {
        return texts->text(CoreTextContext, english);
    };
    try {
        RouteEditor editor(RouteDocument::load(routeFile));
        const RouteDocument& doc = editor.document();

        // The video the route names, relative to the route file's folder.
        const auto& path = doc.setting(RouteSetting::Path);
        if (!path || path->empty()) {
            return bad(routeFile + ": the route names no video ([Path]): its frame rate is needed");
        }
        // A bare name such as "line.txt" has an empty parent path; "." then stands for the working
        // folder.
        const std::string dir = std::filesystem::path(routeFile).parent_path().string();
        const std::string videoPath = resolveDataPath(dir.empty() ? "." : dir, *path);
        FFmpegVideoReader video;
        // The order matters: the counts are asked for only once the video is open. Writing the
        // rate's test as !(rate > 0) also refuses NaN, which `rate <= 0` would let through.
        if (videoPath.empty() || !video.open(videoPath) || video.frameCount() <= 0 ||
            !(video.frameRate() > 0)) {
            return bad(routeFile + ": the route's video " + *path + " cannot be read");
        }
        // Frame rate and count are copied before close(); the fit works from these two numbers and
        // needs no pictures.
        const VideoTiming timing{video.frameRate(), video.frameCount()};
        video.close();

        // The written route must not replace the track, the video it was fitted from or the
        // open data.
        std::vector<NamedFile> inputs{{"--import-track", trackFile},
                                      {"the route's video", videoPath}};
        for (const char* option : {"--dem", "--gtfs", "--osm"}) {
            if (line.has(option)) {
                inputs.push_back({option, line.value(option)});
            }
        }
        // The backup counts as an output of its own: with --out line.txt, a track kept as
        // line.txt.bak would be lost to the backup, so that pair is refused.
        std::string clash;
        // The route file itself is rewritten in place on purpose, its old bytes kept as .bak.
        if (!checkOutputFiles(
                inputs, {{"--out", outFile}, {"--out (its backup)", outFile + ".bak"}}, clash)) {
            return bad(clash);
        }

        const Track track = readTrackFile(trackFile);
        if (!track.points.empty()) {
            // A time of day alone falls on the day nearest the track's first point.
            parseSync(line.value("--sync"), sync, track.points.front().time);
        }
        const GeographicGeodesy geodesy;
        // The open data, each kept only near the track and where the line runs on beyond it.
        const TrackArea area = openDataArea(track, sync, timing);
        // `sources` only points at the data; dem, feed and osm below own it and must outlive the
        // call of importOpenData.
        OpenDataSources sources;
        // Names from the open data are UTF-8, while the route file holds CP932.
        sources.routeText = [](std::string_view text) { return utf8ToCp932(text); };
        std::unique_ptr<ElevationModel> dem;
        std::optional<GtfsFeed> feed;
        std::optional<OsmExtract> osm;
        if (line.has("--dem")) {
            dem = openElevationModel(line.value("--dem"));
            sources.dem = dem.get();
        }
        if (line.has("--gtfs")) {
            feed = readGtfs(line.value("--gtfs"), area);
            sources.gtfs = &*feed;
            sources.tripId = line.value("--trip");
        }
        if (line.has("--osm")) {
            osm = readOsm(line.value("--osm"), area);
            sources.osm = &*osm;
        }
        const OpenDataImport import =
            importOpenData(doc, track, geodesy, sync, timing, sources, zoneOffsetAt);
        const TrackFit& fit = import.fit;
        const OpenDataProposal& proposal = import.proposal;
        // All changes go in as a single edit built from the route as loaded. If it is refused,
        // nothing has been saved yet and the file on disk is untouched.
        if (!editor.push(openDataImportEdit(doc, import))) {
            return bad(routeFile + (import.hasOpenData
                                        ? ": the fitted and open data's lists do not fit in the "
                                          "route file"
                                        : ": the fitted lists do not fit in the route file"));
        }
        // The inner try gives a failed save its own status, 3, apart from the 2 of bad input.
        try {
            saveFileKeepingBackup(outFile, editor.document().toBytes());
        } catch (const SaveError& e) {
            std::cerr << "evoruvozu: " << e.what() << "\n";
            return CannotWrite;
        }
        // The frames covered are named in the user's language; the other notes as they are.
        const std::string coverage = coverageNote(fit, [](const char* text) { return text; });
        for (const std::string& note : fit.notes) {
            // `coverage` is the note built with the texts left in English, so an equal entry in
            // fit.notes is the coverage note, and only that one is built again in the user's
            // language.
            std::cerr << "evoruvozu: " << (note == coverage ? coverageNote(fit, shown) : note)
                      << "\n";
        }
        for (const std::string& note : proposal.notes) {
            std::cerr << "evoruvozu: " << note << "\n";
        }
        // The distances between stops the written route has from the import: the open data's
        // stations carry their own, else the fit's.
        std::size_t distances = fit.nextStopDistances.size();
        // Counted in the edited document, not in the proposal. A NextStopDistance of 0 means that
        // the station has none, so it is left out.
        if (proposal.hasStations) {
            distances = 0;
            for (const RouteEntry& e : editor.document().entries(RouteList::Station)) {
                distances += std::get<StationData>(e).NextStopDistance > 0 ? 1 : 0;
            }
        }
        // The slopes written: the elevation model's where it gave them, else the track's.
        std::size_t slopes = fit.slopes.size();
        double slopeMetres = fit.minSlopeMetres;
        if (proposal.hasSlopes) {
            const auto& written = editor.document().entries(RouteList::Slope);
            slopes = written.size();
            slopeMetres = 0;
            // Gives the distance along the line at a frame. The clamp keeps a slope that ends past
            // the table inside it: with 1000 entries, frame 1000 reads entry 999.
            const auto metresAt = [&](int frame) {
                return fit.frameMetres[static_cast<std::size_t>(
                    std::clamp(frame, 0, static_cast<int>(fit.frameMetres.size()) - 1))];
            };
            for (std::size_t i = 0; i < written.size(); ++i) {
                const SlopeData& sl = std::get<SlopeData>(written[i]);
                const double m = metresAt(sl.EndFrame) - metresAt(sl.StartFrame);
                // The first slope sets the value; taking the minimum with the initial 0 would keep
                // it at 0 for good.
                slopeMetres = i == 0 ? m : std::min(slopeMetres, m);
            }
            // Rounded down because the summary says "at least": a shortest slope of 249.7 m must
            // read 249, where decimal() alone would print 250. With no slopes written it stays 0.
            slopeMetres = std::floor(std::max(0.0, slopeMetres));
        }
        std::cout << outFile << ": " << summary(shown, fit, track, distances, slopes, slopeMetres)
                  << "\n";
        // The lines that follow are written with printf; flushing first keeps the summary ahead of
        // them.
        std::cout.flush();
        if (import.hasOpenData) {
            describe(shown, proposal, line.value("--gtfs"));
        }
        return 0;
    } catch (const DataError& e) {
        // A DataError from the calls above ends here, whatever the step, and is printed with its
        // file and line where it has them.
        return bad(e);
    }
}

} // namespace evo
