#include "ImportTrackMain.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "CommandLine.h"
#include "OutputFiles.h"
#include "common/DataError.h"
#include "media/FFmpegVideoReader.h"
#include "platform/FilePaths.h"
#include "studio/RouteEdits.h"
#include "studio/TrackFit.h"
#include "track/GeographicGeodesy.h"
#include "track/TrackFile.h"

namespace evo {

namespace {

constexpr int BadInput = 2;
constexpr int CannotWrite = 3;

int bad(const std::string& text) {
    std::cerr << "evoruvozu: " << text << "\n";
    return BadInput;
}

int bad(const DataError& e) {
    std::string where = e.file();
    if (!where.empty() && e.line() > 0) {
        where += ":" + std::to_string(e.line());
    }
    return bad(where.empty() ? e.text() : where + ": " + e.text());
}

// "FRAME=TIME": a frame of the video and the ISO 8601 track time it shows.
bool parseSync(const std::string& text, TrackSync& sync) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        return false;
    }
    int frame = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + eq, frame);
    if (ec != std::errc() || end != text.data() + eq || frame < 0) {
        return false;
    }
    std::optional<double> time = parseIsoTime(text.substr(eq + 1));
    if (!time) {
        return false;
    }
    sync = {frame, *time};
    return true;
}

std::string summary(const TrackFit& fit, const Track& track) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "%zu track points (%d left out), noise %.1f m; %zu film-speed stretches "
                  "within %.1f km/h; %zu slopes of at least %.0f m; %zu distances between "
                  "stops; %zu candidate stations",
                  track.points.size(), track.skipped, fit.positionNoise, fit.speedUnits.size(),
                  fit.speedTolerance, fit.slopes.size(), fit.minSlopeMetres,
                  fit.nextStopDistances.size(), fit.candidates.size());
    return buf;
}

} // namespace

int runImportTrack(const CommandLine& line) {
    const std::string trackFile = line.value("--import-track");
    const std::string routeFile = line.value("--route");
    if (!line.operands.empty()) {
        return bad("unexpected argument '" + line.operands.front() + "'");
    }
    if (routeFile.empty() || !line.has("--sync")) {
        return bad("--import-track needs --sync FRAME=TIME and --route FILE");
    }
    TrackSync sync;
    if (!parseSync(line.value("--sync"), sync)) {
        return bad("--sync " + line.value("--sync") +
                   ": give FRAME=TIME, a frame number and an ISO 8601 time such as "
                   "1200=2026-05-01T10:02:03Z");
    }
    const std::string outFile = line.value("--out", routeFile);
    try {
        RouteEditor editor(RouteDocument::load(routeFile));
        const RouteDocument& doc = editor.document();

        // The video the route names, relative to the route file's folder.
        const auto& path = doc.setting(RouteSetting::Path);
        if (!path || path->empty()) {
            return bad(routeFile + ": the route names no video ([Path]): its frame rate is needed");
        }
        const std::string dir = std::filesystem::path(routeFile).parent_path().string();
        const std::string videoPath = resolveDataPath(dir.empty() ? "." : dir, *path);
        FFmpegVideoReader video;
        if (videoPath.empty() || !video.open(videoPath) || video.frameCount() <= 0 ||
            !(video.frameRate() > 0)) {
            return bad(routeFile + ": the route's video " + *path + " cannot be read");
        }
        const VideoTiming timing{video.frameRate(), video.frameCount()};
        video.close();

        // The written route must not replace the track or the video it was fitted from.
        std::string clash;
        // The route file itself is rewritten in place on purpose, its old bytes kept as .bak.
        if (!checkOutputFiles({{"--import-track", trackFile}, {"the route's video", videoPath}},
                              {{"--out", outFile}, {"--out (its backup)", outFile + ".bak"}},
                              clash)) {
            return bad(clash);
        }

        const Track track = readTrackFile(trackFile);
        const GeographicGeodesy geodesy;
        const TrackFit fit =
            fitTrack(track, geodesy, sync, timing, stationsOf(doc), speedUnitsOf(doc));
        if (!editor.push(trackImportEdit(doc, fit))) {
            return bad(routeFile + ": the fitted lists do not fit in the route file");
        }
        try {
            saveFileKeepingBackup(outFile, editor.document().toBytes());
        } catch (const SaveError& e) {
            std::cerr << "evoruvozu: " << e.what() << "\n";
            return CannotWrite;
        }
        for (const std::string& note : fit.notes) {
            std::cerr << "evoruvozu: " << note << "\n";
        }
        std::cout << outFile << ": " << summary(fit, track) << "\n";
        return 0;
    } catch (const DataError& e) {
        return bad(e);
    }
}

} // namespace evo
