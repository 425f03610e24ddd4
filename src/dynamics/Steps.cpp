/*
 * Drives the simulation through two periodic steps that share ps.train. The fast one moves brake
 * air, film frames and the remaining distance, using the speed that the slow one computes from the
 * forces. The slow one then passes the new state on to instruments, signals, stations, sounds and
 * the vigilance device. Both are fixed call sequences in which later calls use what earlier ones
 * stored, so their order is part of the behaviour.
 */
#include "dynamics/Steps.h"

#include <cstdint>

#include "common/IntMath.h"
#include "common/ProgramState.h"
#include "controls/NotchIndicator.h"
#include "dynamics/AirBrake.h"
#include "dynamics/Motion.h"
#include "dynamics/Traction.h"
#include "platform/Host.h"
#include "platform/SoundChannels.h"
#include "presentation/Instruments.h"
#include "presentation/ValueDisplay.h"
#include "presentation/VideoDisplay.h"
#include "route/Doors.h"
#include "route/LineSide.h"
#include "route/Protection.h"
#include "route/SignalCalling.h"
#include "route/Signals.h"
#include "route/Stations.h"
#include "sound/TrainSounds.h"

namespace evo {

namespace {

// captionStep compares the window caption with this text, so the two must match exactly or the
// line's name is never shown.
constexpr const char* DesignCaption = "Viziz Evoruvozu";

// Converts the rounded speed into whole frames of film, carrying the remainder.
void frameAdvance(TrainState& t, std::int64_t v) {
    // At FilmSpeed the film runs one frame per tick. With FilmSpeed 40 and speed 60 the first tick
    // gives 1 frame and carries 20, the next has 80 and gives 2 frames.
    std::int64_t acc = static_cast<std::int64_t>(t.FrameAccumulator) + (v < 0 ? -v : v);
    if (acc >= t.FilmSpeed) {
        // Keeps the division below from meeting 0; the corrected value is stored for later ticks
        // as well.
        if (t.FilmSpeed <= 0) {
            t.FilmSpeed = 1;
        }
        std::int64_t n = acc / t.FilmSpeed;
        acc -= n * t.FilmSpeed;
        if (t.Speed.raw > 0) {
            t.FrameIndex = static_cast<std::int32_t>(t.FrameIndex + n);
        } else if (t.Speed.raw < 0) {
            t.FrameIndex = static_cast<std::int32_t>(t.FrameIndex - n);
        }
    }
    t.FrameAccumulator = static_cast<std::int32_t>(acc);
}

// Ticks between two frames of the preceding train; 0 when [FrameRate] is outside 1..30,
// which would divide by zero: the preceding train then stands.
int precedingTrainPeriod(int frameRate) {
    if (frameRate < 1 || frameRate > 30) {
        return 0;
    }
    // Whole-number division: a rate of 10 gives 3 ticks per frame, but 24 gives 1, the same as 30.
    return 30 / frameRate;
}

bool validChannel(int ch) {
    return ch >= 0 && ch < SoundChannels::ChannelCount;
}

} // namespace

// The driver vigilance device: the bell after 60 s without a control action, then EB.
void ebDeviceStep(ProgramState& ps) {
    TrainState& t = ps.train;
    if (t.AutoRun == 1) {
        ps.trainFile.EB = 0; // read again by the next preparation
    }
    // At 1 km/h or less the count pauses and keeps its value.
    if (t.Speed > Fixed4::fromInt(1) && ps.trainFile.EB == 1) {
        t.EBIdleCount += 1;
    }
    if (t.EBIdleCount > 600) {
        // Played once, not looped, and started again whenever it has ended while the count stays
        // above 600.
        int ring = ps.trainFile.Sound_EBring;
        if (ps.channels && validChannel(ring) && !ps.channels->isPlaying(ring)) {
            ps.channels->play(ring, false);
        }
        if (ps.form1 && ps.form1->cabBuilt) {
            Picture& lamp = ps.form1->Lamps[Lamp_EB];
            if (!lamp.visible) {
                lamp.visible = true;
            }
        }
    }
    // Reached about 5 s after the bell. ForcedEB makes airBrakeStep apply emergency pressure
    // whatever the notch, and the two changed flags start the delays after which the handle
    // notches take effect.
    if (t.EBIdleCount > 650) {
        t.EBIdleCount = 0;
        t.ForcedEB = 1;
        masconupdate(ps);
        t.PowerChanged = 1;
        t.BrakeChanged = 1;
    }
}

namespace {

// The window caption takes the line's name once, while it still shows the design caption.
void captionStep(ProgramState& ps) {
    if (ps.form1 && ps.host && ps.form1->caption == DesignCaption) {
        ps.form1->caption = ps.host->toDisplay(ps.route.LineName);
    }
}

} // namespace

// The air moves before the notch delay is counted, so a notch whose delay ends in this tick acts
// on the pressures from the next one.
void MMTimer1Timer(ProgramState& ps) {
    airBrakeStep(ps);
    brakeNotchDelay(ps);

    TrainState& t = ps.train;
    std::int64_t v = roundHalfEven(t.Speed);
    frameAdvance(t, v);
    t.ClockTicks = wrap32(std::int64_t{t.ClockTicks} + 1);
    // Comes after v was taken, so this tick's film used the speed from before the override.
    if (t.AutoRun == 1) {
        t.Speed = Fixed4::fromInt(t.FilmSpeed);
    }
    // The frame is stored before the video side is notified, and the release order lets a thread
    // that reads it with acquire see the writes made before it.
    t.DisplayFrame.store(t.FrameIndex, std::memory_order_release);
    videoFramePublished(ps);
    int period = precedingTrainPeriod(ps.route.FrameRate);
    if (period != 0 && t.ClockTicks % period == 0) {
        t.PrecedingTrainFrame = wrap32(std::int64_t{t.PrecedingTrainFrame} + 1);
    }
    // At 108 km/h, which is 30 m/s, a tick takes off 108 / 1.08 = 100 units, or 1 m. Running
    // backwards adds distance.
    if (t.Speed.raw != 0) {
        // 1/100 m run in 1/30 s: km/h x 100000 / 108000.
        t.RemainingDistance -= t.Speed.toLD() / 1.08L;
    }
}

void Timer1Timer(ProgramState& ps) {
    ps.train.StepCount += 1;
    // tractionStep clears both forces and sets the traction; motionStep adds brake and resistance
    // and integrates the speed. Swapped, motionStep would work with the last step's forces.
    tractionStep(ps);
    motionStep(ps);
    meterStep(ps);
    brakeSquealStep(ps);
    doorCompletionStep(ps);
    lampsStep(ps);
    // Once a second.
    if (ps.train.StepCount % 10 == 0) {
        clockStep(ps);
    }
    compressorStep(ps);
    lineSideSoundStep(ps);
    signalFirstPassStep(ps);
    gradientSampleStep(ps);
    filmSpeedSlopeTunnelStep(ps);
    signalStep(ps);
    speedLimitStep(ps);
    stationStep(ps);
    ebDeviceStep(ps);
    stopSoundStep(ps);
    signStep(ps);
    runningSoundStep(ps);
    protectionDisplayStep(ps);
    signalCallingStep(ps);
    stopLineStep(ps);
    captionStep(ps);
    valueDisplayStep(ps);
}

} // namespace evo
