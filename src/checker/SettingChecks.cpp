// Settings that load but cannot work: the ranges the steps need, zero-length stretches and
// speed ranges that a step divides by, and the brake positions.
#include <string>

#include "checker/CheckContext.h"
#include "common/ProgramState.h"
#include "data/SettingRanges.h"

namespace evo {

namespace {

// Supplies only the wording of the message. brokenSettingList decides whether a value is broken,
// so a key that gains limits there needs its own text here, or it gets the last one.
const char* rangeOf(const std::string& key) {
    if (key == "[FrameRate]") {
        return "1 to 30";
    }
    if (key == "[Cars]") {
        return "1 to 20";
    }
    return "a value other than 0";
}

void divisors(CheckContext& c) {
    const RouteFile& r = c.ps.route;
    const ReadLog& rl = c.route.log;
    for (int i = 0; i < r.SpeedUnits.count; ++i) {
        const Speed_UnitData& u = r.SpeedUnits[i];
        if (u.StartFrame == u.EndFrame && entryOk(rl, "[SpeedUnit]", i)) {
            c.add("divisor", c.route.name, entryLine(rl, "[SpeedUnit]", i, 1),
                  "[SpeedUnit] stretch " + std::to_string(u.StartFrame) + " to " +
                      std::to_string(u.EndFrame) +
                      " has length 0: the film speed divides by EndFrame - StartFrame");
        }
    }
    for (int i = 0; i < r.LineSounds.count; ++i) {
        const SoundData& s = r.LineSounds[i];
        // Negative speeds are reported too, not only the zero that cannot be divided by.
        if (s.RefSpeed < 1 && entryOk(rl, "[Sound]", i)) {
            c.add("divisor", c.route.name, entryLine(rl, "[Sound]", i, 3),
                  "RefSpeed " + std::to_string(s.RefSpeed) +
                      ": give at least 1 (the sound's rate and volume divide by it)");
        }
    }
    const TrainFile& t = c.ps.trainFile;
    for (int i = 0; i < t.MotorSounds.count; ++i) {
        const MotorSoundData& m = t.MotorSounds[i];
        if (m.SpeedLow == m.SpeedHigh && entryOk(c.train.log, "[MotorSound]", i)) {
            c.add("divisor", c.train.name, entryLine(c.train.log, "[MotorSound]", i, 3),
                  "the motor sound's SpeedLow and SpeedHigh are equal: its rate and volume "
                  "divide by their difference");
        }
    }
}

// Both checks apply only when BrakeType is not 0. The first looks at the value that was read, the
// second at the order of the keys in the file.
void brake(CheckContext& c) {
    const TrainFile& t = c.ps.trainFile;
    const ReadLog& log = c.train.log;
    const int typeLine = keyLine(log, "[BrakeType]");
    const int brakeLine = keyLine(log, "[Brake]");
    if (t.BrakeType != 0 && t.Brake < 3) {
        const int line = brakeLine > 0 ? brakeLine + 1 : (typeLine > 0 ? typeLine + 1 : 0);
        c.add("brake-steps", c.train.name, line, "ブレーキの段数を3段以上に設定してください");
    }
    // Both keys must be present for their order to mean anything. As the step count becomes 3 in
    // this case, the check above does not catch it.
    if (t.BrakeType != 0 && typeLine > 0 && brakeLine > 0 && brakeLine < typeLine) {
        c.add("brake-order", c.train.name, brakeLine,
              "[Brake] stands before [BrakeType]: read while [BrakeType] is still 0, it becomes "
              "3; give [BrakeType] first");
    }
}

} // namespace

void checkSettings(CheckContext& c) {
    for (const BrokenSetting& b : brokenSettingList(c.ps.route, c.ps.trainFile)) {
        const CheckedFile& f = b.inRoute ? c.route : c.train;
        // A file that was not found has had no settings read from it and is already logged as an
        // error, so range findings would only add noise.
        if (!f.found) {
            continue;
        }
        const int line = keyLine(f.log, b.key);
        c.add("range", f.name, line > 0 ? line + 1 : 0,
              std::string(b.key) + " = " + b.value + (line > 0 ? "" : " (not given)") +
                  ": the simulation needs " + rangeOf(b.key));
    }
    divisors(c);
    if (c.train.found) {
        brake(c);
    }
}

} // namespace evo
