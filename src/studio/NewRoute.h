#pragma once

#include <filesystem>
#include <string>

#include "studio/RouteDocument.h"

namespace evo {

// What a new route folder is made from: a cab video and the installed demo, whose train,
// controller map, screen strings, pictures and sounds make the new route drivable at once.
struct NewRouteRequest {
    std::filesystem::path demoFolder;   // the demo scenario the train and files come from
    std::string demoPrefix = "789";     // the demo's train and route used as the model
    std::filesystem::path folder;       // the scenario folder to make: new, or an empty folder
    std::string prefix = "789";         // the new route's train prefix
    std::string lineName;               // [LineName], bytes as the file holds them (Shift-JIS)
    std::string firstStation = "Start"; // names of the two stations, bytes
    std::string lastStation = "End";
};

// Where the route's video goes inside the folder, as the route file names it and as a path.
constexpr const char* NewRouteVideoName = "video\\route.avi";
std::filesystem::path newRouteVideoPath(const std::filesystem::path& folder);

// Why a request cannot be made ("" when it can): the demo lacks a file, the folder exists and
// is not empty, the prefix is not letters, digits, '-' and '_'.
std::string newRouteProblem(const NewRouteRequest& request);

// Makes the folder with everything but the video and the route file: the demo's train file
// under the new prefix, mascon.txt, string.txt, operation.txt and its image, sound and move
// (opening movie) folders
// (hard links where the file system allows, copies elsewhere). Raises SaveError naming what
// failed.
void makeRouteFolder(const NewRouteRequest& request);

// Puts a video that needs no conversion at the route's video path: a hard link on the same
// file system, a copy elsewhere; never a symbolic link, which the program would refuse as
// leading out of the folder. Raises SaveError when the target is a symbolic link or cannot be
// written.
void placeRouteVideo(const std::filesystem::path& video, const std::filesystem::path& folder);

// The route file of a new route over a video of `frames` frames at `frameRate`, modelled on
// the demo's route (its encoding, line ends, key order, sounds and pictures): the first
// station on the first seconds of the video, the last one on its last seconds, one film speed
// over the whole video (newRouteFilmSpeed) with the distance between the two at it, [FrameRate]
// from newRouteFrameRate, and none of the model's signals, limits, slopes or other line-side
// entries. Raises DataError when the model does not read.
RouteDocument newRouteDocument(const NewRouteRequest& request, int frames, double frameRate);

// The camera speed a new route assumes, km/h, until a track or the user gives better ones.
constexpr int NewRouteFilmSpeed = 60;

// The film speed that plays a video of `frameRate` frames a second at its own pace for a camera
// at NewRouteFilmSpeed: the program advances one frame a tick (1/30 s) at the film speed, so
// km/h x 30 / frame rate (30 for a 60 frames-a-second video).
int newRouteFilmSpeed(double frameRate);

// The [FrameRate] nearest the video's: the preceding train advances one frame every
// 30 div [FrameRate] ticks, so at most 30 frames a second (a 60 frames-a-second video gets 30).
int newRouteFrameRate(double frameRate);

} // namespace evo
