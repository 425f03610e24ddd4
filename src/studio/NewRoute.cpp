/*
 * Sets up a new scenario folder from an installed demo and derives its route document from the
 * demo's. makeRouteFolder comes first, because it refuses a folder that already holds anything;
 * placeRouteVideo then adds the video. newRouteDocument only reads the demo's route file and
 * returns the changed document in memory, so writing it out is left to the caller. The film speed
 * and [FrameRate] helpers treat a frame rate that is not above 0 as 30.
 */
#include "studio/NewRoute.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "common/DataError.h"

namespace evo {

namespace fs = std::filesystem;

namespace {

// The demo's files that every route of its train needs, beside the train and route files.
constexpr const char* SharedFiles[] = {"mascon.txt", "string.txt", "operation.txt"};
// Mirrored with hard links where possible, unlike the files above, which get copies of their own;
// a folder the demo lacks is skipped.
constexpr const char* SharedFolders[] = {"image", "sound", "move"};

// The prefix becomes the start of a file name, so separators and dots are refused. The explicit
// ranges keep the test independent of the locale and well defined for negative char values.
bool plainPrefix(const std::string& prefix) {
    return !prefix.empty() && std::all_of(prefix.begin(), prefix.end(), [](char ch) {
        return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
               ch == '-' || ch == '_';
    });
}

// A hard link, or a copy when the file systems differ.
void linkOrCopy(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    // Any failure to link leads to the copy, including a target that already exists, which the
    // copy overwrites. Only the copy's error is reported.
    if (ec) {
        ec.clear();
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    }
    if (ec) {
        throw SaveError("cannot copy " + from.string() + " to " + to.string() + ": " +
                        ec.message());
    }
}

// A copy of its own: the text files are the ones a user edits, often in an editor that writes
// in place, which would change the demo's file through a hard link.
void copyOwn(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        throw SaveError("cannot copy " + from.string() + " to " + to.string() + ": " +
                        ec.message());
    }
}

void mirrorFolder(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to, ec);
    // The walk reaches a folder before its contents, so each target folder is made before files go
    // into it. Advancing with increment(ec) keeps a read error out of filesystem_error; it ends
    // the loop and is raised below as SaveError.
    for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path target = to / it->path().lexically_relative(from);
        // Kept apart from ec so that an entry whose type cannot be read is passed over without
        // ending the walk.
        std::error_code kind;
        if (it->is_directory(kind)) {
            fs::create_directories(target, kind);
        } else if (it->is_regular_file(kind)) {
            linkOrCopy(it->path(), target);
        }
    }
    if (ec) {
        throw SaveError("cannot read " + from.string() + ": " + ec.message());
    }
}

} // namespace

// The same place as NewRouteVideoName, so the two must change together. It is joined from parts
// because a backslash separates folders only on Windows.
fs::path newRouteVideoPath(const fs::path& folder) {
    return folder / "video" / "route.avi";
}

std::string newRouteProblem(const NewRouteRequest& r) {
    std::error_code ec;
    if (!plainPrefix(r.prefix)) {
        return "the train prefix '" + r.prefix + "' may hold only letters, digits, '-' and '_'";
    }
    if (r.folder.empty()) {
        return "no folder is given for the new route";
    }
    if (fs::exists(r.folder, ec) &&
        (!fs::is_directory(r.folder, ec) || !fs::is_empty(r.folder, ec))) {
        return r.folder.string() + " already exists and is not an empty folder";
    }
    // The route file is needed by newRouteDocument, though it is never copied. operation.txt is
    // not demanded here, and makeRouteFolder copies it only if present.
    for (const std::string& name : {r.demoPrefix + "_train.txt", r.demoPrefix + "_line.txt",
                                    std::string("mascon.txt"), std::string("string.txt")}) {
        if (!fs::is_regular_file(r.demoFolder / name, ec)) {
            return "the demo scenario " + r.demoFolder.string() + " has no " + name;
        }
    }
    return {};
}

void makeRouteFolder(const NewRouteRequest& r) {
    // Checked before anything is written, so a refused request leaves the disk as it was.
    const std::string problem = newRouteProblem(r);
    if (!problem.empty()) {
        throw SaveError(problem);
    }
    std::error_code ec;
    fs::create_directories(r.folder / "video", ec);
    if (ec) {
        throw SaveError("cannot make the folder " + r.folder.string() + ": " + ec.message());
    }
    copyOwn(r.demoFolder / (r.demoPrefix + "_train.txt"), r.folder / (r.prefix + "_train.txt"));
    for (const char* name : SharedFiles) {
        if (fs::is_regular_file(r.demoFolder / name, ec)) {
            copyOwn(r.demoFolder / name, r.folder / name);
        }
    }
    for (const char* name : SharedFolders) {
        if (fs::is_directory(r.demoFolder / name, ec)) {
            mirrorFolder(r.demoFolder / name, r.folder / name);
        }
    }
}

void placeRouteVideo(const fs::path& video, const fs::path& folder) {
    const fs::path target = newRouteVideoPath(folder);
    std::error_code ec;
    // Tested before the removal below, which would otherwise delete the link and hide it.
    if (fs::is_symlink(target, ec)) {
        throw SaveError(target.string() + " is a symbolic link: the route's video must be a file "
                                          "inside the scenario folder");
    }
    fs::create_directories(target.parent_path(), ec);
    // A hard link cannot be made over an existing name, and copying onto an old video could write
    // into data it shares with another file.
    fs::remove(target, ec);
    // The source itself may be a link: the file it names is what goes into the folder.
    const fs::path real = fs::canonical(video, ec);
    // If the source cannot be resolved, the path is used as given and linkOrCopy raises the error.
    linkOrCopy(ec ? video : real, target);
}

int newRouteFilmSpeed(double frameRate) {
    const double fps = frameRate > 0 ? frameRate : 30;
    // 25 frames a second gives 1800 / 25 = 72 km/h; the floor of 1 keeps very high rates from
    // rounding to 0.
    return std::max(1, static_cast<int>(std::lround(NewRouteFilmSpeed * 30 / fps)));
}

int newRouteFrameRate(double frameRate) {
    const double fps = frameRate > 0 ? frameRate : 30;
    // Whole ticks per frame: 12 frames a second gives 2.5, rounded to 3, and so 10. The lower
    // bound also prevents a division by zero at high rates, as 120 would round to 0 ticks.
    const int ticks = std::clamp(static_cast<int>(std::lround(30 / fps)), 1, 30);
    return 30 / ticks;
}

RouteDocument newRouteDocument(const NewRouteRequest& r, int frames, double frameRate) {
    RouteDocument doc = RouteDocument::load(r.demoFolder / (r.demoPrefix + "_line.txt"));
    const double fps = frameRate > 0 ? frameRate : 30;
    // At least 1, even for a video of no frames or one.
    const int last = std::max(frames - 1, 1);
    // Eight seconds, but at most a quarter of the video, so the two platforms stay apart: with 401
    // frames at 30 a second they are 0 to 100 and 300 to 400.
    const int platform = std::min(static_cast<int>(std::lround(8 * fps)), last / 4);

    // Times are in ticks of 1/30 s; without a start time in the model, 10:00:00 is used.
    const int startTime = doc.settingInt(RouteSetting::StartTime).value_or(10 * 3600 * 30);
    StationData first;
    first.Name = r.firstStation;
    first.StartFrame = 0;
    first.EndFrame = platform;
    first.AnnounceTime = startTime + 10 * 30;
    first.DepartTime = startTime + 30 * 30;
    StationData second;
    second.Name = r.lastStation;
    second.StartFrame = last - platform;
    second.EndFrame = last;
    // Arrival about when the video ends, then a minute at the platform.
    second.AnnounceTime = first.DepartTime + static_cast<int>(std::lround(frames / fps * 30));
    second.DepartTime = second.AnnounceTime + 60 * 30;
    // The distance the film speed covers from the middle of one platform to the other's: each
    // frame runs the film speed for one tick of 1/30 s, 1/1.08 cm per km/h.
    const double middles =
        (second.StartFrame + second.EndFrame) / 2.0 - (first.StartFrame + first.EndFrame) / 2.0;
    const int film = newRouteFilmSpeed(fps);
    // In centimetres: 9000 frames at 30 a second put the middles at 120 and 8879, so 8759 x 60 /
    // 1.08 gives 486611, about 4.87 km.
    first.NextStopDistance = static_cast<int>(std::lround(middles * film / 1.08));

    auto set = [&doc](RouteSetting s, const std::string& value) {
        if (!doc.setSetting(s, value)) {
            throw DataError("the new route cannot hold the value '" + value + "'", doc.fileName(),
                            0);
        }
    };
    // An empty name keeps the model's line name.
    if (!r.lineName.empty()) {
        set(RouteSetting::LineName, r.lineName);
    }
    set(RouteSetting::StartPos, std::to_string(first.StartFrame));
    set(RouteSetting::FrameRate, std::to_string(newRouteFrameRate(fps)));
    set(RouteSetting::Path, NewRouteVideoName);
    set(RouteSetting::Pre_Time, "0");

    doc.replaceList(RouteList::Station, {first, second});
    // Must be the film speed used for NextStopDistance above, or the distance would no longer
    // match the video.
    doc.replaceList(RouteList::SpeedUnit, {Speed_UnitData{0, last, film, film}});
    // Lists not replaced here or above keep the model's entries.
    for (RouteList list :
         {RouteList::Sound, RouteList::Tunnel, RouteList::StopSound, RouteList::Signal,
          RouteList::Slope, RouteList::Sign, RouteList::SpeedLimit}) {
        doc.replaceList(list, {});
    }
    return doc;
}

} // namespace evo
