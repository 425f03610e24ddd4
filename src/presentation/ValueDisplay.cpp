/*
 * Turns the train state into the texts and bar positions of the value display. Each refresh reads
 * the train and its data file and writes one model; when the window is hidden it returns before
 * touching anything. Numbers pass through two formatters that round halves to even and share one
 * routine for placing the sign and the decimal point. Bars take whole newtons, held within plus or
 * minus 500000.
 */
#include "presentation/ValueDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/ProgramState.h"

namespace evo {

namespace {

constexpr long double Gravity = 9.8L;
constexpr long long BarLimit = 500000;

// An integer count of 10^-decimals units as text.
std::string unitsText(std::int64_t units, int decimals) {
    const bool negative = units < 0;
    // Negated as unsigned, because the lowest int64 value has no positive counterpart in the
    // signed type.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    std::string digits = std::to_string(magnitude);
    const std::size_t d = static_cast<std::size_t>(decimals);
    // Zeros go in front until one digit is left before the point: 5 units with 2 decimals become
    // "005", then "0.05".
    while (digits.size() <= d) {
        digits = "0" + digits;
    }
    std::string text = negative ? "-" : "";
    text += digits.substr(0, digits.size() - d);
    if (d > 0) {
        text += '.'; // apart: GCC 12 at -O3 warns falsely (-Wrestrict) about "." + string
        text += digits.substr(digits.size() - d);
    }
    return text;
}

std::int64_t pow10(int n) {
    std::int64_t p = 1;
    while (n-- > 0) {
        p *= 10;
    }
    return p;
}

// A bar's position: the value rounded and held inside the bar's range.
int barPosition(long double v) {
    // Infinities go to the end of their sign; a NaN fails the comparison and takes the lower end.
    if (!std::isfinite(v)) {
        return v > 0 ? static_cast<int>(BarLimit) : static_cast<int>(-BarLimit);
    }
    const long double clamped = std::clamp<long double>(v, -BarLimit, BarLimit);
    return static_cast<int>(roundHalfEven(clamped));
}

} // namespace

std::string fixedText(Fixed4 v, int decimals) {
    decimals = std::clamp(decimals, 0, 4);
    // The number of raw units in one step of the last digit shown: 1000 for one decimal, 1 for
    // four.
    const std::int64_t scale = pow10(4 - decimals);
    std::int64_t q = v.raw / scale;
    const std::int64_t r = v.raw % scale;
    const std::int64_t twice = 2 * (r < 0 ? -r : r);
    // With 0 decimals the scale is 10000: raw 25000 is an exact half with q = 2, already even, so
    // it gives "2", while raw 35000 goes from 3 to "4".
    if (twice > scale || (twice == scale && (q % 2) != 0)) {
        // The sign comes from the raw value because q may be 0: raw -6000 must become -1.
        q += v.raw < 0 ? -1 : 1;
    }
    return unitsText(q, decimals);
}

std::string fixedText(long double v, int decimals) {
    if (!std::isfinite(v)) {
        return "0";
    }
    return unitsText(roundHalfEven(v * static_cast<long double>(pow10(decimals))), decimals);
}

void valueDisplayStep(ProgramState& ps) {
    if (!ps.presentation.valueDisplayVisible) {
        return;
    }
    ValueDisplayModel& d = ps.presentation.form3;
    const TrainState& t = ps.train;
    const TrainFile& tf = ps.trainFile;

    d.Label1 = fixedText(t.Speed, 1) + " km/h";
    d.Label2 = fixedText(t.BCPress, 0) + " kPa";
    d.Label3 = fixedText(t.SAPPress, 0) + " kPa";
    d.Label4 = fixedText(t.ERPress, 0) + " kPa";
    d.Label5 = fixedText(t.MRPress, 0) + " kPa";
    d.Label30 = std::to_string(t.FrameIndex);
    d.Label31 = std::to_string(t.FilmSpeed) + " km/h";
    // Without a mass there is nothing to divide by, and Label6 keeps its earlier text.
    if (tf.Tons.raw != 0) {
        // The acceleration of this step, stored to the Fixed4 unit before it is shown.
        const Fixed4 accel = Fixed4::fromLD((t.TractiveForce.toLD() + t.ResistanceForce.toLD()) /
                                            (tf.Tons.toLD() * 1000) * 3.6L);
        d.Label6 = fixedText(accel, 1) + " km/h/s";
    }
    d.Label7 = fixedText(t.TractiveForce, 0) + " N";
    d.Label25 = fixedText(t.ResistanceForce, 0) + " N";
    d.Label27 = fixedText(t.TrainGradient, 0) + " Permil";

    const long double g = t.TrainGradient.toLD();
    // The gradient is the rise per 1000 of run, so this is the cosine of the slope: about 0.9994
    // at 35 permil.
    const long double cosTheta = 1000.0L / std::sqrt(g * g + 1000.0L * 1000.0L);
    const long double adhesion = t.Adhesion.toLD();
    // Tonnes to kilograms, then to newtons: adhesion 0.2 on 100 t gives 196000 N.
    const long double motorLimit = adhesion * tf.Mt.toLD() * 1000 * Gravity;
    const long double trainLimit = adhesion * tf.Tons.toLD() * 1000 * Gravity;
    d.ProgressBar1 = barPosition(t.TractiveForce.toLD());
    d.ProgressBar2 = barPosition(cosTheta * motorLimit);
    d.ProgressBar3 = barPosition(-cosTheta * trainLimit);
    d.Label8 = fixedText(t.Adhesion, 2);
    d.Label9 = fixedText(motorLimit, 0) + " N";
    d.Label20 = fixedText(-trainLimit, 0) + " N";
    d.Label33 = fixedText(t.RemainingDistance / 100, 0) + " m";
    d.Label23 = t.AdhesionState;
}

} // namespace evo
