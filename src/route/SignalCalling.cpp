#include "route/SignalCalling.h"

#include <array>
#include <cstdint>

#include "common/ProgramState.h"
#include "platform/Host.h"
#include "platform/SoundChannels.h"
#include "route/Signals.h"
#include "sound/SoundBank.h"

namespace evo {

namespace {

constexpr int NoSignal = 999;
// Train "789": the card and voices change sides at this frame.
constexpr std::int32_t CardFrame = 39430;
constexpr int StafLeft = 640;

// Aspect voice of each group of display codes (-1: none).
int aspectVoice(int code) {
    switch (signalCodeGroup(code)) {
    case CodeGroup::Stop:
        return 0;
    case CodeGroup::YY:
        return 1;
    case CodeGroup::Y:
        return 2;
    case CodeGroup::YG:
        return 3;
    case CodeGroup::G:
        return 4;
    case CodeGroup::Middle:
        return 5;
    case CodeGroup::None:
        break;
    }
    return -1;
}

struct VoiceFile {
    int voice;
    const char* file;
};

constexpr std::array<VoiceFile, 9> cardBVoices{{
    {0, "sound\\line\\kanko\\teishi2.wav"},
    {2, "sound\\line\\kanko\\chui2.wav"},
    {3, "sound\\line\\kanko\\gensoku2.wav"},
    {4, "sound\\line\\kanko\\sinko2.wav"},
    {5, "sound\\line\\kanko\\seigen2.wav"},
    {6, "sound\\line\\kanko\\shuppatsu2.wav"},
    {8, "sound\\line\\kanko\\jonai2.wav"},
    {11, "sound\\line\\kanko\\H2.wav"},
    {13, "sound\\line\\kanko\\S_C2.wav"},
}};

constexpr std::array<VoiceFile, 9> cardAVoices{{
    {0, "sound\\line\\kanko\\teishi.wav"},
    {2, "sound\\line\\kanko\\chui.wav"},
    {3, "sound\\line\\kanko\\gensoku.wav"},
    {4, "sound\\line\\kanko\\sinko.wav"},
    {5, "sound\\line\\kanko\\seigen.wav"},
    {6, "sound\\line\\kanko\\shuppatsu.wav"},
    {8, "sound\\line\\kanko\\jonai.wav"},
    {11, "sound\\line\\kanko\\H.wav"},
    {13, "sound\\line\\kanko\\S_C.wav"},
}};

constexpr std::array<VoiceFile, 3> atcVoices{{
    {2, "sound\\line\\kanko\\chui3.wav"},
    {3, "sound\\line\\kanko\\gensoku3.wav"},
    {4, "sound\\line\\kanko\\sinko3.wav"},
}};

template <std::size_t N> void exchangeVoices(ProgramState& ps, const std::array<VoiceFile, N>& v) {
    for (const VoiceFile& f : v) {
        replaceVoice(ps, f.voice, f.file);
    }
}

// Stops the channel and plays it once from the start.
void restart(ProgramState& ps, int ch) {
    if (ps.channels && ch >= 0 && ch < SoundChannels::ChannelCount) {
        ps.channels->stop(ch);
        ps.channels->play(ch, false);
    }
}

// Shows card B (or A) and places both cards: slid in while the timetable is shown.
void showCard(ProgramState& ps, bool cardB) {
    Form1Model& f = *ps.form1;
    f.stafStateB = cardB;
    if (!f.hasStaf) {
        return;
    }
    f.StafImage.visible = !cardB;
    f.StafImageB.visible = cardB;
    const bool shown = ps.train.TimetableShown == 1;
    for (Picture* p : {&f.StafImage, &f.StafImageB}) {
        p->place.left = shown ? StafLeft - p->place.width : StafLeft;
    }
}

// The caption of SignalLabel is shown text; a voice's Text is compared in the same form.
bool labelShows(const ProgramState& ps, const std::string& text) {
    const std::string& caption = ps.form1->SignalLabel.caption;
    return ps.host ? ps.host->toDisplay(text) == caption : text == caption;
}

} // namespace

void loadAtcCallingVoices(ProgramState& ps) {
    exchangeVoices(ps, atcVoices);
}

void signalCallingStep(ProgramState& ps) {
    if (ps.train.TrainPrefix != "789" || !ps.form1) {
        return;
    }
    Form1Model& f = *ps.form1;
    const TrainState& t = ps.train;

    // Timetable card, door sounds and voices change sides at the card frame (not on it).
    if (t.FrameIndex > CardFrame && t.SignalCode == 2 && !f.stafStateB) {
        showCard(ps, true);
        ps.trainFile.Sound_DoorOpen = 26;
        ps.trainFile.Sound_DoorClose = 22;
        exchangeVoices(ps, cardBVoices);
    } else if (t.FrameIndex < CardFrame && f.stafStateB) {
        showCard(ps, false);
        ps.trainFile.Sound_DoorOpen = 13;
        ps.trainFile.Sound_DoorClose = 14;
        exchangeVoices(ps, cardAVoices);
    }
}

void signalCallingAction(ProgramState& ps) {
    const int code = ps.train.SignalCode;
    if (code == NoSignal) {
        return;
    }
    // The name voices: every record whose text is the name shown, the text-less first six
    // included when the name is empty.
    if (ps.form1) {
        const int count = ps.route.KankoCount();
        for (int j = 0; j < count; ++j) {
            if (labelShows(ps, ps.route.KankoList[j].Text)) {
                restart(ps, voiceChannel(ps, j));
            }
        }
    }
    const int voice = aspectVoice(code);
    if (voice >= 0) {
        restart(ps, voiceChannel(ps, voice));
    }
}

} // namespace evo
