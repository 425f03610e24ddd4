#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/Form1Model.h"
#include "common/TrainState.h"
#include "controls/ControlsState.h"
#include "controls/PadState.h"
#include "data/RouteFile.h"
#include "data/ScreenStrings.h"
#include "data/TrainFile.h"
#include "dynamics/DynamicsState.h"
#include "presentation/PresentationState.h"
#include "route/LineSideState.h"
#include "route/SignalState.h"
#include "route/StationState.h"
#include "sound/SoundState.h"

namespace evo {

class Host;
class SoundChannels;
class VideoReader;
class SerialPort;
class DriveRecorder;
class DriveLog;

// The program-wide state of one program run: the train state, everything read from the data
// files, the driving window's models and each subsystem's working state. It outlives a
// driving window, so values left by one drive stay for the next. Tests make a fresh one each.
struct ProgramState {
    // Guards every member below: held for each whole step and by every handler that writes.
    std::mutex lock;

    TrainState train;
    MasconTable mascon;
    ScreenStrings strings;
    RouteFile route;
    TrainFile trainFile;

    // The current driving window's controls (a new one for each train choice).
    std::unique_ptr<Form1Model> form1;

    DynamicsState dynamics;
    LineSideState lineSide;
    StationState stations;
    SignalState signals;
    ControlsState controls;
    PadState pads; // game controllers and their mappings
    PresentationState presentation;
    SoundState sound;

    // The folder the data files are read from.
    std::string dataDir = ".";
    // File names of the data files that lead outside dataDir and are not opened, each as
    // "name (file:line)"; gathered by each preparation and shown at its end.
    std::vector<std::string> refusedFiles;

    // The world around the core; set by the front-end, never owned here.
    Host* host = nullptr;
    SoundChannels* channels = nullptr;
    VideoReader* video = nullptr;
    SerialPort* serial = nullptr;
    // The drive being recorded and the samples for its report; null when not wanted.
    DriveRecorder* recorder = nullptr;
    DriveLog* driveLog = nullptr;
};

} // namespace evo
