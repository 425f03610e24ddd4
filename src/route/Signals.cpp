#include "route/Signals.h"

#include <array>
#include <cstdint>

#include "common/ProgramState.h"
#include "platform/Host.h"
#include "platform/SoundChannels.h"
#include "route/Protection.h"

namespace evo {

namespace {

constexpr int NoSignal = 999;

// Display codes by head kind (rows) and raw aspect R, YY, Y, YG, G (columns).
constexpr std::array<std::array<int, 5>, 6> DisplayCodes{{
    {0, 1, 1, 1, 2},
    {3, 3, 4, 4, 5},
    {6, 6, 7, 7, 8},
    {9, 9, 10, 11, 12},
    {13, 14, 15, 15, 16},
    {17, 18, 19, 20, 21},
}};

// Group of each display code 0..21.
constexpr std::array<CodeGroup, 22> CodeGroups{
    CodeGroup::Stop, CodeGroup::Middle, CodeGroup::G,    CodeGroup::Stop, CodeGroup::Y,
    CodeGroup::G,    CodeGroup::Stop,   CodeGroup::Y,    CodeGroup::G,    CodeGroup::Stop,
    CodeGroup::Y,    CodeGroup::YG,     CodeGroup::G,    CodeGroup::Stop, CodeGroup::YY,
    CodeGroup::Y,    CodeGroup::G,      CodeGroup::Stop, CodeGroup::YY,   CodeGroup::Y,
    CodeGroup::YG,   CodeGroup::G,
};

// The cab-signal lamps hidden before one is lit.
constexpr std::array<int, 5> CabSignalLamps{Lamp_G, Lamp_YG, Lamp_Y, Lamp_YY, Lamp_R};

std::string display(const ProgramState& ps, const std::string& sjis) {
    return ps.host ? ps.host->toDisplay(sjis) : sjis;
}

// Stops a channel and plays it once from the start; channels outside 0..127 are ignored.
void startOnce(ProgramState& ps, int ch) {
    if (ps.channels && ch >= 0 && ch < SoundChannels::ChannelCount) {
        ps.channels->stop(ch);
        ps.channels->play(ch, false);
    }
}

int lampForGroup(CodeGroup g) {
    switch (g) {
    case CodeGroup::G:
        return Lamp_G;
    case CodeGroup::YG:
        return Lamp_YG;
    case CodeGroup::Y:
        return Lamp_Y;
    case CodeGroup::YY:
        return Lamp_YY;
    case CodeGroup::Stop:
        return Lamp_R;
    default:
        return -1;
    }
}

// ATS: the signal head's picture and its name beside the video.
void drawSignalBoard(ProgramState& ps, const SignalData& s) {
    const int code = ps.train.SignalCode;
    if (Form1Model* f = ps.form1.get()) {
        f->SignalImage.clear();
        if (f->SignalImageList.has(code)) {
            f->SignalImage.draws.push_back(
                {0, 0, f->SignalImageList.pictures[static_cast<std::size_t>(code)]});
        }
        f->SignalLabel.visible = true;
        f->SignalLabel.caption = display(ps, s.Name);
    }
    ps.signals.ShownSignalCode = code;
    atsApproachRule(ps);
}

// ATC: the aspect-change sound and one cab-signal lamp; the name is kept for the calling
// voice but not shown.
void lightCabSignal(ProgramState& ps, const SignalData& s) {
    const int code = ps.train.SignalCode;
    startOnce(ps, ps.trainFile.Sound_Atc);
    if (Form1Model* f = ps.form1.get()) {
        f->SignalLabel.visible = false;
        f->SignalLabel.caption = display(ps, s.Name);
    }
    ps.signals.ShownSignalCode = code;
    if (Form1Model* f = ps.form1.get()) {
        for (int lamp : CabSignalLamps) {
            f->Lamps[static_cast<std::size_t>(lamp)].visible = false;
        }
        int lamp = lampForGroup(signalCodeGroup(code));
        if (lamp >= 0) {
            f->Lamps[static_cast<std::size_t>(lamp)].visible = true;
        }
    }
}

void clearSignalDisplay(ProgramState& ps) {
    if (Form1Model* f = ps.form1.get()) {
        f->SignalImage.clear();
        f->SignalLabel.caption.clear();
    }
    ps.train.SignalCode = NoSignal;
    ps.signals.ShownSignalCode = NoSignal;
}

void displayPass(ProgramState& ps) {
    TrainState& t = ps.train;
    FixedList<SignalData, RouteListCapacity>& signals = ps.route.Signals;
    const std::int64_t frame = t.FrameIndex;
    for (int i = 0; i < signals.count; ++i) {
        SignalData& s = signals[i];
        if (s.Position > frame && s.VisibleFrom <= frame) {
            s.Aspect = signalDisplayCode(s.Kind, s.Aspect);
            t.SignalCode = s.Aspect;
            if (t.SignalCode != ps.signals.ShownSignalCode) {
                if (ps.trainFile.ATS_Type == 0) {
                    drawSignalBoard(ps, s);
                } else if (ps.trainFile.ATS_Type == 2) {
                    lightCabSignal(ps, s);
                }
            }
        }
        const std::int64_t past = frame - s.Position;
        if (past > 0 && past < 10) {
            atsPassingRule(ps);
            clearSignalDisplay(ps);
        }
    }
}

} // namespace

int signalDisplayCode(int kind, int raw) {
    if (kind < 0 || kind >= static_cast<int>(DisplayCodes.size()) || raw < 0 || raw > 4) {
        return raw;
    }
    return DisplayCodes[static_cast<std::size_t>(kind)][static_cast<std::size_t>(raw)];
}

CodeGroup signalCodeGroup(int code) {
    if (code < 0 || code >= static_cast<int>(CodeGroups.size())) {
        return CodeGroup::None;
    }
    return CodeGroups[static_cast<std::size_t>(code)];
}

void signalFirstPassStep(ProgramState& ps) {
    FixedList<SignalData, RouteListCapacity>& signals = ps.route.Signals;
    const int preceding = ps.train.PrecedingTrainFrame;

    // The preceding train occupies the section behind signal i: R there, then YY, Y, YG and
    // G on the four signals before it. Each signal is reset to G before it is examined.
    for (int i = 0; i < signals.count; ++i) {
        signals[i].Aspect = AspectG;
        const bool occupied = i + 1 < signals.count && signals[i].Position < preceding &&
                              preceding < signals[i + 1].Position;
        if (occupied) {
            for (int back = 0; back <= 4 && i - back >= 0; ++back) {
                signals[i - back].Aspect = back; // R, YY, Y, YG, G
            }
        }
    }

    for (int i = 0; i < signals.count; ++i) {
        SignalData& s = signals[i];
        if ((s.Control == 1 && s.FixedUntil > ps.train.ClockTicks) || s.Control == 2) {
            s.Aspect = s.FixedAspect;
        }
    }
}

void signalStep(ProgramState& ps) {
    displayPass(ps);
    if (ps.trainFile.ATS_Type == 2) {
        atcSupervisionStep(ps);
    }
    if (ps.trainFile.ATS_Type == 0) {
        atsSupervisionStep(ps);
    }
}

} // namespace evo
