/*
 * Moves the train's brake pressures in small steps and lets the compressor refill what braking
 * drains. airBrakeStep picks one of three pressure models by BrakeType and then moves the BC
 * gauge, which has to come last because it follows the new cylinder pressure. It runs on the 1/30
 * s tick, so most rates are divided by 30 first, while compressorStep runs on the 0.1 s step. The
 * pressures live in ps.train and carry over from call to call; ps.trainFile supplies the rates and
 * limits and is only read here.
 */
#include "dynamics/AirBrake.h"

#include "common/ProgramState.h"
#include "platform/SoundChannels.h"

namespace evo {

namespace {

// Every pressure change is evaluated in long double and stored back rounded.
void add(Fixed4& p, long double d) {
    p = Fixed4::fromLD(p.toLD() + d);
}

void floorZero(Fixed4& p) {
    if (p.raw < 0) {
        p = Fixed4{};
    }
}

bool below(Fixed4 p, long double limit) {
    return p.toLD() < limit;
}

// Full emergency application of the valve brake (type 0), also when forced.
void type0Emergency(TrainState& tr, long double u, int ebPress) {
    // The limit is tested before the step is added, so the cylinder can end a little above it.
    // With BrakeUp 300 a step is 300 / 30 * 1.5 = 15: from 430 with a limit of 440 it goes to 445
    // and then stays.
    if (below(tr.BCPress, ebPress)) {
        add(tr.BCPress, u / 30 * 1.5L);
        add(tr.ERPress, -(u / 30 / 1.5L));
        add(tr.MRPress, -(u / 225));
        floorZero(tr.ERPress);
    }
}

void type0Step(TrainState& tr, const TrainFile& tf, bool forced) {
    const long double u = tf.BrakeUp;
    const long double d = tf.BrakeDown;
    if (forced) {
        type0Emergency(tr, u, tf.EBPress);
        return;
    }
    const int notch = tr.EffBrakeNotch;
    // Release: the reservoir regains half of what the cylinder loses per tick, up to 490.
    if (notch == 0) {
        add(tr.BCPress, -(d / 30));
        add(tr.ERPress, d / 30 / 2);
        floorZero(tr.BCPress);
        if (tr.ERPress > Fixed4::fromInt(490)) {
            tr.ERPress = Fixed4::fromInt(490);
        }
    }
    // This floor comes before the applications below, so they can still leave the reservoir under
    // 300 until the next unforced tick lifts it again. A forced emergency returns earlier and can
    // drain it to 0.
    if (tr.ERPress < Fixed4::fromInt(300)) {
        tr.ERPress = Fixed4::fromInt(300);
    }
    if (notch == -2 && below(tr.BCPress, tf.EBPress)) {
        add(tr.BCPress, u / 30);
        add(tr.ERPress, -(u / 30 / 2));
        add(tr.MRPress, -(u / 300));
        floorZero(tr.ERPress);
    }
    if (notch == -3) {
        type0Emergency(tr, u, tf.EBPress);
    }
    // Lap position: the reservoir falls slowly until its drop from 490 matches half the cylinder
    // pressure. With 200 in the cylinder it drains from 450, since 100 > 40, and stops at 390.
    if (notch == -1 && tr.BCPress.toLD() / 2 > 490 - tr.ERPress.toLD() && tr.ERPress.raw > 0) {
        add(tr.ERPress, -(d / 90));
    }
}

// Emergency of the electro-pneumatic brake with straight air pipe (type 1), also when forced.
void type1Emergency(TrainState& tr, long double u, int ebPress) {
    if (below(tr.BCPress, ebPress)) {
        add(tr.BCPress, u / 15);
        add(tr.MRPress, -(u / 150));
    }
    // These two go on falling after the cylinder has reached its limit.
    add(tr.ERPress, -(u / 10));
    add(tr.SAPPress, -(u / 10));
    floorZero(tr.ERPress);
    floorZero(tr.SAPPress);
}

// Release in three bands of the rate; each test sees the result of the one before.
void bandedRelease(Fixed4& p, long double d, long double low) {
    // With a rate of 300 the bands take 10, 5 and 2.5 per tick. A pressure of 201 passes through
    // two of them in one tick: 201 to 191, then to 186.
    if (p >= Fixed4::fromInt(200)) {
        add(p, -(d / 30));
    }
    if (!below(p, low) && below(p, 200)) {
        add(p, -(d / 60));
    }
    if (below(p, low)) {
        add(p, -(d / 120));
    }
}

void type1Step(TrainState& tr, const TrainFile& tf, bool forced) {
    const long double u = tf.BrakeUp;
    const long double d = tf.BrakeDown;
    const long double eb = tf.EBPress;
    const int brake = tf.Brake;
    const int notch = tr.EffBrakeNotch;
    // Reservoir pressure needed before the cylinder may release; none without positions.
    const bool haveE = brake != 0;
    // With EBPress 440 and 8 positions this is 440 - 55 = 385.
    const long double e = haveE ? eb - eb / brake : 0;

    if (forced) {
        type1Emergency(tr, u, tf.EBPress);
    } else if (-brake < notch && notch < 0) {
        if (brake != 1) {
            // Dividing by brake - 1 gives the last service notch the full pressure: with EBPress
            // 440 and Brake 9, notch -3 aims at 165 and notch -8 at 440.
            const long double target = eb / (brake - 1) * (-notch);
            // Filling starts only when more than 10 below the target, release as soon as it is
            // above. The gap keeps the pressure from swinging around the target on every tick.
            if (tr.BCPress.toLD() + 10 < target) {
                add(tr.BCPress, u / 30 / 1.5L);
                add(tr.MRPress, -(u / 300));
            }
            if (tr.SAPPress.toLD() + 10 < target) {
                add(tr.SAPPress, u / 30 / 1.2L);
            }
            if (tr.BCPress.toLD() > target && haveE && tr.ERPress.toLD() >= e) {
                add(tr.BCPress, -(d / 30 / 1.5L));
            }
            if (tr.SAPPress.toLD() > target) {
                add(tr.SAPPress, -(d / 30 / 1.2L));
            }
            floorZero(tr.BCPress);
            floorZero(tr.SAPPress);
        }
    } else if (notch == -brake) {
        type1Emergency(tr, u, tf.EBPress);
    } else if (notch == 0 && tr.BCPress.raw > 0 && haveE && tr.ERPress.toLD() >= e) {
        bandedRelease(tr.BCPress, d, 100);
        bandedRelease(tr.SAPPress, d, 50);
        floorZero(tr.BCPress);
        floorZero(tr.SAPPress);
    }

    // The reservoir recharges in every position but emergency.
    if (notch >= 1 - brake) {
        add(tr.ERPress, d / 150);
        if (tr.ERPress > Fixed4::fromInt(500)) {
            tr.ERPress = Fixed4::fromInt(500);
        }
    }
}

// Works on the cylinder and main reservoir only, without the reservoir condition that type 1 sets
// on release.
void type2Step(TrainState& tr, const TrainFile& tf, bool forced) {
    const long double u = tf.BrakeUp;
    const long double d = tf.BrakeDown;
    const int brake = tf.Brake;
    const int notch = tr.EffBrakeNotch;

    if (forced || notch == -brake) {
        if (below(tr.BCPress, tf.EBPress)) {
            add(tr.BCPress, u / 15);
        }
    } else if (-brake < notch && notch < 0) {
        // Here the division is by brake itself: with EBPress 440 and Brake 8, notch -7 aims at
        // 385, and the full pressure is left to emergency. The range test above lets no Brake
        // below 2 through, so the divisor is never 0.
        const long double target = static_cast<long double>(tf.EBPress) / brake * (-notch);
        if (tr.BCPress.toLD() + 10 < target) {
            add(tr.BCPress, u / 30 / 1.5L);
            add(tr.MRPress, -(u / 300));
        }
        if (tr.BCPress.toLD() > target) {
            add(tr.BCPress, -(d / 30 / 1.5L));
        }
        floorZero(tr.BCPress);
    } else if (notch == 0 && tr.BCPress.raw > 0) {
        bandedRelease(tr.BCPress, d, 100);
        floorZero(tr.BCPress);
    }
}

// The BC needle; with an electric brake on the cab car it shows 50 kPa while that brake works.
void bcGaugeStep(TrainState& tr, const TrainFile& tf) {
    if (tf.Mc == 0) {
        tr.BCGaugePress = tr.BCPress;
        return;
    }
    if (tf.Mc != 1) {
        return;
    }
    const Fixed4 loseElec = Fixed4::fromInt(tf.Lose_elec);
    const Fixed4 electric = Fixed4::fromInt(50);
    if ((tr.Speed > loseElec && tr.BCPress >= electric) || tr.Speed == loseElec) {
        tr.BCGaugePress = electric;
        return;
    }
    const long double rate = tf.BrakeUp / 30.0L / 1.5L;
    // The second test sees the result of the first. With a step of 6 and the cylinder at 100, a
    // needle at 97 goes to 103 and back to 97, so it comes to rest within one step below.
    if (tr.BCGaugePress < tr.BCPress) {
        add(tr.BCGaugePress, rate);
    }
    if (tr.BCGaugePress > tr.BCPress) {
        add(tr.BCGaugePress, -rate);
    }
}

// Stops a channel and plays it from the start; channel numbers outside the bank are ignored.
void restart(SoundChannels* ch, int channel, bool looped) {
    if (ch == nullptr || channel < 0 || channel >= SoundChannels::ChannelCount) {
        return;
    }
    ch->stop(channel);
    ch->play(channel, looped);
}

void stopChannel(SoundChannels* ch, int channel) {
    if (ch == nullptr || channel < 0 || channel >= SoundChannels::ChannelCount) {
        return;
    }
    ch->stop(channel);
}

} // namespace

void airBrakeStep(ProgramState& ps) {
    TrainState& tr = ps.train;
    const TrainFile& tf = ps.trainFile;
    // Either forced flag overrides the driver's notch in all three models.
    const bool forced = tr.ForcedEB == 1 || tr.ForcedBrake == 1;
    switch (tf.BrakeType) {
    case 0:
        type0Step(tr, tf, forced);
        break;
    case 1:
        type1Step(tr, tf, forced);
        break;
    case 2:
        type2Step(tr, tf, forced);
        break;
    default:
        break; // an unknown brake type moves no pressure
    }
    bcGaugeStep(tr, tf);
}

// Governor with two thresholds: the compressor starts below LowAirPress and runs on until
// HighAirPress, so it does not switch at every small draw. The start sound and the loop are
// triggered only on the change from off to on.
void compressorStep(ProgramState& ps) {
    TrainState& tr = ps.train;
    const TrainFile& tf = ps.trainFile;
    if (below(tr.MRPress, tf.LowAirPress)) {
        if (tr.CompressorOn == 0) {
            restart(ps.channels, tf.CP_Start, false);
            restart(ps.channels, tf.CP_Cnt, true);
        }
        tr.CompressorOn = 1;
    }
    if (tr.CompressorOn == 1 && !below(tr.MRPress, tf.HighAirPress)) {
        restart(ps.channels, tf.CP_End, false);
        stopChannel(ps.channels, tf.CP_Cnt);
        tr.CompressorOn = 0;
    }
    // Adds 3 per second at ten steps a second. From 700 to 800 that is about 334 steps, or 33 s,
    // if no brake draws air meanwhile.
    if (tr.CompressorOn == 1) {
        add(tr.MRPress, 0.3L);
    }
}

} // namespace evo
