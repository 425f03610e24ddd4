#include "route/Protection.h"

#include <cstdint>

#include "common/ProgramState.h"
#include "controls/NotchIndicator.h"
#include "platform/FilePaths.h"
#include "platform/Host.h"
#include "platform/SoundChannels.h"
#include "route/SignalCalling.h"
#include "route/Signals.h"

namespace evo {

namespace {

constexpr int NothingToSupervise = 999;
constexpr int StopSignalInView = 998;
constexpr int StopSignalPassed = 0;

bool validChannel(int ch) {
    return ch >= 0 && ch < SoundChannels::ChannelCount;
}

bool playing(const ProgramState& ps, int ch) {
    return ps.channels && validChannel(ch) && ps.channels->isPlaying(ch);
}

void stopSound(ProgramState& ps, int ch) {
    if (ps.channels && validChannel(ch)) {
        ps.channels->stop(ch);
    }
}

void playSound(ProgramState& ps, int ch, bool looped) {
    if (ps.channels && validChannel(ch)) {
        ps.channels->play(ch, looped);
    }
}

// The lamp picture, or null without a driving window.
Picture* lamp(ProgramState& ps, int index) {
    return ps.form1 ? &ps.form1->Lamps[static_cast<std::size_t>(index)] : nullptr;
}

void showLamp(ProgramState& ps, int index, bool visible) {
    if (Picture* p = lamp(ps, index)) {
        p->visible = visible;
    }
}

// Without a driving window a lamp counts as hidden.
bool lampHidden(ProgramState& ps, int index) {
    Picture* p = lamp(ps, index);
    return !p || !p->visible;
}

bool isStopCode(int code) {
    return signalCodeGroup(code) == CodeGroup::Stop;
}

// Speed > limit km/h, compared on the stored value.
bool faster(Fixed4 speed, std::int64_t limit) {
    return speed > Fixed4::fromInt(limit);
}

// Step 1: the alarm triggers, unless the handle is in emergency or a confirmation holds it.
void atsTrigger(ProgramState& ps) {
    const TrainState& t = ps.train;
    SignalState& s = ps.signals;
    if (t.BrakeNotch == -ps.trainFile.Brake || s.ATSRearm != 0) {
        return;
    }
    const int alert = ps.trainFile.ATS_Alert;
    const bool trigger =
        (alert == 1 && faster(t.Speed, static_cast<std::int64_t>(s.ATSLimit) + 5)) ||
        (alert == 0 && (s.ATSLimit == StopSignalInView || s.ATSLimit == StopSignalPassed));
    if (trigger) {
        s.ATSAlarm = 1;
        s.ATSConfirmed = 0;
    }
}

// Step 2: the alarm sound starts; a passed stop signal brakes at once. True when it set
// ForcedEB.
bool atsAlarmStart(ProgramState& ps) {
    SignalState& s = ps.signals;
    const TrainFile& tf = ps.trainFile;
    if (s.ATSAlarm != 1 || playing(ps, tf.Sound_Ats1)) {
        return false;
    }
    s.ATSAlarmLimit = s.ATSLimit;
    stopSound(ps, tf.Sound_Ats1);
    stopSound(ps, tf.Sound_Ats2);
    playSound(ps, tf.Sound_Ats1, true);
    showLamp(ps, Lamp_Ats, true);
    for (int l : {Lamp_YG, Lamp_Y, Lamp_YY}) {
        showLamp(ps, l, false);
    }
    if (s.ATSLimit == StopSignalPassed) {
        ps.train.ForcedEB = 1;
        return true;
    }
    return false;
}

// Step 3: the driver confirmed: the confirmation sound replaces the alarm.
void atsConfirmation(ProgramState& ps) {
    SignalState& s = ps.signals;
    const TrainFile& tf = ps.trainFile;
    const RouteFile& r = ps.route;
    if (s.ATSConfirmed != 1 || playing(ps, tf.Sound_Ats2)) {
        return;
    }
    stopSound(ps, tf.Sound_Ats1);
    if (tf.ATS_Cnt == 0 || tf.ATS_Cnt == 1) {
        stopSound(ps, tf.Sound_Ats2);
        playSound(ps, tf.Sound_Ats2, tf.ATS_Cnt == 0);
    }
    s.ATSConfirmed = 0;
    showLamp(ps, Lamp_Ats, false);
    if (s.ATSAlarmLimit == r.Speed_Y) {
        showLamp(ps, Lamp_Y, true);
    }
    if (s.ATSAlarmLimit == r.Speed_YG) {
        showLamp(ps, Lamp_YG, true);
    }
}

// Step 4: the lamp of the restriction in force; each rule in turn, on the lamps as the
// previous rules left them.
void atsRestrictionLamps(ProgramState& ps) {
    SignalState& s = ps.signals;
    const RouteFile& r = ps.route;
    struct Rule {
        int lamp;
        int speed;
        int hide[3];
    };
    const Rule rules[] = {
        {Lamp_YY, r.Speed_YY, {Lamp_Ats, Lamp_YG, Lamp_Y}},
        {Lamp_Y, r.Speed_Y, {Lamp_Ats, Lamp_YG, Lamp_YY}},
        {Lamp_YG, r.Speed_YG, {Lamp_Ats, Lamp_Y, Lamp_YY}},
    };
    for (const Rule& rule : rules) {
        if (s.ATSAlarm == 0 && lampHidden(ps, rule.lamp) && s.ATSLimit == rule.speed) {
            for (int l : rule.hide) {
                showLamp(ps, l, false);
            }
            showLamp(ps, rule.lamp, true);
            s.ATSRearm = 0;
        }
    }
    if (s.ATSLimit == NothingToSupervise) {
        for (int l : {Lamp_Ats, Lamp_YG, Lamp_Y, Lamp_YY}) {
            showLamp(ps, l, false);
        }
        s.ATSRearm = 0;
    }
}

// Step 5: an alarm left unconfirmed for more than [ATS_Time] seconds brakes; it keeps
// sounding. True when it set ForcedEB.
bool atsAlarmTimer(ProgramState& ps) {
    SignalState& s = ps.signals;
    if (s.ATSAlarm != 1) {
        return false;
    }
    s.ATSAlarmCount += 1;
    if (s.ATSAlarmCount > static_cast<std::int64_t>(ps.trainFile.ATS_Time) * 10) {
        ps.train.ForcedEB = 1;
        s.ATSAlarmCount = 0;
        return true;
    }
    return false;
}

// Puts a picture file on the sixth [Others] picture at (left, top), when the cab has one.
void replaceOtherImage(ProgramState& ps, const char* file, int left, int top) {
    if (!ps.form1 || ps.form1->OtherImages.size() < 6) {
        return;
    }
    Picture& p = ps.form1->OtherImages[5];
    p.clear();
    p.image = Image{};
    if (ps.host && !ps.host->loadImage(resolveDataPath(ps.dataDir, file), p.image)) {
        p.image = Image{};
    }
    p.place = {left, top, p.image.width, p.image.height};
}

constexpr int AtcBoundary = 49000;

// Train "789" enters its ATC territory: ATC and the faster traction settings.
void enterAtcTerritory(ProgramState& ps) {
    TrainFile& tf = ps.trainFile;
    tf.PowerRate1 = Fixed4::fromRaw(24000); // 2.4
    tf.PowerRate2 = Fixed4::fromRaw(24000);
    tf.V1 = 72;
    tf.V2 = 120;
    tf.PowerRate3 = Fixed4::fromRaw(9950); // 0.995
    tf.ATS_Type = 2;
    ps.route.Speed_G = 140;
    replaceOtherImage(ps, "image\\789_atc.bmp", 109, 262);
    loadAtcCallingVoices(ps);
}

// Train "789" leaves it: ATS again; the calling voices stay.
void leaveAtcTerritory(ProgramState& ps) {
    TrainFile& tf = ps.trainFile;
    tf.PowerRate1 = Fixed4::fromRaw(21000); // 2.1
    tf.PowerRate2 = Fixed4::fromRaw(21000);
    tf.V1 = 53;
    tf.V2 = 82;
    tf.PowerRate3 = Fixed4::fromRaw(9800); // 0.98
    tf.ATS_Type = 0;
    ps.route.Speed_G = 100;
    for (int l : {Lamp_G, Lamp_YG, Lamp_Y, Lamp_YY, Lamp_R}) {
        showLamp(ps, l, false);
    }
    replaceOtherImage(ps, "image\\789_ats.bmp", 90, 262);
}

} // namespace

void atsApproachRule(ProgramState& ps) {
    if (ps.trainFile.ATS_Alert == 0 && isStopCode(ps.train.SignalCode)) {
        ps.signals.ATSLimit = StopSignalInView;
    }
}

void atsPassingRule(ProgramState& ps) {
    SignalState& s = ps.signals;
    const int code = ps.train.SignalCode;
    const int alert = ps.trainFile.ATS_Alert;
    if (alert == 0) {
        s.ATSLimit = NothingToSupervise;
    }
    // Code 0, the stop indication of a kind 0 signal, does not count as a stop signal passed.
    if (code != 0 && isStopCode(code)) {
        s.ATSLimit = StopSignalPassed;
    }
    if (alert == 1) {
        switch (signalCodeGroup(code)) {
        case CodeGroup::YY:
            s.ATSLimit = ps.route.Speed_YY;
            break;
        case CodeGroup::Y:
            s.ATSLimit = ps.route.Speed_Y;
            break;
        case CodeGroup::YG:
            s.ATSLimit = ps.route.Speed_YG;
            break;
        case CodeGroup::G:
            if (code != 2) {
                s.ATSLimit = NothingToSupervise;
            }
            break;
        default:
            break;
        }
    }
    s.ATSRearm = 0;
}

void atcSupervisionStep(ProgramState& ps) {
    TrainState& t = ps.train;
    SignalState& s = ps.signals;
    const RouteFile& r = ps.route;
    const CodeGroup group = signalCodeGroup(t.SignalCode);
    const bool overspeed = (group == CodeGroup::YY && faster(t.Speed, r.Speed_YY)) ||
                           (group == CodeGroup::Y && faster(t.Speed, r.Speed_Y)) ||
                           (group == CodeGroup::YG && faster(t.Speed, r.Speed_YG)) ||
                           faster(t.Speed, r.Speed_G) ||
                           (group == CodeGroup::Stop && t.Speed >= Fixed4());
    // The handle short of the highest service position: the ATC brakes for the driver.
    if (overspeed && t.BrakeNotch > 1 - ps.trainFile.Brake) {
        t.ForcedBrake = 1;
        t.BrakeChanged = 1;
        t.PowerChanged = 1;
        masconupdate(ps);
        s.ATCBraking = 1;
    }
    if (!overspeed && s.ATCBraking == 1) {
        t.ForcedBrake = 0;
        t.BrakeChanged = 1;
        t.PowerChanged = 1;
        masconupdate(ps);
        s.ATCBraking = 0;
    }
}

void atsSupervisionStep(ProgramState& ps) {
    atsTrigger(ps);
    bool braked = atsAlarmStart(ps);
    atsConfirmation(ps);
    atsRestrictionLamps(ps);
    braked = atsAlarmTimer(ps) || braked;
    if (braked) {
        masconupdate(ps);
    }
}

void protectionDisplayStep(ProgramState& ps) {
    if (ps.train.TrainPrefix != "789") {
        return;
    }
    const int frame = ps.train.FrameIndex;
    if (frame > AtcBoundary && ps.trainFile.ATS_Type == 0) {
        enterAtcTerritory(ps);
    } else if (frame < AtcBoundary && ps.trainFile.ATS_Type == 2) {
        leaveAtcTerritory(ps);
    }
}

} // namespace evo
