#include "shell/Form1.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>

#include "common/DataError.h"
#include "common/IntMath.h"
#include "common/ProgramState.h"
#include "common/Texts.h"
#include "controls/NotchIndicator.h"
#include "data/CabBuilder.h"
#include "data/MasconFile.h"
#include "data/RouteReader.h"
#include "data/SettingRanges.h"
#include "data/StringFile.h"
#include "data/TrainReader.h"
#include "platform/FilePaths.h"
#include "platform/Host.h"
#include "platform/SerialPort.h"
#include "platform/VideoReader.h"
#include "presentation/Instruments.h"
#include "presentation/VideoDisplay.h"
#include "route/LineSide.h"
#include "route/Stations.h"
#include "shell/StepTimers.h"
#include "sound/SoundBank.h"

namespace evo {

namespace {

void status(ProgramState& ps, const char* english) {
    if (ps.host) {
        ps.host->status(ps.host->localized(english));
    }
}

std::string display(const ProgramState& ps, const std::string& sjis) {
    return ps.host ? ps.host->toDisplay(sjis) : sjis;
}

} // namespace

std::string brokenSettings(const ProgramState& ps) {
    std::string lines;
    for (const BrokenSetting& b : brokenSettingList(ps.route, ps.trainFile)) {
        lines += std::string(b.key) + " = " + b.value + "\n";
    }
    return lines;
}

TForm1::TForm1(ProgramState& ps, StepTimers& timers) : ps_(ps), timers_(timers) {
    std::lock_guard<std::mutex> guard(ps_.lock);
    ps_.form1 = std::make_unique<Form1Model>();
}

bool TForm1::FormCreate() {
    try {
        prepare();
    } catch (const DataError& e) {
        if (ps_.host) {
            ps_.host->errorBox(e.report());
        }
        return false;
    } catch (const std::bad_alloc&) {
        // A data file too large for the memory there is: say which, not the bare exception.
        if (ps_.host) {
            ps_.host->errorBox(
                withArgs(ps_.host->localized(EVO_TRANSLATE_NOOP(
                             "Core", "There is not enough memory to read %1 (in %2)")),
                         {reading_, ps_.dataDir}));
        }
        return false;
    } catch (const std::exception& e) {
        if (ps_.host) {
            ps_.host->errorBox(e.what());
        }
        return false;
    }
    if (!prepared_) {
        return false; // the brake step check ended the program
    }
    reportBrokenSettings();
    reportRefusedFiles();
    return true;
}

// The preparation, in its documented order. Neither step runs yet, so the data readers work
// without the lock (the Host's status line may repaint the window, which takes it).
void TForm1::prepare() {
    ProgramState& ps = ps_;
    TrainState& t = ps.train;

    WorkBitmap = Image();
    FrameBitmap = std::make_shared<const Image>(480, 240);
    ps.refusedFiles.clear();

    status(ps, EVO_TRANSLATE_NOOP("Core", "Reading the settings files"));
    reading_ = "mascon.txt";
    readMasconFile(ps);
    reading_ = display(ps, t.TrainPrefix + "_line.txt");
    readRouteFile(ps);
    buildStationMenu(ps);
    reading_ = "string.txt";
    readStringFile(ps);
    reading_ = display(ps, t.TrainPrefix + "_train.txt");
    readTrainFile(ps);

    status(ps, EVO_TRANSLATE_NOOP("Core", "Drawing the cab"));
    reading_ = translated(ps.host, EVO_TRANSLATE_NOOP("Core", "the cab's pictures"));
    buildCab(ps);

    reading_ = translated(ps.host, EVO_TRANSLATE_NOOP("Core", "the route video"));
    if (ps.video) {
        // Without a video the area shows the empty FrameBitmap, not the picture an earlier
        // drive left on the surface; the user is told once which file it was.
        const std::string path = resolveDataPath(ps.dataDir, ps.route.VideoPath);
        if (!ps.video->open(path)) {
            {
                std::lock_guard<std::mutex> guard(ps.lock);
                ps.presentation.FrameSurface = FrameBitmap;
                ++ps.presentation.FrameGeneration;
            }
            if (ps.host && !ps.route.VideoPath.empty()) {
                std::error_code ec;
                const bool exists = std::filesystem::exists(path, ec);
                ps.host->notice(withArgs(
                    ps.host->localized(
                        exists ? EVO_TRANSLATE_NOOP("Core",
                                                    "The route video cannot be played: %1 (in %2)")
                               : EVO_TRANSLATE_NOOP("Core",
                                                    "The route video is not found: %1 (in %2)")),
                    {display(ps, ps.route.VideoPath), ps.dataDir}));
            }
        }
    }

    t.ClockTicks = ps.route.StartTime;
    t.FrameIndex = ps.route.StartPos;

    clearAtStation(ps);
    reading_ = translated(ps.host, EVO_TRANSLATE_NOOP("Core", "the sounds"));
    loadSoundBank(ps); // shows "DirectSoundオブジェクトを作成しています", "Soundを読み込んでいます"

    // The train stands in emergency braking with a full brake cylinder.
    ps.dynamics.GradientSamples.fill(0);
    t.DoorsOpen = 0;
    t.DoorCommandOpen = 0;
    t.FrameAccumulator = 0;
    t.PowerNotch = 0;
    t.BrakeNotch = satNeg(ps.trainFile.Brake);
    t.EffBrakeNotch = satNeg(ps.trainFile.Brake);
    t.Speed = Fixed4();
    t.Reverser = 1;
    t.BCPress = Fixed4::fromInt(ps.trainFile.EBPress);
    t.MRPress = Fixed4::fromInt(ps.trainFile.HighAirPress);
    t.CompressorOn = 0;
    t.PrevSpeed = Fixed4();
    t.SignalCode = 999;
    ps.signals.ShownSignalCode = 999;
    t.WaitingForStart = 1;
    // Every other flag of the handle state starts at 0 in a new driving window.
    t.HoldPosition = 0;
    t.PowerChanged = 0;
    t.BrakeChanged = 0;
    t.AutoRun = 0;
    ps.controls.HoldLeft = 0;
    ps.controls.KeySwap = 0;

    setSoundOutputFormat(ps);
    timers_.installIdle();

    ps.signals.ATSLimit = 999;
    ps.presentation.LineVoltage = Fixed4();
    t.StepCount = 0;
    t.TractiveForce = Fixed4();
    t.RemainingDistance = 0;

    ps.form1->Label4.caption = display(ps, ps.route.Stations[0].Name);
    ps.form1->Label1.caption = display(ps, ps.strings.ForwardText);

    // Pre_Time is held x 30; the sum wraps as a 32-bit frame number instead of overflowing.
    t.PrecedingTrainFrame =
        static_cast<std::int32_t>(static_cast<std::int64_t>(ps.route.StartPos) + ps.route.Pre_Time);

    setCarsLabel(ps);
    masconupdate(ps);
    if (!brakeStepCheck(ps)) {
        return;
    }

    t.TimetableShown = 0;
    videoDisplayPrepare(ps); // ShownFrame := -1
    clearStationFlags(ps);
    clearLineSoundStarted(ps);

    if (t.TrainPrefix == "701") {
        buildDoorTemp(ps);
    }
    // The cab shows the state from the start, not its pictures' own drawn angles and lamps.
    showCabState(ps);
    prepared_ = true;
}

void TForm1::reportBrokenSettings() {
    std::string lines = brokenSettings(ps_);
    if (!lines.empty() && ps_.host) {
        lines.pop_back();
        ps_.host->messageBox(
            ps_.host->localized(EVO_TRANSLATE_NOOP("Core", "Settings out of range")) + "\n" +
            lines);
    }
}

void TForm1::reportRefusedFiles() {
    if (ps_.refusedFiles.empty() || !ps_.host) {
        return;
    }
    std::string text = ps_.host->localized(
        EVO_TRANSLATE_NOOP("Core", "Files outside the data folder are not opened"));
    for (const std::string& line : ps_.refusedFiles) {
        text += "\n" + line;
    }
    ps_.host->messageBox(text);
}

void TForm1::start1Click() {
    if (closed_) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        ps_.train.WaitingForStart = 0;
    }
    if (!timers_.fastRunning()) {
        timers_.startFast();
    }
    if (!timers_.slowRunning()) {
        timers_.startSlow();
    }
}

void TForm1::CloseQuery() {
    if (closed_) {
        return;
    }
    closed_ = true;
    timers_.removeIdle();
    // Stopping the fast step waits for a running tick, so the lock is not held here.
    timers_.stopFast();
    timers_.stopSlow();
    std::lock_guard<std::mutex> guard(ps_.lock);
    if (ps_.serial && ps_.serial->isOpen()) {
        ps_.serial->close();
    }
    ps_.train.RemainingDistance = 0;
    unloadSoundBank(ps_);
    WorkBitmap = Image();
}

void TForm1::BackClick() {
    CloseQuery();
    if (hideWindow) {
        hideWindow();
    }
}

} // namespace evo
