#include "dynamics/Steps.h"

#include "common/ProgramState.h"
#include "dynamics/AirBrake.h"
#include "dynamics/Motion.h"
#include "dynamics/Traction.h"
#include "presentation/Instruments.h"
#include "presentation/ValueDisplay.h"
#include "route/Doors.h"
#include "route/LineSide.h"
#include "route/Protection.h"
#include "route/SignalCalling.h"
#include "route/Signals.h"
#include "route/Stations.h"
#include "sound/TrainSounds.h"

namespace evo {

void MMTimer1Timer(ProgramState& ps) {
    airBrakeStep(ps);
    brakeNotchDelay(ps);
    // Frame advance, clock, preceding train and remaining distance follow here.
}

void Timer1Timer(ProgramState& ps) {
    ps.train.StepCount += 1;
    tractionStep(ps);
    motionStep(ps);
    meterStep(ps);
    brakeSquealStep(ps);
    doorCompletionStep(ps);
    lampsStep(ps);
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
    // EB device count follows here.
    stopSoundStep(ps);
    signStep(ps);
    runningSoundStep(ps);
    protectionDisplayStep(ps);
    signalCallingStep(ps);
    stopLineStep(ps);
    // Window caption follows here.
    valueDisplayStep(ps);
}

} // namespace evo
