/*
 * Opening takes effect within Door_operate, while closing is split: the command drops
 * DoorCommandOpen to 0 and starts the sound, but DoorsOpen stays 1 until doorCompletionStep, run
 * repeatedly, finds both sounds ended. The two flags in ps.train link them.
 */
#include "route/Doors.h"

#include "common/ProgramState.h"
#include "platform/SoundChannels.h"

namespace evo {

namespace {

bool validChannel(int n) {
    return n >= 0 && n < SoundChannels::ChannelCount;
}

// Stops a channel and plays it once from the start.
void start(ProgramState& ps, int n) {
    if (ps.channels && validChannel(n)) {
        ps.channels->stop(n);
        ps.channels->play(n, false);
    }
}

// False without channels or for a number out of range, so a missing door sound does not delay
// closing.
bool playing(const ProgramState& ps, int n) {
    return ps.channels && validChannel(n) && ps.channels->isPlaying(n);
}

Picture* doorLamp(ProgramState& ps) {
    return ps.form1 ? &ps.form1->Lamps[Lamp_Door] : nullptr;
}

} // namespace

void Door_operate(ProgramState& ps) {
    TrainState& t = ps.train;
    t.DoorCommandOpen = 0;
    if (!isStandstill(t.Speed)) {
        return;
    }
    if (t.DoorsOpen == 0) {
        t.DoorCommandOpen = 1;
        start(ps, ps.trainFile.Sound_DoorOpen);
    }
    if (t.DoorsOpen == 1) {
        t.DoorCommandOpen = 0;
        start(ps, ps.trainFile.Sound_DoorClose);
    }
    // Set last: an earlier 1 would make the test above cancel this same opening.
    if (t.DoorCommandOpen == 1) {
        t.DoorsOpen = 1;
    }
}

void doorCompletionStep(ProgramState& ps) {
    TrainState& t = ps.train;
    Picture* lamp = doorLamp(ps);
    // Without a lamp the doors can still finish closing.
    const bool lampHidden = !lamp || !lamp->visible;
    if (t.DoorCommandOpen == 0 && !playing(ps, ps.trainFile.Sound_DoorOpen) &&
        !playing(ps, ps.trainFile.Sound_DoorClose) && lampHidden) {
        if (lamp) {
            lamp->visible = true;
        }
        t.DoorsOpen = 0;
    }
    if (t.DoorsOpen == 1 && lamp) {
        lamp->visible = false;
    }
}

} // namespace evo
