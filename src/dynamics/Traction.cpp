#include "dynamics/Traction.h"

#include <cmath>

#include "common/ProgramState.h"

namespace evo {

namespace {

// Full-power acceleration (km/h/s) at speed v (km/h, v >= 0): a straight line up to [V1],
// constant power up to [V2], then decaying by [PowerRate3] per whole km/h. False when the
// curve would divide by a zero speed (only possible with [V1] <= 0).
bool fullPowerAcceleration(const TrainFile& tf, long double v, long double& a) {
    const long double v1 = tf.V1;
    const long double r1 = tf.PowerRate1.toLD();
    const long double r2 = tf.PowerRate2.toLD();
    if (v < v1) {
        a = r1 + (r2 - r1) * v / v1;
        return true;
    }
    if (v == 0) {
        return false;
    }
    if (v < tf.V2) {
        a = v1 * r2 / v;
        return true;
    }
    const long double exponent = static_cast<long double>(roundHalfEven(v) - tf.V2);
    a = v1 * r2 * std::pow(tf.PowerRate3.toLD(), exponent) / v;
    return true;
}

} // namespace

void brakeNotchDelay(ProgramState& ps) {
    TrainState& tr = ps.train;
    if (tr.BrakeChanged != 1) {
        return;
    }
    tr.BrakeDelayCount += 1;
    if (tr.BrakeDelayCount == ps.trainFile.BrakeDelay) {
        tr.BrakeDelayCount = 0;
        tr.BrakeChanged = 0;
        tr.EffBrakeNotch = tr.BrakeNotch;
    }
}

void tractionStep(ProgramState& ps) {
    TrainState& tr = ps.train;
    const TrainFile& tf = ps.trainFile;

    // Every slow step builds its force balance from zero.
    tr.TractiveForce = Fixed4{};
    tr.ResistanceForce = Fixed4{};

    // No traction, no delay count and no reverser rule with the doors open or at [MaxSpeed]
    // (signed: running backwards always passes).
    if (tr.DoorsOpen != 0 || !(tr.Speed < Fixed4::fromInt(tf.MaxSpeed))) {
        return;
    }

    // The force uses the notch in effect before this step's delay completes.
    const int n = tr.EffPowerNotch;
    long double a = 0;
    if (n >= 1 && tf.Power != 0 && fullPowerAcceleration(tf, std::fabs(tr.Speed.toLD()), a)) {
        tr.TractiveForce = Fixed4::fromLD(tr.TractiveForce.toLD() +
                                          a / 3.6L * (tf.Tons.toLD() * 1000) * n / tf.Power);
    }

    // The count starts at the first change and is not restarted by further changes.
    if (tr.PowerChanged == 1) {
        tr.PowerDelayCount += 1;
        if (tr.PowerDelayCount == tf.PowerDelay) {
            tr.PowerDelayCount = 0;
            tr.PowerChanged = 0;
            tr.EffPowerNotch = tr.PowerNotch;
        }
    }

    if (tr.Reverser == 0) {
        tr.TractiveForce = Fixed4{};
    } else if (tr.Reverser == -1) {
        tr.TractiveForce = Fixed4::fromRaw(-tr.TractiveForce.raw);
    }
}

} // namespace evo
