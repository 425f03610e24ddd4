/*
 * Turns character keys, virtual keys and wheel steps into changes of the shared ProgramState:
 * notches, reverser, sounds, ATS flags, clock and position. Tables tie a key to its function and
 * help text, so keyHelp describes the same rows that AsciiDown and keydowns act on. The brake is a
 * negative count, and hold is a flag beside BrakeNotch 0, which is why the step functions test
 * both. masconupdate shows the notches it finds, so it has to run after the handle has moved.
 */
#include "controls/Keyboard.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "common/ProgramState.h"
#include "common/Texts.h"
#include "controls/NotchIndicator.h"
#include "platform/SoundChannels.h"
#include "route/Doors.h"
#include "route/SignalCalling.h"

namespace evo {

namespace {

// ---- Sound channels -------------------------------------------------------------------

bool validChannel(int n) {
    return n >= 0 && n < SoundChannels::ChannelCount;
}

// A number that fits no channel counts as idle; startSound then ignores it too.
bool playing(const ProgramState& ps, int n) {
    return ps.channels && validChannel(n) && ps.channels->isPlaying(n);
}

void stopSound(ProgramState& ps, int n) {
    if (ps.channels && validChannel(n)) {
        ps.channels->stop(n);
    }
}

// Stops the channel and plays it once from the start.
void startSound(ProgramState& ps, int n) {
    if (ps.channels && validChannel(n)) {
        ps.channels->stop(n);
        ps.channels->play(n, false);
    }
}

// Starts the channel only if it is not playing; a sound already playing goes on.
void soundIfIdle(ProgramState& ps, int n) {
    if (!playing(ps, n)) {
        startSound(ps, n);
    }
}

// ---- Handle moves ---------------------------------------------------------------------

void setChanged(TrainState& t) {
    // Both flags are set on each call, even when the lever stands at its end and no notch changes.
    t.PowerChanged = 1;
    t.BrakeChanged = 1;
}

// The brake release sound: always with an electro-pneumatic brake, only on reaching release
// with pressure in the cylinder for the automatic air brake.
void releaseSound(ProgramState& ps) {
    const TrainFile& tf = ps.trainFile;
    // BrakeNotch is 0 in the hold position too, so a step from B1 into hold counts as reaching
    // release.
    if (tf.BrakeType != 0 || (ps.train.BrakeNotch == 0 && ps.train.BCPress.raw != 0)) {
        soundIfIdle(ps, tf.Sound_br1);
    }
}

// One lever: P[Power] ... P1, N, (hold), B1, B2, ...
void stepTowardsPower(ProgramState& ps) {
    // The tests run in this order so that one press moves one place. Power is tried first, while a
    // brake notch or hold still blocks it: from B1 without hold the press ends in neutral and the
    // next one gives P1. With the brake part first, B1 would go straight on to P1.
    TrainState& t = ps.train;
    const TrainFile& tf = ps.trainFile;
    if (t.BrakeNotch == 0 && t.PowerNotch < tf.Power && t.HoldPosition == 0) {
        t.PowerNotch += 1;
    }
    if (t.HoldPosition == 1) {
        t.HoldPosition = 0; // from hold this press only reaches neutral
    }
    if (t.PowerNotch == 0 && t.BrakeNotch < 0 && t.HoldPosition == 0) {
        t.BrakeNotch += 1;
        if (tf.Hold == 1 && t.BrakeNotch == 0) {
            t.HoldPosition = 1; // B1 goes to hold, not to neutral
        }
        releaseSound(ps);
    }
    setChanged(t);
}

// The brake-ward part of one step with lowest notch `lowest`, shared by the one-lever step
// and the two-handle "." key.
void applyBrakeStep(ProgramState& ps, int lowest, bool needPowerOff) {
    // With [Hold] = 1, presses from neutral give hold, B1, B2. The first sets HoldPosition and
    // leaves BrakeNotch at 0. The second clears it and sets -1, and holdLeft keeps the code below
    // from going on to -2 at once. The third counts down to -2. With [Hold] = 0 the notches are
    // simply 0, -1, -2.
    TrainState& t = ps.train;
    std::uint8_t& holdLeft = ps.controls.HoldLeft;
    const int hold = ps.trainFile.Hold;
    if (t.HoldPosition == 1) {
        t.HoldPosition = 0;
        t.BrakeNotch = -1;
        holdLeft = 1;
    }
    // The single lever can brake only with power off; the two-handle brake lever passes false and
    // moves whatever the power lever does.
    if ((!needPowerOff || t.PowerNotch == 0) && t.BrakeNotch > lowest && t.HoldPosition == 0) {
        if (hold == 1 && t.BrakeNotch == 0) {
            t.HoldPosition = 1;
        }
        if (hold == 1 && t.BrakeNotch < 0 && holdLeft == 0) {
            t.BrakeNotch -= 1;
        }
        if (hold == 0) {
            t.BrakeNotch -= 1;
        }
        if (hold == 1 && holdLeft == 1) {
            holdLeft = 0;
        }
    }
}

// Power is taken off after the brake part, so from P1 the press ends in neutral. The other way
// round, the brake part would see PowerNotch 0 and go on to hold or B1 in the same press.
void stepTowardsBrake(ProgramState& ps, int lowest) {
    TrainState& t = ps.train;
    applyBrakeStep(ps, lowest, true);
    if (t.BrakeNotch == 0 && t.PowerNotch > 0) {
        t.PowerNotch -= 1;
    }
    setChanged(t);
}

// The keys stop at the highest service notch; only the wheel reaches EB.
int highestService(const ProgramState& ps) {
    // With [Brake] = 8 this is -7, one short of the emergency notch -8. applyBrakeStep moves only
    // while BrakeNotch is above the limit, so a lever already in EB stays there.
    return 1 - ps.trainFile.Brake;
}

void emergencyNotch(ProgramState& ps, bool withSound) {
    TrainState& t = ps.train;
    t.HoldPosition = 0;
    // Tested before BrakeNotch is set below; afterwards the lever would already stand in EB and
    // the sound would never start.
    if (withSound && t.BrakeNotch != -ps.trainFile.Brake) {
        startSound(ps, ps.trainFile.Sound_EB);
    }
    t.BrakeNotch = -ps.trainFile.Brake;
    t.PowerNotch = 0;
    setChanged(t);
}

// ---- Character key actions ------------------------------------------------------------

void setReverser(ProgramState& ps, int position) {
    // Accepted up to 1 km/h either way, compared on the stored value.
    if (std::llabs(ps.train.Speed.raw) <= Fixed4::Scale) {
        ps.train.Reverser = position;
        masconupdate(ps);
    }
}

void keyForward(ProgramState& ps) {
    setReverser(ps, 1);
}
void keyReverse(ProgramState& ps) {
    setReverser(ps, -1);
}
void keyReverserNeutral(ProgramState& ps) {
    setReverser(ps, 0);
}

void keyPower(ProgramState& ps) {
    stepTowardsPower(ps);
}
void keyBrake(ProgramState& ps) {
    stepTowardsBrake(ps, highestService(ps));
}
void keyEmergencySilent(ProgramState& ps) {
    emergencyNotch(ps, false);
}
void keyEmergency(ProgramState& ps) {
    emergencyNotch(ps, true);
}

void keyNeutral(ProgramState& ps) {
    TrainState& t = ps.train;
    // Tested before the notches are cleared, since the sound needs a brake notch to have been in.
    // From hold, where BrakeNotch is 0, there is no sound.
    if (t.BrakeNotch < 0 && (ps.trainFile.BrakeType != 0 || t.BCPress.raw != 0)) {
        soundIfIdle(ps, ps.trainFile.Sound_br2);
    }
    t.HoldPosition = 0;
    t.BrakeNotch = 0;
    t.PowerNotch = 0;
    setChanged(t);
}

// Two-handle power lever: independent of the brake lever.
void powerLeverUp(ProgramState& ps) {
    if (ps.train.PowerNotch < ps.trainFile.Power) {
        ps.train.PowerNotch += 1;
    }
    // Marked on each press, even at the top notch. BrakeChanged is left alone, as the brake lever
    // has not moved.
    ps.train.PowerChanged = 1;
}

void powerLeverDown(ProgramState& ps) {
    if (ps.train.PowerNotch > 0) {
        ps.train.PowerNotch -= 1;
    }
    ps.train.PowerChanged = 1;
}

// Two-handle brake lever.
void brakeLeverRelease(ProgramState& ps) {
    // Hold is cleared before the notch is counted up: from hold the lever reaches release, while
    // from B1 with [Hold] = 1 the flag set further down survives this press.
    TrainState& t = ps.train;
    if (t.HoldPosition == 1) {
        t.HoldPosition = 0;
    }
    if (t.BrakeNotch < 0) {
        t.BrakeNotch += 1;
        if (ps.trainFile.Hold == 1 && t.BrakeNotch == 0) {
            t.HoldPosition = 1;
        }
    }
    releaseSound(ps); // on every press, even when already released
    t.BrakeChanged = 1;
}

void brakeLeverApply(ProgramState& ps) {
    applyBrakeStep(ps, highestService(ps), false);
    ps.train.BrakeChanged = 1;
}

// Like every brake lever key it marks the brake changed, even when the lever already
// stands in EB (then the notch and the sound stay as they are).
void brakeLeverEmergency(ProgramState& ps) {
    // Unlike emergencyNotch this leaves PowerNotch as it is, because the levers are separate.
    TrainState& t = ps.train;
    if (t.BrakeNotch != -ps.trainFile.Brake) {
        t.HoldPosition = 0;
        startSound(ps, ps.trainFile.Sound_EB);
        t.BrakeNotch = -ps.trainFile.Brake;
    }
    t.BrakeChanged = 1;
}

void keyHorn(ProgramState& ps) {
    startSound(ps, ps.trainFile.Sound_Horn);
}
void keyHorn2(ProgramState& ps) {
    startSound(ps, ps.trainFile.Sound_Horn2);
}
void keyDoors(ProgramState& ps) {
    Door_operate(ps);
}

// Reset after an emergency stop: the only way out of a forced emergency brake.
void keyReset(ProgramState& ps) {
    TrainState& t = ps.train;
    // Without the lever in the emergency notch and the train standing, the key changes nothing and
    // the ATS sounds are not stopped.
    if (t.BrakeNotch != -ps.trainFile.Brake || !isStandstill(t.Speed)) {
        return;
    }
    t.ForcedEB = 0;
    t.ForcedBrake = 0;
    stopSound(ps, ps.trainFile.Sound_Ats1);
    stopSound(ps, ps.trainFile.Sound_Ats2);
    SignalState& s = ps.signals;
    s.ATSConfirmed = 0;
    s.ATSAlarm = 0;
    s.ATSAlarmCount = 0;
    s.ATSRearm = 1;
}

// ATS confirmation: needs the brake applied, and is too late once the emergency brake is on.
void keyConfirm(ProgramState& ps) {
    TrainState& t = ps.train;
    SignalState& s = ps.signals;
    if (isStandstill(t.Speed) && playing(ps, ps.trainFile.Sound_Ats2)) {
        stopSound(ps, ps.trainFile.Sound_Ats2);
    }
    // An earlier confirmation is cancelled first. This also clears ATSAlarm, so the next test
    // fails and one press cannot both cancel and confirm. In the reverse order a new confirmation
    // would be undone at once.
    if (s.ATSConfirmed == 1) {
        s.ATSConfirmed = 0;
        s.ATSAlarm = 0;
    }
    // The hold position does not count as braking here, since BrakeNotch is 0 in it.
    if (s.ATSAlarm == 1 && t.BrakeNotch < 0 && t.ForcedEB == 0) {
        s.ATSAlarm = 0;
        s.ATSConfirmed = 1;
        s.ATSAlarmCount = 0;
        s.ATSRearm = 1;
    }
}

enum class Mode { Any, OneHandle, TwoHandle };
// Handle keys act before the indicator refresh, the others after it (so "r" leaves the
// forced-brake picture up until the next handle movement).
enum class Phase { Handle, AfterRefresh };

// One row of the character table. The same key may have a row for each handle mode with different
// actions, as z and a have.
struct CharAction {
    char key;
    Mode mode;
    Phase phase;
    void (*act)(ProgramState&);
    const char* help; // what the help text says the key does
};

// The first row that fits key and mode wins, so a second one for the same pair would never act.
// The order of the rows is also the order of the help lines. 8 and 2 are marked Any and step as a
// single lever on two-handle trains too.
constexpr CharAction charActions[] = {
    {'f', Mode::Any, Phase::Handle, keyForward, EVO_TRANSLATE_NOOP("Core", "Reverser forward")},
    {'b', Mode::Any, Phase::Handle, keyReverse, EVO_TRANSLATE_NOOP("Core", "Reverser backward")},
    {'n', Mode::Any, Phase::Handle, keyReverserNeutral, EVO_TRANSLATE_NOOP("Core", "Reverser off")},
    {'z', Mode::OneHandle, Phase::Handle, keyPower,
     EVO_TRANSLATE_NOOP("Core", "One notch towards power")},
    {'a', Mode::OneHandle, Phase::Handle, keyBrake,
     EVO_TRANSLATE_NOOP("Core", "One notch towards brake")},
    {'q', Mode::OneHandle, Phase::Handle, keyEmergencySilent,
     EVO_TRANSLATE_NOOP("Core", "Emergency (without its sound)")},
    {'z', Mode::TwoHandle, Phase::Handle, powerLeverUp,
     EVO_TRANSLATE_NOOP("Core", "Power one notch up")},
    {'a', Mode::TwoHandle, Phase::Handle, powerLeverDown,
     EVO_TRANSLATE_NOOP("Core", "Power one notch down")},
    {',', Mode::TwoHandle, Phase::Handle, brakeLeverRelease,
     EVO_TRANSLATE_NOOP("Core", "Brake one notch off")},
    {'.', Mode::TwoHandle, Phase::Handle, brakeLeverApply,
     EVO_TRANSLATE_NOOP("Core", "Brake one notch on")},
    {'/', Mode::TwoHandle, Phase::Handle, brakeLeverEmergency,
     EVO_TRANSLATE_NOOP("Core", "Emergency brake")},
    {'8', Mode::Any, Phase::Handle, keyPower,
     EVO_TRANSLATE_NOOP("Core", "One notch towards power")},
    {'2', Mode::Any, Phase::Handle, keyBrake,
     EVO_TRANSLATE_NOOP("Core", "One notch towards brake")},
    {'5', Mode::Any, Phase::Handle, keyNeutral,
     EVO_TRANSLATE_NOOP("Core", "Neutral (power off, brake released)")},
    {'0', Mode::Any, Phase::Handle, keyEmergency, EVO_TRANSLATE_NOOP("Core", "Emergency brake")},
    {'6', Mode::Any, Phase::AfterRefresh, keyHorn2, EVO_TRANSLATE_NOOP("Core", "Horn 2")},
    {'3', Mode::Any, Phase::AfterRefresh, keyHorn, EVO_TRANSLATE_NOOP("Core", "Horn")},
    {'d', Mode::Any, Phase::AfterRefresh, keyDoors,
     EVO_TRANSLATE_NOOP("Core", "Doors open or close (standing)")},
    {'7', Mode::Any, Phase::AfterRefresh, keyDoors,
     EVO_TRANSLATE_NOOP("Core", "Doors open or close (standing)")},
    {'r', Mode::Any, Phase::AfterRefresh, keyReset,
     EVO_TRANSLATE_NOOP("Core", "ATS reset (emergency, standing)")},
    {' ', Mode::Any, Phase::AfterRefresh, keyConfirm, EVO_TRANSLATE_NOOP("Core", "ATS confirm")},
};

// A [Handle] value other than 0 or 1 leaves just the Any rows.
bool modeMatches(Mode mode, int handle) {
    switch (mode) {
    case Mode::Any:
        return true;
    case Mode::OneHandle:
        return handle == 0;
    case Mode::TwoHandle:
        return handle == 1;
    }
    return false;
}

// Null for a character without a row in this mode; AsciiDown then still refreshes the indicator.
const CharAction* findCharAction(char key, int handle) {
    for (const CharAction& a : charActions) {
        if (a.key == key && modeMatches(a.mode, handle)) {
            return &a;
        }
    }
    return nullptr;
}

// ---- Virtual key actions --------------------------------------------------------------

// The function keys move position and clock without bounds; the sums saturate at the
// 32-bit limits instead of overflowing.
std::int32_t addSaturated(std::int32_t v, std::int32_t d) {
    // The sum is formed in 64 bits, where it cannot overflow: 2147483000 + 1000 gives 2147484000
    // and is cut to 2147483647.
    const std::int64_t r = static_cast<std::int64_t>(v) + d;
    if (r > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (r < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(r);
}

// 10 km/h as a raw value, for direct use with Speed.raw.
constexpr std::int64_t TenKmh = 10 * Fixed4::Scale;

void vkSwap(ProgramState& ps) {
    ps.controls.KeySwap = ps.controls.KeySwap ? 0 : 1;
}
void vkCall(ProgramState& ps) {
    signalCallingAction(ps);
}
void vkSlower(ProgramState& ps) {
    // The speed must be above 10 km/h, so the key never brings it to 0 or below: 10 stays 10, and
    // 10.5 becomes 0.5. A backward speed is negative and stays unchanged.
    if (ps.train.Speed.raw > TenKmh) {
        ps.train.Speed.raw -= TenKmh;
    }
}
void vkFaster(ProgramState& ps) {
    // The limit of 1000 km/h is tested before adding, so the result can pass it by less than 10:
    // 999 becomes 1009.
    if (ps.train.Speed.raw < 100 * TenKmh) {
        ps.train.Speed.raw += TenKmh;
    }
}
void vkClockFwd(ProgramState& ps) {
    // The help text gives this step as 30 s, so 30 ticks make one second.
    ps.train.ClockTicks = addSaturated(ps.train.ClockTicks, 900);
}
void vkClockBack(ProgramState& ps) {
    ps.train.ClockTicks = addSaturated(ps.train.ClockTicks, -900);
}
void vkFrameFwd1000(ProgramState& ps) {
    ps.train.FrameIndex = addSaturated(ps.train.FrameIndex, 1000);
}
void vkFrameBack1000(ProgramState& ps) {
    ps.train.FrameIndex = addSaturated(ps.train.FrameIndex, -1000);
}
void vkFrameFwd100(ProgramState& ps) {
    ps.train.FrameIndex = addSaturated(ps.train.FrameIndex, 100);
}
void vkFrameBack100(ProgramState& ps) {
    ps.train.FrameIndex = addSaturated(ps.train.FrameIndex, -100);
}
void vkHelp(ProgramState& ps) {
    ps.presentation.helpVisible = !ps.presentation.helpVisible;
}
void vkValues(ProgramState& ps) {
    ps.presentation.valueDisplayVisible = !ps.presentation.valueDisplayVisible;
}
void vkTimetable(ProgramState& ps) {
    ps.train.TimetableShown = ps.train.TimetableShown ? 0 : 1;
}

// A row for a key that is handled by its code. virtualKeyFromName does not read `name`, so a
// renamed key has to be changed in both places.
struct VirtualKeyAction {
    int vk;
    void (*act)(ProgramState&);
    const char* name; // the key's name in the help text
    const char* help;
};

constexpr VirtualKeyAction virtualKeyActions[] = {
    {VK_SCROLL, vkSwap, "ScrollLock", EVO_TRANSLATE_NOOP("Core", "Swap 2 and 8")},
    {VK_RETURN, vkCall, "Enter", EVO_TRANSLATE_NOOP("Core", "Call the signal")},
    {VK_F11, vkSlower, "F11", EVO_TRANSLATE_NOOP("Core", "Speed -10 km/h (for tests)")},
    {VK_F12, vkFaster, "F12", EVO_TRANSLATE_NOOP("Core", "Speed +10 km/h (for tests)")},
    {VK_F10, vkClockFwd, "F10", EVO_TRANSLATE_NOOP("Core", "Clock +30 s")},
    {VK_F9, vkClockBack, "F9", EVO_TRANSLATE_NOOP("Core", "Clock -30 s")},
    {VK_F8, vkFrameFwd1000, "F8", EVO_TRANSLATE_NOOP("Core", "1000 frames forward")},
    {VK_F7, vkFrameBack1000, "F7", EVO_TRANSLATE_NOOP("Core", "1000 frames back")},
    {VK_F6, vkFrameFwd100, "F6", EVO_TRANSLATE_NOOP("Core", "100 frames forward")},
    {VK_F5, vkFrameBack100, "F5", EVO_TRANSLATE_NOOP("Core", "100 frames back")},
    {VK_F3, vkHelp, "F3", EVO_TRANSLATE_NOOP("Core", "This help")},
    {VK_F2, vkValues, "F2", EVO_TRANSLATE_NOOP("Core", "Values")},
    {VK_F1, vkTimetable, "F1", EVO_TRANSLATE_NOOP("Core", "Timetable")},
};

// Shift alone with F1 or F2 sets AutoRun before the key's own action.
struct ShiftKeyAction {
    int vk;
    std::uint8_t autoRun;
    const char* name;
    const char* help;
};

// These keys also have rows in virtualKeyActions, which run afterwards: Shift+F1 sets AutoRun to 1
// and then toggles the timetable, so it hides one already shown.
constexpr ShiftKeyAction shiftKeyActions[] = {
    {VK_F1, 1, "Shift+F1", EVO_TRANSLATE_NOOP("Core", "Automatic driving on, timetable")},
    {VK_F2, 0, "Shift+F2", EVO_TRANSLATE_NOOP("Core", "Automatic driving off, values")},
};

// The name of a character key in the help text.
std::string keyName(char key) {
    // A bare space could not be seen among names that are themselves separated by spaces.
    return key == ' ' ? std::string("space") : std::string(1, key);
}

// Adds `keys` to the line that says `help`, or a new line at the end.
void addHelp(std::vector<KeyHelpLine>& lines, const std::string& keys, const char* help) {
    // The wording is compared, not the pointer, so rows with equal texts join: z and 8 on a
    // one-handle train give the line "z 8".
    for (KeyHelpLine& line : lines) {
        if (line.action == help) {
            line.keys += " " + keys;
            return;
        }
    }
    lines.push_back({keys, help});
}

} // namespace

// The wheel lines are pushed directly because addHelp would join "Wheel towards you" to the line
// of key 8, which has the same action text.
std::vector<KeyHelpLine> keyHelp(int handle) {
    std::vector<KeyHelpLine> lines;
    std::string seen; // a key acts by its first row that matches the mode
    for (const CharAction& a : charActions) {
        if (modeMatches(a.mode, handle) && seen.find(a.key) == std::string::npos) {
            seen += a.key;
            addHelp(lines, keyName(a.key), a.help);
        }
    }
    // The wheel and the EB device reset have lines of their own.
    lines.push_back({EVO_TRANSLATE_NOOP("Core", "Wheel towards you"),
                     EVO_TRANSLATE_NOOP("Core", "One notch towards power")});
    lines.push_back({EVO_TRANSLATE_NOOP("Core", "Wheel away"),
                     EVO_TRANSLATE_NOOP("Core", "Towards brake (down to emergency)")});
    lines.push_back({EVO_TRANSLATE_NOOP("Core", "Character keys, wheel"),
                     EVO_TRANSLATE_NOOP("Core", "EB device reset")});
    for (const VirtualKeyAction& a : virtualKeyActions) {
        addHelp(lines, a.name, a.help);
    }
    for (const ShiftKeyAction& a : shiftKeyActions) {
        addHelp(lines, a.name, a.help);
    }
    return lines;
}

void ebDeviceReset(ProgramState& ps) {
    ps.train.EBIdleCount = 0;
    stopSound(ps, ps.trainFile.Sound_EBring);
    // Without a form there is no lamp to put out, but the count and the bell are still reset.
    if (ps.form1) {
        ps.form1->Lamps[Lamp_EB].visible = false;
    }
}

// The EB device is reset before anything can return, so a key typed before Start or one without an
// action resets it too. The exchange of 2 and 8 comes before the lookup, which must see the
// exchanged key.
void AsciiDown(ProgramState& ps, char key) {
    ebDeviceReset(ps);
    if (ps.controls.KeySwap == 1) {
        // With KeySwap 1 a typed 2 is looked up as 8 and gives a notch towards power. The `else`
        // keeps it from being turned back into 2.
        if (key == '2') {
            key = '8';
        } else if (key == '8') {
            key = '2';
        }
    }
    if (ps.train.WaitingForStart == 1) {
        return;
    }
    const CharAction* action = findCharAction(key, ps.trainFile.Handle);
    if (action && action->phase == Phase::Handle) {
        action->act(ps);
    }
    masconupdate(ps);
    if (action && action->phase == Phase::AfterRefresh) {
        action->act(ps);
    }
}

// `code` may be overwritten even when the result is false: "300" stores 300 and then fails the
// range test. Use it only after true.
bool virtualKeyFromName(const std::string& name, int& code) {
    auto whole = [](std::string_view s, int& out) {
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        // Parsing stops at the first character that does not belong to the number, so the end is
        // checked too; otherwise "12x" would pass as 12. An empty text fails.
        return ec == std::errc() && end == s.data() + s.size();
    };
    if (name == "Enter") {
        code = VK_RETURN;
        return true;
    }
    if (name == "ScrollLock") {
        code = VK_SCROLL;
        return true;
    }
    int n = 0;
    if (name.size() >= 2 && name[0] == 'F' && whole(std::string_view(name).substr(1), n) &&
        n >= 1 && n <= 12) {
        // The codes of F1 to F12 follow one another: "F12" gives 112 + 12 - 1 = 123.
        code = VK_F1 + n - 1;
        return true;
    }
    return whole(name, code) && code >= 0 && code <= 255;
}

void emergencyBrake(ProgramState& ps) {
    // ebDeviceReset is not called here, so EBIdleCount, the bell and the lamp stay as they are.
    emergencyNotch(ps, true);
    masconupdate(ps);
}

// Unlike AsciiDown this does not test WaitingForStart, so these keys act before Start as well.
void keydowns(ProgramState& ps, int vk, ShiftState shift) {
    // With Ctrl, Alt or a mouse button held too, AutoRun keeps its value, but the key's own action
    // below still runs.
    const bool shiftAlone = shift.shift && !shift.ctrl && !shift.alt && !shift.mouseButton;
    for (const ShiftKeyAction& a : shiftKeyActions) {
        if (shiftAlone && a.vk == vk) {
            ps.train.AutoRun = a.autoRun;
        }
    }
    for (const VirtualKeyAction& a : virtualKeyActions) {
        if (a.vk == vk) {
            a.act(ps);
            return;
        }
    }
}

// Neither wheel handler tests WaitingForStart, so the wheel moves the handle before Start too.
void WheelD(ProgramState& ps) {
    ebDeviceReset(ps);
    stepTowardsPower(ps);
    masconupdate(ps);
}

void WheelU(ProgramState& ps) {
    ebDeviceReset(ps);
    // The limit is the emergency notch itself: with [Brake] = 8 a step from -7 reaches -8. This
    // way in does not start Sound_EB, as emergencyNotch with sound would.
    stepTowardsBrake(ps, -ps.trainFile.Brake);
    masconupdate(ps);
}

} // namespace evo
