#pragma once

#include <string>
#include <vector>

namespace demogen {

// One route of the demo, described once: the route file is written from it and the cab-view
// video is rendered from it, so what the driver sees matches where the train is.
// Texts are UTF-8 here; they become Shift-JIS when the file is written.

struct Station {
    std::string name, kana; // shown name, spoken name
    int stopType = 0;
    int startFrame = 0, endFrame = 0;
    int soundNo = 0;
    int announceTime = 0, departTime = 0; // ticks since midnight
    int nextStopDistance = 0;             // cm
};

struct Signal {
    int control = 0;
    std::string name;
    int kind = 0;
    int visibleFrom = 0, position = 0;
    int fixedAspect = 0, fixedUntil = 0;
};

struct SpeedUnit {
    int startFrame, endFrame, startSpeed, endSpeed;
};
struct Slope {
    double gradient; // per mille, positive uphill
    int startFrame, endFrame;
};
struct Span {
    int startFrame, endFrame;
};
struct SpeedLimit {
    int limit, warnFrame, startFrame, endFrame;
};
struct Sign {
    int imageNo, startFrame, endFrame;
};
struct LineSound {
    int soundNo, startFrame, endFrame, refSpeed, mode;
};
struct Curve {
    int startFrame, endFrame;
    double curvature; // 1/m, positive bends right
};
struct Kanko {
    std::string text, file;
};

// A route sound (entry of [AnnounceSound]) and how to make it.
enum class SoundKind { Speech, CrossingBell, BridgeRumble, TunnelWind, PassingTrain };
struct RouteSound {
    std::string file;
    SoundKind kind;
    std::string speech; // for Speech
};

struct Route {
    std::string prefix, lineName, staf, videoPath;
    int startPos = 0, frameRate = 30, startTime = 0, preTime = 0;
    int speedYY = 0, speedY = 0, speedYG = 0, speedG = 0;
    int frameCount = 0;

    std::vector<RouteSound> sounds;
    std::vector<std::string> kanko1; // six aspect voices
    std::vector<Kanko> kanko2;
    std::vector<LineSound> lineSounds;
    std::vector<Span> tunnels;
    std::vector<Station> stations;
    std::vector<int> stopSounds;
    std::vector<Signal> signals;
    std::vector<Slope> slopes;
    std::vector<Sign> signs;
    std::vector<SpeedLimit> limits;
    std::vector<SpeedUnit> units;

    // Render-only features.
    std::vector<Curve> curves;
    std::vector<Span> bridges;
    std::vector<int> crossings;

    // Per frame: the film speed the program works out and the camera's distance in metres.
    std::vector<int> film;
    std::vector<double> metre;
};

Route buildRoute789();
Route buildRoute701();

// Pictures of [OtherImageList], shared by both routes.
std::vector<std::string> otherSignTexts();

} // namespace demogen
