/*
 * Turns the train's state into what the cab's controls show, by writing needle angles, lamp
 * visibility, captions and picture positions into ps.form1 for the painter to read. The three
 * steps each advance their own group of controls, while showCabState sets needles and lamps
 * through the same helpers without moving the voltage or the card. Without a form only the line
 * voltage still changes; needles, lamps and card also wait for cabBuilt.
 */
#include "presentation/Instruments.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "common/ProgramState.h"

namespace evo {

namespace {

constexpr int WindowRight = 640;
constexpr int CardStep = 30;
constexpr std::uint32_t Black = 0xFF000000u;
constexpr std::uint32_t BtnFace = 0xFFF0F0F0u; // clBtnFace, the clock's transparent colour

const Fixed4 VoltageTarget = Fixed4::fromInt(18);
const Fixed4 VoltageStep = Fixed4::fromRaw(5000);
const Fixed4 NeedleSpeedLimit = Fixed4::fromInt(160);

Fixed4 absolute(Fixed4 v) {
    return v.raw < 0 ? Fixed4::fromRaw(-v.raw) : v;
}

// A positive angle is painted anticlockwise, so a needle that rises clockwise needs a negative
// DegPerUnit. Angles are whole degrees: -1.5 per unit at 45 with a ZeroAngle of 120 gives 52.5,
// stored as 52.
void setNeedle(Form1Model& f, const TrainFile& tf, NeedleIndex i, long double value) {
    const Meter& m = tf.Needles[static_cast<std::size_t>(i)];
    f.Needles[static_cast<std::size_t>(i)].angle =
        static_cast<int>(roundHalfEven(m.DegPerUnit * value + m.ZeroAngle));
}

std::string twoDigits(long long v) {
    std::string s = std::to_string(v);
    return s.size() == 1 ? "0" + s : s;
}

// A hand from the clock's centre at angle a (radians clockwise from twelve), length l.
Picture::Line hand(long double a, long long l) {
    const int x = 25 + static_cast<int>(roundHalfEven(l * std::sin(a)));
    // Screen y grows downwards, hence the minus: length 20 at a quarter turn ends at (45, 25).
    const int y = 25 - static_cast<int>(roundHalfEven(l * std::cos(a)));
    return Picture::Line{25, 25, x, y, Black, 1};
}

// The timetable card slides 30 px a step out to the window's right edge or in to it.
void slideCard(Form1Model& f, bool shown) {
    // Picture a alone decides when to move and when to stop; b goes along with it. The last step
    // is cut short at the edge: a card 200 wide slides in from 640 to 460, then to 440 rather than
    // 430.
    Place& a = f.StafImage.place;
    Place& b = f.StafImageB.place;
    if (!shown && a.left < WindowRight) {
        a.left += CardStep;
        b.left += CardStep;
        if (a.left > WindowRight) {
            a.left = WindowRight;
            b.left = WindowRight;
        }
    } else if (shown && a.left > WindowRight - a.width) {
        a.left -= CardStep;
        b.left -= CardStep;
        if (a.left < WindowRight - a.width) {
            a.left = WindowRight - a.width;
            b.left = WindowRight - b.width;
        }
    }
}

// The needles and the digital speed at the values they show.
void setNeedles(ProgramState& ps) {
    Form1Model& f = *ps.form1;
    const TrainState& t = ps.train;
    const TrainFile& tf = ps.trainFile;
    if (f.cabBuilt) {
        const Fixed4 speed = absolute(t.Speed);
        // From 160 up the needle keeps its last angle, while the digital speed below still
        // follows.
        if (speed < NeedleSpeedLimit) {
            setNeedle(f, tf, Needle_Speed, speed.toLD());
        }
        setNeedle(f, tf, Needle_I, 0);
        setNeedle(f, tf, Needle_V, ps.presentation.LineVoltage.toLD());
        setNeedle(f, tf, Needle_BC, t.BCGaugePress.toLD());
        setNeedle(f, tf, Needle_ER, t.ERPress.toLD());
        setNeedle(f, tf, Needle_MR, t.MRPress.toLD());
        setNeedle(f, tf, Needle_SAP, t.SAPPress.toLD());
    }
    f.digi_speed.caption = std::to_string(roundHalfEven(t.Speed)) + "km/h";
}

// The lamps of power, electric brake, motors and air brake.
void pilotLamps(ProgramState& ps) {
    Form1Model& f = *ps.form1;
    const TrainState& t = ps.train;
    const int brake = ps.trainFile.Brake;
    const bool aboveLoseElec = t.Speed > Fixed4::fromInt(ps.trainFile.Lose_elec);
    const bool powering = t.DoorsOpen == 0 && t.EffPowerNotch > 0;
    f.Lamps[Lamp_Power].visible = powering;
    // Braking notches are negative and -brake itself is excluded. HoldPosition 1 lights this lamp
    // even at notch 0, provided the speed is above Lose_elec.
    f.Lamps[Lamp_Gen].visible =
        (t.EffBrakeNotch < 0 || t.HoldPosition == 1) && t.EffBrakeNotch > -brake && aboveLoseElec;
    f.Lamps[Lamp_Ele].visible =
        powering || (t.EffBrakeNotch < 0 && t.BrakeNotch > -brake && aboveLoseElec);
    // With Brake at 8 this is lit for notches -1 to -7, at any speed.
    f.Lamps[Lamp_Air].visible = -brake < t.EffBrakeNotch && t.EffBrakeNotch < 0;
}

} // namespace

void meterStep(ProgramState& ps) {
    Fixed4& volts = ps.presentation.LineVoltage;
    // Nothing clamps the last step, so the value comes to rest only if it starts a whole number of
    // steps from the target.
    if (volts < VoltageTarget) {
        volts = Fixed4::fromRaw(volts.raw + VoltageStep.raw);
    } else if (volts > VoltageTarget) {
        volts = Fixed4::fromRaw(volts.raw - VoltageStep.raw);
    }
    if (ps.form1) {
        setNeedles(ps);
    }
}

void showCabState(ProgramState& ps) {
    if (!ps.form1 || !ps.form1->cabBuilt) {
        return;
    }
    setNeedles(ps);
    pilotLamps(ps);
    Form1Model& f = *ps.form1;
    // The door lamp is lit while the doors are shut, the EB device's once it has warned.
    f.Lamps[Lamp_Door].visible = ps.train.DoorsOpen == 0;
    f.Lamps[Lamp_EB].visible = ps.train.EBIdleCount > 600;
}

void lampsStep(ProgramState& ps) {
    if (!ps.form1) {
        return;
    }
    Form1Model& f = *ps.form1;
    const TrainState& t = ps.train;
    if (f.cabBuilt) {
        for (Picture& p : f.OtherImages) {
            if (!p.visible) {
                p.visible = true;
            }
        }
        pilotLamps(ps);
        if (f.hasStaf) {
            slideCard(f, t.TimetableShown == 1);
        }
    }

    if (ps.lineSide.LimitWarning == 1) {
        // Hidden at counts 5, 15, 25 and shown at 0, 10, 20, so each phase lasts five counts. Once
        // the warning ends, the picture stays as it was left.
        const int n = t.StepCount;
        if (n % 5 == 0 && n % 10 != 0) {
            f.SpeedLimitImage.visible = false;
        }
        if (n % 10 == 0) {
            f.SpeedLimitImage.visible = true;
        }
    }
}

void clockStep(ProgramState& ps) {
    if (!ps.form1) {
        return;
    }
    Form1Model& f = *ps.form1;
    // Thirty ticks make a second: 1096200 ticks are 36540 s, shown as 10:09:00.
    const long long s = ps.train.ClockTicks / 30;
    const long long h = s / 3600;
    const long long m = (s - 3600 * h) / 60;
    const long long sec = s - 3600 * h - 60 * m;
    f.Label3.caption = twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(sec);

    const TrainFile& tf = ps.trainFile;
    if (tf.ClockX <= 0 || tf.ClockY <= 0 || ps.train.ClockTicks < 0) {
        return;
    }
    // Every hand is drawn 0.05 rad anticlockwise of the exact time.
    constexpr long double Rad = std::numbers::pi_v<long double> / 180;
    constexpr long double Offset = 0.05L;
    const long long length = tf.ClockHand;
    Picture& c = f.clock;
    // Cleared first so that the previous hands do not remain. The plain square also supplies the
    // bottom-left pixel, whose colour the painter keys out of a transparent picture.
    c.clear();
    c.draws.push_back(PictureDraw{0, 0, Image(50, 50, BtnFace)});
    // The hour hand creeps with the minutes: 10:09 gives 304.5 degrees before the offset.
    c.lines.push_back(hand((30 * h + 0.5L * m) * Rad - Offset, roundHalfEven(0.6L * length)));
    c.lines.push_back(hand((6 * m + 0.1L * sec) * Rad - Offset, length));
    c.lines.push_back(hand(6 * sec * Rad - Offset, length));
}

} // namespace evo
