#include "dynamics/Motion.h"

#include <cmath>

#include "common/ProgramState.h"

namespace evo {

namespace {

constexpr long double BaseAdhesion = 0.345L;
constexpr long double Gravity = 9.8L;

// x += d, evaluated in long double from the stored value and stored back rounded.
void add(Fixed4& x, long double d) {
    x = Fixed4::fromLD(x.toLD() + d);
}

} // namespace

void motionStep(ProgramState& ps) {
    TrainState& tr = ps.train;
    const TrainFile& tf = ps.trainFile;

    const long double t = tf.Tons.toLD();
    const long double v = std::fabs(tr.Speed.toLD());
    const long double g = tr.TrainGradient.toLD();
    const long double hyp = std::sqrt(g * g + 1000.0L * 1000.0L);
    const long double cosTheta = 1000.0L / hyp;
    const long double sinTheta = g / hyp;
    const bool forward = tr.Speed.raw > 0;
    const bool backward = tr.Speed.raw < 0;

    // Brake force from the cylinder pressure, against the motion; none at standstill.
    if (tr.BCPress.raw > 0 && tf.EBPress != 0) {
        const long double fb =
            tf.BrakeRate.toLD() / 3.6L * (tr.BCPress.toLD() / tf.EBPress) * t * 1000;
        if (forward) {
            add(tr.TractiveForce, -fb);
        } else if (backward) {
            add(tr.TractiveForce, fb);
        }
    }

    tr.Adhesion = Fixed4::fromLD(BaseAdhesion * (1 + 0.05L * v) / (1 + 0.1L * v));
    const long double adhesion = tr.Adhesion.toLD();

    // The gradient pulls backwards uphill and forwards downhill, whatever the direction.
    add(tr.ResistanceForce, -Gravity * t * 1000 * sinTheta);

    // Adhesion limits tested on the handle positions; the replacement forces have no cos.
    const long double limitPower = cosTheta * adhesion * tf.Mt.toLD() * 1000 * Gravity;
    const long double limitBrake = cosTheta * adhesion * t * 1000 * Gravity;
    if (tr.PowerNotch > 0 && tr.TractiveForce.toLD() > limitPower) {
        tr.TractiveForce = Fixed4::fromLD(adhesion / 2 * tf.Mt.toLD() * 1000 * Gravity);
        tr.AdhesionState = "Racing";
    } else if (tr.BrakeNotch < 0 && -tr.TractiveForce.toLD() > limitBrake) {
        tr.TractiveForce = Fixed4::fromLD(-adhesion * t * 1000 * Gravity);
        tr.AdhesionState = "Sliding";
    } else {
        tr.AdhesionState = "Normal";
    }

    // Starting resistance, falling to 0 at 8 km/h.
    if (v < 8 && (forward || backward)) {
        const long double fs = (8 - v) * Gravity * t;
        add(tr.ResistanceForce, forward ? -fs : fs);
    }

    // Running resistance outside -0.1 .. 0.1 km/h.
    const Fixed4 creep = Fixed4::fromRaw(1000);
    if (tr.Speed > creep || tr.Speed < Fixed4::fromRaw(-creep.raw)) {
        const long double run =
            Gravity * ((1.32L + 0.0164L * v) * t +
                       (0.028L + 0.0078L * (static_cast<long double>(tf.Cars) - 1)) * v * v);
        add(tr.ResistanceForce, forward ? -run : run);
    }

    // Hold brake: cancels the downhill pull exactly.
    if (tr.ResistanceForce.raw > 0 && tr.HoldPosition == 1 && g < 0) {
        tr.TractiveForce = Fixed4::fromRaw(tr.TractiveForce.raw - tr.ResistanceForce.raw);
    }

    // Integration over 0.1 s with the mass alone, in two rounded parts.
    tr.PrevSpeed = tr.Speed;
    if (t != 0) {
        add(tr.Speed, tr.ResistanceForce.toLD() / (t * 1000) * 3.6L / 10);
        add(tr.Speed, tr.TractiveForce.toLD() / (t * 1000) * 3.6L / 10);
    }

    // A braked train stops at zero instead of reversing.
    const bool braked = tr.ForcedEB == 1 || tr.ForcedBrake == 1 || tr.EffBrakeNotch < 0;
    const bool signChanged =
        (tr.Speed.raw > 0 && tr.PrevSpeed.raw < 0) || (tr.Speed.raw < 0 && tr.PrevSpeed.raw > 0);
    if (braked && signChanged) {
        tr.Speed = Fixed4{};
        tr.TractiveForce = Fixed4{};
    }
}

void gradientSampleStep(ProgramState& ps) {
    TrainState& tr = ps.train;
    DynamicsState& dy = ps.dynamics;
    const int cars = ps.trainFile.Cars;

    const std::int64_t m = roundHalfEven(tr.RemainingDistance / 100);
    if (m % 20 != 0 || m == dy.LastSampleMetre) {
        return;
    }
    // The sample array holds 20 cars; outside 1..20 no sample is taken (no division by zero,
    // no write past the array).
    if (cars < 1 || cars > DynamicsState::MaxCars) {
        return;
    }
    dy.LastSampleMetre = static_cast<std::int32_t>(m);
    for (int i = cars - 1; i >= 1; --i) {
        dy.GradientSamples[i] = dy.GradientSamples[i - 1];
    }
    dy.GradientSamples[0] = static_cast<std::int32_t>(roundHalfEven(tr.SlopeGradient));
    std::int64_t sum = 0;
    for (int i = 0; i < cars; ++i) {
        sum += dy.GradientSamples[i];
    }
    tr.TrainGradient = Fixed4::fromLD(static_cast<long double>(sum) / cars);
}

} // namespace evo
