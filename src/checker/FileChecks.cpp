// Every file the data files name, and the program's fixed files: inside the folder, present,
// readable, and of a format the program can use.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "checker/CheckContext.h"
#include "common/ProgramState.h"
#include "common/Quoted.h"
#include "platform/FilePaths.h"
#include "platform/Host.h"
#include "platform/RegularFile.h"
#include "platform/SoundChannels.h"
#include "platform/VideoReader.h"

namespace evo {

namespace {

namespace fs = std::filesystem;

// The fixed names are written with backslashes. namedFile gets them in this form, and fixedPlace
// turns them into the slash form that findings show.
constexpr const char* MovieFile = "move\\opening.avi";
constexpr const char* TitleFile = "image\\title\\title.jpg";
constexpr const char* StafBFile = "image\\staf_789B.bmp";
constexpr const char* DoorTempFile = "image\\701_doortemp.bmp";
constexpr double FilmRate = 30; // frames a second at the film speed
constexpr int ShownWidth = 480; // the cab's video area, shown 1:1
constexpr int ShownHeight = 240;
constexpr double MaxKeySeconds = 2; // key frames farther apart make a station jump stall
// A wave has to stay below 2^30 = 1,073,741,824 frames; a length of exactly that is already
// reported.
constexpr long long MaxWaveFrames = 1LL << 30;

// A fixed file of the program is its own place in the findings: "move/opening.avi", line 0.
std::string fixedPlace(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// The path of a named file after checking it lies inside the folder and exists; "" after a
// finding.
std::string namedFile(CheckContext& c, const std::string& file, int line, const std::string& name) {
    const std::optional<std::string> found = findDataPath(c.dataDir, name);
    // No value means that the name leads out of the folder. This test comes first so that
    // regularFileProblem never gets such a path.
    if (!found) {
        c.add("file-outside", file, line,
              inQuotes(c.shown(name)) + " leads outside the scenario folder (it is never opened)");
        return {};
    }
    const std::string& path = *found;
    // The drive opens only regular files it may read; the system's reason otherwise.
    const std::string why = regularFileProblem(path);
    // regularFileProblem gives its reason as text, so a missing file is recognised by the system's
    // own message for ENOENT. If that wording changed there, missing files would be reported as
    // file-unreadable instead.
    if (why == std::strerror(ENOENT)) {
        c.add("file-missing", file, line, inQuotes(c.shown(name)) + ": no such file");
        return {};
    }
    // Only an empty reason lets the path through. After any finding the caller gets "" and has to
    // stop there.
    if (!why.empty()) {
        c.add("file-unreadable", file, line, inQuotes(c.shown(name)) + ": " + why);
        return {};
    }
    return path;
}

// Reads a picture's size once per path and keeps the outcome, so a bitmap named under several keys
// is loaded only once. Nothing is reported here: the callers look at `read` and word the finding
// for their own place.
const ProbeCache::Picture& picture(CheckContext& c, const std::string& path) {
    // try_emplace adds a default entry only for a path not seen before, and `fresh` tells whether
    // it did. A picture that failed keeps that default entry and is not tried again.
    auto [it, fresh] = c.cache.pictures.try_emplace(path);
    if (fresh && c.media.host != nullptr) {
        Image image;
        if (c.media.host->loadImage(path, image) && !image.empty()) {
            it->second = {true, image.width, image.height};
        }
    }
    return it->second;
}

// Opens a video once per path and copies the figures that later checks ask for, so the reader can
// go at the end of the block.
const ProbeCache::Video& video(CheckContext& c, const std::string& path) {
    auto [it, fresh] = c.cache.videos.try_emplace(path);
    if (fresh && c.media.newVideo) {
        std::unique_ptr<VideoReader> reader = c.media.newVideo();
        ProbeCache::Video& v = it->second;
        if (reader && reader->open(path)) {
            v.opened = true;
            v.frames = reader->frameCount();
            v.rate = reader->frameRate();
            v.width = reader->frameWidth();
            v.height = reader->frameHeight();
            v.keyGap = reader->longestKeyFrameGap();
            // Frame 0 is asked for only when the video has one, so the count has to be tested
            // first. A video can thus be open and have frames and still not decode; routeVideo
            // words these cases apart.
            v.decodes = v.frames > 0 && !reader->frame(0).empty();
        } else if (reader) {
            // A reason can be had only from a reader that was created but did not open the file.
            // Without one the text stays as it was, and routeVideo leaves an empty reason out.
            v.problem = reader->openProblem();
        }
    }
    return it->second;
}

// Works like the two lookups above: the probe fills the cached format in place, and its result is
// kept as `opened`. waveFile uses the format's values only after testing `opened`.
const ProbeCache::Wave& wave(CheckContext& c, const std::string& path) {
    auto [it, fresh] = c.cache.waves.try_emplace(path);
    if (fresh && c.media.probe != nullptr) {
        it->second.opened = c.media.probe->wave(path, it->second.format);
    }
    return it->second;
}

// A cab picture: an empty name is no picture; a failure shows the name in a box.
void cabPicture(CheckContext& c, const std::string& file, int line, const std::string& name) {
    if (name.empty()) {
        return;
    }
    const std::string path = namedFile(c, file, line, name);
    // An empty path has already led to a finding in namedFile, so one bad name does not give two.
    if (!path.empty() && !picture(c, path).read) {
        c.add("picture", file, line,
              inQuotes(c.shown(name)) + " cannot be read as a picture (the drive shows its name "
                                        "in a box and leaves it empty)");
    }
}

// Runs one wave through a chain of tests and reports only the first that fails. The order matters:
// length, channels and rate mean something only for a file that opened.
void waveFile(CheckContext& c, const std::string& file, int line, const std::string& name) {
    if (name.empty()) {
        return; // an empty name leaves its channel silent on purpose
    }
    const std::string path = namedFile(c, file, line, name);
    if (path.empty()) {
        return;
    }
    const ProbeCache::Wave& w = wave(c, path);
    const std::string n = inQuotes(c.shown(name));
    const WaveFormat& f = w.format;
    if (!w.opened) {
        c.add("wave", file, line, n + " cannot be read as a sound file");
    } else if (f.frames <= 0 || f.frames >= MaxWaveFrames) {
        c.add("wave", file, line, n + " holds " + std::to_string(f.frames) + " samples");
    } else if (f.channels < 1 || f.channels > 2) {
        c.add("wave", file, line,
              n + " has " + std::to_string(f.channels) +
                  " channels; the sound bank plays mono and stereo waves");
    } else if (!SoundChannels::acceptsFrequency(f.sampleRate)) {
        // acceptsFrequency decides, so the limits written in this text have to be kept in step
        // with it.
        c.add("wave", file, line,
              n + " has a sample rate of " + std::to_string(f.sampleRate) +
                  " Hz; the sound bank plays 100 to 100000 Hz");
    } else if (!f.decodes) {
        c.add("wave", file, line, n + ": its samples do not decode");
    }
}

// The bitmaps of a route image list: the reader has already reported one that does not open
// (or lies outside the folder).
void listBitmaps(CheckContext& c, const char* key, const ImageList& list) {
    // The log supplies each bitmap's name and line for the finding; the list supplies only the
    // cell size to compare with.
    const auto& entries = entriesOf(c.route.log, key);
    for (const ReadLog::Entry& e : entries) {
        if (e.failed || e.text.empty()) {
            continue;
        }
        // It opened when the list was read, so it lies inside the folder.
        const ProbeCache::Picture& p = picture(c, resolveDataPath(c.dataDir, e.text));
        // Cells lie side by side in a bitmap, so its height has to match exactly and its width has
        // to be a multiple of the cell's. With cells of 48 x 48, a bitmap of 144 x 48 gives three
        // pictures, while 100 x 48 leaves 4 pixels over and is reported. A bitmap that was not
        // read has no size to compare.
        if (p.read && (p.height != list.height || p.width % list.width != 0)) {
            c.add("picture-size", c.route.name, e.line,
                  inQuotes(c.shown(e.text)) + " is " + std::to_string(p.width) + " x " +
                      std::to_string(p.height) + "; the pictures of " + key + " are " +
                      std::to_string(list.width) + " x " + std::to_string(list.height) +
                      " (a wider bitmap gives one picture per " + std::to_string(list.width) +
                      " pixels)");
        }
    }
}

// The notch pictures must all have one size: a bitmap of another size empties the list.
void notchBitmaps(CheckContext& c) {
    // Zero means that no picture has been read yet, so the first readable one sets the size and is
    // not reported.
    int w = 0;
    int h = 0;
    for (const ReadLog::Entry& e : entriesOf(c.train.log, "[NotchImageList]")) {
        if (e.failed || e.text.empty()) {
            continue;
        }
        const ProbeCache::Picture& p = picture(c, resolveDataPath(c.dataDir, e.text));
        // An unreadable bitmap is passed over without touching the remembered size, so the next
        // one is compared with the last readable picture.
        if (!p.read) {
            continue;
        }
        if (w != 0 && (p.width != w || p.height != h)) {
            c.add("picture-size", c.train.name, e.line,
                  inQuotes(c.shown(e.text)) + " is " + std::to_string(p.width) + " x " +
                      std::to_string(p.height) + ", unlike the " + std::to_string(w) + " x " +
                      std::to_string(h) +
                      " of the pictures before it: the list is emptied "
                      "and starts again");
        }
        // The newest size becomes the measure, because the list starts again with that bitmap. For
        // the sizes A, A, B, B, A the third and the fifth entry are reported, but not the fourth.
        w = p.width;
        h = p.height;
    }
}

// The notch indicator's pictures: the power notches, neutral, the hold position (with [Hold]
// 1), the brake positions, then the forced ATC brake and the forced emergency brake.
void notchCount(CheckContext& c) {
    const TrainFile& t = c.ps.trainFile;
    const int line = keyLine(c.train.log, "[NotchImageList]");
    if (line == 0) {
        return;
    }
    // Summed as long long, because Power and Brake are settings from a file and large values could
    // overflow an int. With 5 power notches, [Hold] 1 and 8 brake positions, 5 + 1 + 1 + 8 + 2 =
    // 17 pictures are needed; without the hold position, 16.
    const long long needed = static_cast<long long>(t.Power) + 1 + (t.Hold == 1 ? 1 : 0) +
                             static_cast<long long>(t.Brake) + 2;
    const int count = c.ps.form1->NotchImageList.count();
    if (count < needed) {
        c.add("picture-count", c.train.name, line,
              "[NotchImageList] has " + std::to_string(count) + " pictures; " +
                  std::to_string(t.Power) + " power notches, neutral, " +
                  (t.Hold == 1 ? "hold, " : "") + std::to_string(t.Brake) +
                  " brake positions and the two forced brakes take " + std::to_string(needed));
    }
}

// Pictures of the route's image lists that the route shows but the lists lack.
void listCounts(CheckContext& c) {
    const Form1Model& form = *c.ps.form1;
    const RouteFile& r = c.ps.route;
    const std::string& file = c.route.name;
    const int signs = static_cast<int>(form.SignImageList.pictures.size());
    // One flag per picture number, so a lacking picture is reported once, at the first entry that
    // shows it. The highest number asked for below is 24, for 120 km/h; a new caller that goes
    // beyond 63 needs a longer vector.
    std::vector<bool> told(64, false);
    auto needSign = [&](int picture, int line, const std::string& what) {
        if (picture >= signs && !told[static_cast<std::size_t>(picture)]) {
            told[static_cast<std::size_t>(picture)] = true;
            c.add("picture-count", file, line,
                  what + " shows picture " + std::to_string(picture) +
                      " of [SignImageList], which has " + std::to_string(signs));
        }
    };
    for (int i = 0; i < r.Stations.count; ++i) {
        // StopType 1 shows no station mark, so it needs no picture; every other type counts as a
        // stop and needs picture 0.
        if (r.Stations[i].StopType != 1 && entryOk(c.route.log, "[Station]", i)) {
            needSign(0, entryLine(c.route.log, "[Station]", i), "a stopping station");
        }
    }
    for (int i = 0; i < r.Slopes.count; ++i) {
        const Fixed4 g = r.Slopes[i].Gradient;
        if (g.raw != 0 && entryOk(c.route.log, "[Slope]", i)) {
            // Only the sign of the gradient picks the picture, never its size; a level stretch has
            // been passed over above.
            needSign(g.raw > 0 ? 1 : 2, entryLine(c.route.log, "[Slope]", i),
                     g.raw > 0 ? "an uphill gradient" : "a downhill gradient");
        }
    }
    for (int i = 0; i < r.SpeedLimits.count; ++i) {
        const int limit = r.SpeedLimits[i].Limit;
        // Board pictures run from 3 for 15 km/h to 24 for 120 km/h. A limit of 45 gives 45 / 5 =
        // 9, while 47, 10 and 130 give 0, the station mark.
        const int p = limit >= 15 && limit <= 120 && limit % 5 == 0 ? limit / 5 : 0;
        if (entryOk(c.route.log, "[SpeedLimit]", i)) {
            needSign(p, entryLine(c.route.log, "[SpeedLimit]", i),
                     "the speed limit " + std::to_string(limit));
            // This is reported for each such entry, even when picture 0 exists, since the list
            // cannot hold a fitting board for the value.
            if (p == 0) {
                c.add("limit-board", file, entryLine(c.route.log, "[SpeedLimit]", i),
                      "the speed limit " + std::to_string(limit) +
                          " km/h has no board picture (15 to 120 km/h in steps of 5)");
            }
        }
    }
    const int signals = static_cast<int>(form.SignalImageList.pictures.size());
    constexpr int SignalPictures = 22;
    // A short signal list matters only on a route that has signals.
    if (r.Signals.count > 0 && signals < SignalPictures) {
        c.add("picture-count", file, keyLine(c.route.log, "[SignalImageList]"),
              "[SignalImageList] has " + std::to_string(signals) +
                  " pictures; the signal board shows 22");
    }
    const int others = static_cast<int>(form.OtherImageList.pictures.size());
    for (int i = 0; i < r.Signs.count; ++i) {
        const int no = r.Signs[i].ImageNo;
        // ImageNo comes straight from the file and may be negative or very large, so it is not
        // used as an index into flags as in needSign. Each sign with a bad number therefore gets
        // its own finding.
        if ((no < 0 || no >= others) && entryOk(c.route.log, "[Sign]", i)) {
            c.add("picture-count", file, entryLine(c.route.log, "[Sign]", i),
                  "the sign shows picture " + std::to_string(no) +
                      " of [OtherImageList], which has " + std::to_string(others));
        }
    }
}

// The frame size the cab shows 1:1, and key frames near enough for a jump to show at once.
// A larger video (HD, or any camera's) is meant for the wide view; the classic cab scales its
// middle 2:1 part into its area.
void videoShape(CheckContext& c, const std::string& file, int line, const std::string& n,
                const ProbeCache::Video& v) {
    const std::string size = std::to_string(v.width) + " x " + std::to_string(v.height);
    if (isLargerThanClassicArea(v.width, v.height)) {
        c.add("video-size", file, line,
              n + " is " + size +
                  (isHdFrame(v.width, v.height) ? ": an HD route video" : ": a large route video") +
                  ", shown whole in the wide view; the classic cab shows its middle 2:1 part "
                  "scaled into 480 x 240");
        // The table lists video-size as a warning, but a larger video works as intended, so the
        // finding becomes a note. This has to stay directly after the add, because it changes
        // whichever finding is last.
        c.findings.back().severity = Severity::Note;
    } else if (v.width > 0 && v.height > 0 && (v.width != ShownWidth || v.height != ShownHeight)) {
        c.add("video-size", file, line,
              n + " is " + size +
                  ": the cab shows black beside and below it (evoruvozu --convert-video makes a "
                  "480 x 240 copy)");
    }
    // A video that gives no rate is measured as if it ran at 30, which also keeps the division
    // below away from zero.
    const double rate = v.rate > 0 ? v.rate : FilmRate;
    // The gap is counted in frames, so the limit in seconds is turned into frames, with half a
    // frame of room for uneven rates. At 30 frames a second the bound is 2 * 30 + 0.5 = 60.5: a
    // gap of 60 passes, and 61 is reported as 2.03 s.
    if (v.keyGap > 0 && v.keyGap > MaxKeySeconds * rate + 0.5) {
        char gap[32];
        std::snprintf(gap, sizeof gap, "%.3g", v.keyGap / rate);
        c.add("video-keys", file, line,
              n + " has key frames up to " + gap +
                  " s apart: a jump to a station decodes up to that much video before the "
                  "picture moves (evoruvozu --convert-video writes one a second)");
    }
}

// A video of another rate than 30 frames a second plays at its own pace when the film speeds
// are the camera's speeds times 30 / rate (as the track import writes them). They are taken
// for unscaled when, scaled back, the camera would have run faster than the train can (or, with
// no [MaxSpeed], than any train runs); a route without film speeds is named as before.
void filmRate(CheckContext& c, const std::string& file, int line, const std::string& n,
              double rate) {
    const RouteFile& r = c.ps.route;
    // Starting at 0 makes an empty list and a list without any positive speed end alike, as a
    // route without film speeds.
    int fastest = 0;
    for (int i = 0; i < r.SpeedUnits.count; ++i) {
        fastest = std::max({fastest, r.SpeedUnits[i].StartSpeed, r.SpeedUnits[i].EndSpeed});
    }
    // Undoes the factor 30 / rate to get the camera's own speed. At 60 frames a second a top film
    // speed of 50 gives 50 * 60 / 30 = 100 km/h; with [MaxSpeed] 120 the bound below is 120 * 1.25
    // = 150, so nothing is reported. A top film speed of 100 gives 200 km/h and is taken for
    // unscaled.
    const double camera = fastest * rate / FilmRate;
    const int limit = c.ps.trainFile.MaxSpeed > 0 ? c.ps.trainFile.MaxSpeed : MaxTrainSpeed;
    char text[256];
    if (fastest <= 0) {
        std::snprintf(text, sizeof text,
                      " runs at %.3g frames a second and the route gives no film speed: they are "
                      "the camera's speeds times 30 / %.3g",
                      rate, rate);
    } else if (camera > limit * 1.25) {
        std::snprintf(text, sizeof text,
                      " runs at %.3g frames a second: film speeds up to %d km/h mean a camera at "
                      "%.0f km/h, faster than the train's %d; they are the camera's speeds times "
                      "30 / %.3g",
                      rate, fastest, camera, limit, rate);
    } else {
        return;
    }
    c.add("video-rate", file, line, n + text);
}

// Checks the video named under [Path] and passes its length on to the frame checks. A video that
// does not open or has no frames gets one finding; the checks of rate, size and key frames follow
// only for one with frames.
void routeVideo(CheckContext& c) {
    const std::string& file = c.route.name;
    const int line = keyLine(c.route.log, "[Path]");
    const std::string& name = c.ps.route.VideoPath;
    if (line == 0 || name.empty()) {
        // Findings point at the value line, one below the key line. When the key itself is absent
        // the line is 0, which stands for the whole file.
        c.add("video", file, line == 0 ? 0 : line + 1,
              "no route video: [Path] is " + std::string(line == 0 ? "not given" : "empty"));
        return;
    }
    const std::string path = namedFile(c, file, line + 1, name);
    if (path.empty()) {
        return;
    }
    const ProbeCache::Video& v = video(c, path);
    const std::string n = inQuotes(c.shown(name));
    if (!v.opened) {
        c.add("video", file, line + 1,
              n + " does not open as a video" + (v.problem.empty() ? "" : ": " + v.problem));
    } else if (v.frames <= 0) {
        c.add("video", file, line + 1, n + " has no frames");
    } else if (!v.decodes) {
        c.add("video", file, line + 1, "the first frame of " + n + " does not decode");
    }
    if (v.opened && v.frames > 0) {
        // The length counts even when the first frame does not decode, so frame numbers can still
        // be compared with it. checkFrames passes over its range checks while videoFrames is
        // negative, so this has to run before it.
        c.videoFrames = v.frames;
        // Half a frame of room lets 29.97 pass as 30, while 25 or 60 goes on to filmRate.
        if (v.rate > 0 && std::fabs(v.rate - FilmRate) > 0.5) {
            filmRate(c, file, line + 1, n, v.rate);
        }
        videoShape(c, file, line + 1, n, v);
    }
}

void fixedFiles(CheckContext& c) {
    const std::string movie = fixedPlace(MovieFile);
    const std::string moviePath = namedFile(c, movie, 0, MovieFile);
    if (!moviePath.empty()) {
        const ProbeCache::Video& v = video(c, moviePath);
        // All three failures share one text here, while routeVideo tells them apart.
        if (!v.opened || v.frames <= 0 || !v.decodes) {
            c.add("video", movie, 0, "the opening movie does not open or decode");
        }
    }
    const std::string title = fixedPlace(TitleFile);
    const std::string titlePath = namedFile(c, title, 0, TitleFile);
    int w = 0;
    int h = 0;
    // The title goes through the probe's JPEG decoder and not through picture(), so it has to be a
    // JPEG and its outcome is not cached. Without a probe only its presence is checked. The size
    // is not needed afterwards.
    if (!titlePath.empty() && c.media.probe != nullptr && !c.media.probe->jpeg(titlePath, w, h)) {
        c.add("picture", title, 0, "the title picture does not decode as a JPEG picture");
    }
    // The next two pictures are checked only when the scenario calls for them: the first when the
    // route names a StafFile, the second when the train's prefix is exactly 701.
    if (!c.ps.route.StafFile.empty()) {
        cabPicture(c, fixedPlace(StafBFile), 0, StafBFile);
    }
    if (c.ps.train.TrainPrefix == "701") {
        cabPicture(c, fixedPlace(DoorTempFile), 0, DoorTempFile);
    }
}

} // namespace

// Checks the route's files, then the train's, then the fixed ones. A data file that was not found
// has its part passed over, while the fixed files are checked in any case.
void checkFiles(CheckContext& c) {
    const RouteFile& r = c.ps.route;
    const TrainFile& t = c.ps.trainFile;
    const ReadLog& rl = c.route.log;
    const ReadLog& tl = c.train.log;

    if (c.route.found) {
        routeVideo(c);
        if (!r.StafFile.empty()) {
            cabPicture(c, c.route.name, keyLine(rl, "[Staf]") + 1, r.StafFile);
        }
        listBitmaps(c, "[SignImageList]", c.ps.form1->SignImageList);
        listBitmaps(c, "[OtherImageList]", c.ps.form1->OtherImageList);
        listBitmaps(c, "[SignalImageList]", c.ps.form1->SignalImageList);
        listCounts(c);
        for (int i = 0; i < r.AnnounceSounds.count; ++i) {
            waveFile(c, c.route.name, entryLine(rl, "[AnnounceSound]", i), r.AnnounceSounds[i]);
        }
        const int kanko1 = keyLine(rl, "[KankoSound1]");
        for (std::size_t v = 0; v < r.KankoFiles.size() && kanko1 > 0; ++v) {
            waveFile(c, c.route.name, kanko1 + 1 + static_cast<int>(v), r.KankoFiles[v]);
        }
        // The entries of [KankoSound2] lie in KankoList from slot 6 on, while the log counts them
        // from 0, so slot 8 is log entry 2. The file name is on the entry's second line, hence the
        // offset 1.
        for (int i = 6; i < r.KankoList.count; ++i) {
            if (entryOk(rl, "[KankoSound2]", i - 6)) {
                waveFile(c, c.route.name, entryLine(rl, "[KankoSound2]", i - 6, 1),
                         r.KankoList[i].File);
            }
        }
    }

    if (c.train.found) {
        for (int i = 0; i < t.DriveSounds.count; ++i) {
            waveFile(c, c.train.name, entryLine(tl, "[DriveSound]", i), t.DriveSounds[i]);
        }
        for (int i = 0; i < t.MotorSounds.count; ++i) {
            waveFile(c, c.train.name, entryLine(tl, "[MotorSound]", i), t.MotorSounds[i].FileName);
        }
        // A lamp whose key is absent is passed over. Otherwise its picture name is reported on the
        // line below the key, and an empty name is accepted by cabPicture.
        auto lamp = [&](const char* key, const Lamp& l) {
            if (const int line = keyLine(tl, key); line > 0) {
                cabPicture(c, c.train.name, line + 1, l.FileName);
            }
        };
        lamp("[Panel]", t.Panel);
        lamp("[Panel2]", t.Panel2);
        // The keys have to stand in the index order of t.Lamps, or a finding would point at
        // another lamp's line. If LampCount grew without a new key here, the last elements would
        // be null pointers.
        static const char* const lampKeys[LampCount] = {
            "[Lamp_Door]", "[Lamp_Power]", "[Lamp_EB]", "[Lamp_Gen]", "[Lamp_Air]", "[Lamp_Ele]",
            "[Lamp_Ats]",  "[Lamp_G]",     "[Lamp_YG]", "[Lamp_Y]",   "[Lamp_YY]",  "[Lamp_R]"};
        for (int i = 0; i < LampCount; ++i) {
            lamp(lampKeys[i], t.Lamps[static_cast<std::size_t>(i)]);
        }
        // The same holds for the needles: the order has to follow the indices of t.Needles, with
        // one key for each.
        static const char* const needleKeys[NeedleCount] = {
            "[Needle_Speed]", "[Needle_BC]", "[Needle_SAP]", "[Needle_ER]",
            "[Needle_MR]",    "[Needle_V]",  "[Needle_I]"};
        for (int i = 0; i < NeedleCount; ++i) {
            if (const int line = keyLine(tl, needleKeys[i]); line > 0) {
                cabPicture(c, c.train.name, line + 1,
                           t.Needles[static_cast<std::size_t>(i)].FileName);
            }
        }
        for (int i = 0; i < t.OtherLamps.count; ++i) {
            if (entryOk(tl, "[Others]", i)) {
                cabPicture(c, c.train.name, entryLine(tl, "[Others]", i), t.OtherLamps[i].FileName);
            }
        }
        // The first call compares the bitmaps entry by entry, the second counts the list as
        // loaded. A change of size that empties the list can therefore lead to both findings.
        notchBitmaps(c);
        notchCount(c);
    }
    fixedFiles(c);
}

} // namespace evo
