#include "controls/NotchIndicator.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "common/IntMath.h"
#include "common/ProgramState.h"
#include "platform/Host.h"

namespace evo {

namespace {

// "P3", "B7". Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about "P" + string.
std::string notchText(char letter, int notch) {
    std::string text(1, letter);
    text += std::to_string(notch);
    return text;
}

std::string display(const ProgramState& ps, std::string_view sjis) {
    return ps.host ? ps.host->toDisplay(sjis) : std::string(sjis);
}

void clearBoth(Form1Model& f) {
    f.Lamp_P.clear();
    f.Lamp_B.clear();
}

// Draws picture `index` of the notch list at (0, 0); an index the list does not hold draws
// nothing. The index is wide: a notch count at the end of the 32-bit range gives no picture.
void draw(const ImageList& list, std::int64_t index, Picture& onto) {
    if (index >= 0 && index < list.count()) {
        onto.draws.push_back({0, 0, list.pictures[static_cast<std::size_t>(index)]});
    }
}

void updateTexts(ProgramState& ps, Form1Model& f) {
    const TrainState& t = ps.train;
    const TrainFile& tf = ps.trainFile;
    const ScreenStrings& s = ps.strings;

    // Later rules overwrite earlier ones; a label no rule matches keeps its caption.
    if (t.BrakeNotch == satNeg(tf.Brake)) {
        f.BrakeLabel.caption = display(ps, s.EBText);
    }
    if (t.PowerNotch == 0) {
        f.PowerLabel.caption = display(ps, s.Neut2Text);
    }
    if (t.BrakeNotch == 0) {
        f.BrakeLabel.caption = display(ps, s.NeutText);
    }
    if (t.PowerNotch > 0 && t.PowerNotch <= tf.Power) {
        f.PowerLabel.caption = notchText('P', t.PowerNotch);
    }
    if (tf.BrakeType >= 1 && satNeg(tf.Brake) < t.BrakeNotch && t.BrakeNotch < 0 &&
        t.HoldPosition == 0) {
        f.BrakeLabel.caption = notchText('B', std::abs(t.BrakeNotch));
    }
    if (t.HoldPosition == 1) {
        f.BrakeLabel.caption = display(ps, s.Hold2Text);
    }
    if (tf.BrakeType == 0 && t.BrakeNotch == -2) {
        f.BrakeLabel.caption = display(ps, s.ApplyText);
    }
    if (tf.BrakeType == 0 && t.BrakeNotch == -1) {
        f.BrakeLabel.caption = display(ps, s.HoldText);
    }
    if (t.Reverser == 1) {
        f.Label1.caption = display(ps, s.ForwardText);
    } else if (t.Reverser == -1) {
        f.Label1.caption = display(ps, s.ReverseText);
    } else if (t.Reverser == 0) {
        f.Label1.caption = display(ps, s.NeutralText);
    }
}

// Notch list layout: P1..P[Power] at 0..[Power]-1, neutral at [Power], hold at [Power]+1
// (only with [Hold] = 1), then the brake positions; the last two pictures are the forced
// ATC brake and the forced emergency brake.
void updatePictures(const ProgramState& ps, Form1Model& f) {
    const TrainState& t = ps.train;
    const std::int64_t power = ps.trainFile.Power;
    const int hold = ps.trainFile.Hold;
    const ImageList& list = f.NotchImageList;

    if (t.ForcedEB == 0 && t.ForcedBrake == 0) {
        if (t.PowerNotch == 0 && t.BrakeNotch == 0) {
            clearBoth(f);
            draw(list, power, f.Lamp_B);
        }
        if (t.PowerNotch > 0) {
            clearBoth(f);
            draw(list, std::int64_t{t.PowerNotch} - 1, f.Lamp_P);
        }
        if (t.BrakeNotch < 0) {
            clearBoth(f);
            if (hold == 0) {
                draw(list, power - t.BrakeNotch, f.Lamp_B);
            } else if (hold == 1 && t.HoldPosition == 0) {
                draw(list, power - t.BrakeNotch + 1, f.Lamp_B);
            }
        }
        if (t.HoldPosition == 1) {
            // Drawn over the neutral picture, without clearing.
            draw(list, power + 1, f.Lamp_B);
        }
    }
    if (t.ForcedEB == 1) {
        clearBoth(f);
        draw(list, list.count() - 1, f.Lamp_B);
    }
    if (t.ForcedBrake == 1) {
        clearBoth(f);
        draw(list, list.count() - 2, f.Lamp_B);
    }
}

} // namespace

void masconupdate(ProgramState& ps) {
    if (!ps.form1) {
        return;
    }
    updateTexts(ps, *ps.form1);
    updatePictures(ps, *ps.form1);
}

} // namespace evo
