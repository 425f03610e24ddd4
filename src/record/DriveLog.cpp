#include "record/DriveLog.h"

#include <cstdlib>

#include "common/ProgramState.h"
#include "record/DriveInput.h"

namespace evo {

void DriveLog::sample(const ProgramState& ps) {
    const TrainState& t = ps.train;
    DriveSample s;
    s.slow = samples_.empty() ? 1 : samples_.back().slow + 1;
    s.clock = t.ClockTicks;
    s.frame = t.FrameIndex;
    s.speed = static_cast<double>(t.Speed.toLD());
    s.filmSpeed = t.FilmSpeed;
    s.limit = ps.lineSide.ShownLimit;
    s.ebHandle = t.BrakeNotch <= -ps.trainFile.Brake;
    s.forcedEB = t.ForcedEB != 0;
    s.forcedBrake = t.ForcedBrake != 0;
    s.atsAlarm = ps.signals.ATSAlarm != 0;
    s.atsConfirmed = ps.signals.ATSConfirmed != 0;
    s.stopSignalPassed = ps.signals.ATSLimit == 0;
    s.doorsOpen = t.DoorsOpen != 0;
    s.jumped = jumpPending_;
    s.speedSet = speedSetPending_;
    if (!samples_.empty()) {
        const DriveSample& last = samples_.back();
        // A frame is FilmSpeed / 108 metres long: at FilmSpeed km/h one frame passes per tick.
        const double frames = std::abs(static_cast<double>(s.frame) - last.frame);
        s.distance = last.distance + (s.jumped ? 0.0 : frames * s.filmSpeed / 108.0);
    }
    jumpPending_ = false;
    speedSetPending_ = false;
    samples_.push_back(s);
}

void DriveLog::input(const ProgramState&, const DriveInput& input) {
    switch (input.kind) {
    case DriveInput::Kind::Start:
        started_ = true;
        break;
    case DriveInput::Kind::Menu:
        if (input.text.rfind("Sta", 0) == 0) {
            jumpPending_ = true;
        }
        break;
    case DriveInput::Kind::VKey:
        // F5 to F8 move the train by frames, F11 and F12 change its speed by 10 km/h: tests
        // of the route, not driving.
        if (input.code >= VK_F5 && input.code <= VK_F8) {
            jumpPending_ = true;
        } else if (input.code == VK_F11 || input.code == VK_F12) {
            speedSetPending_ = true;
        }
        break;
    default:
        break;
    }
}

} // namespace evo
