#include "controls/Serial.h"

#include <cstdlib>
#include <string_view>

#include "common/ProgramState.h"
#include "controls/Keyboard.h"
#include "controls/NotchIndicator.h"
#include "platform/Host.h"
#include "platform/SoundChannels.h"

namespace evo {

namespace {

// What a row of the controller map does; the row's place in "mascon.txt" gives its meaning.
enum class Effect { Notch, Reverser, PostChar, PostKey };

struct RowAction {
    Effect effect;
    int power = 0;    // Notch
    int brake = 0;    // Notch
    bool eb = false;  // Notch: the train's emergency notch instead of `brake`, with [Sound_EB]
    int reverser = 0; // Reverser
    char key = 0;     // PostChar
};

// Rows 1 to 22; rows 23 to 26 are read but mean nothing.
constexpr RowAction rowActions[] = {
    {.effect = Effect::Notch, .power = 1},        // P1
    {.effect = Effect::Notch, .power = 2},        // P2
    {.effect = Effect::Notch, .power = 3},        // P3
    {.effect = Effect::Notch, .power = 4},        // P4
    {.effect = Effect::Notch, .power = 5},        // P5
    {.effect = Effect::Notch, .power = 6},        // P6
    {.effect = Effect::Notch},                    // neutral
    {.effect = Effect::Notch, .brake = -1},       // B1
    {.effect = Effect::Notch, .brake = -2},       // B2
    {.effect = Effect::Notch, .brake = -3},       // B3
    {.effect = Effect::Notch, .brake = -4},       // B4
    {.effect = Effect::Notch, .brake = -5},       // B5
    {.effect = Effect::Notch, .brake = -6},       // B6
    {.effect = Effect::Notch, .brake = -7},       // B7
    {.effect = Effect::Notch, .brake = -8},       // B8
    {.effect = Effect::Notch, .eb = true},        // emergency: the train's own EB
    {.effect = Effect::Reverser, .reverser = 1},  // forward
    {.effect = Effect::Reverser, .reverser = 0},  // neutral
    {.effect = Effect::Reverser, .reverser = -1}, // reverse
    {.effect = Effect::PostChar, .key = ' '},     // ATS confirmation
    {.effect = Effect::PostChar, .key = '3'},     // horn
    {.effect = Effect::PostKey},                  // signal calling (Enter)
};

constexpr std::size_t CodeLength = 5;

// The power and service brake codes are fixed positions, whatever [Power] and [Brake] say.
// The emergency code is the train's own emergency notch, -[Brake], as the emergency key and
// a controller that goes away give it: a fixed -9 brakes only a train of nine positions.
void setNotch(ProgramState& ps, const RowAction& a) {
    TrainState& t = ps.train;
    t.PowerNotch = a.power;
    t.BrakeNotch = a.eb ? -ps.trainFile.Brake : a.brake;
    t.PowerChanged = 1;
    t.BrakeChanged = 1;
    const int eb = ps.trainFile.Sound_EB;
    if (a.eb && ps.channels && eb >= 0 && eb < SoundChannels::ChannelCount) {
        ps.channels->stop(eb);
        ps.channels->play(eb, false);
    }
    masconupdate(ps);
}

// Accepted up to 1 km/h either way, compared on the stored value.
void setReverser(ProgramState& ps, int position) {
    if (std::llabs(ps.train.Speed.raw) <= Fixed4::Scale) {
        ps.train.Reverser = position;
        masconupdate(ps);
    }
}

// Keys that a chunk's rows press, run after all of the chunk's own effects, as posted
// messages would.
struct PostedKeys {
    std::string chars;
    bool enter = false;

    void run(ProgramState& ps) const {
        for (char key : chars) {
            AsciiDown(ps, key);
        }
        if (enter) {
            keydowns(ps, VK_RETURN, ShiftState{});
        }
    }
};

void lineEffect(ProgramState& ps, std::size_t n, PostedKeys& posted) {
    const RowAction& a = rowActions[n];
    switch (a.effect) {
    case Effect::Notch:
        setNotch(ps, a);
        break;
    case Effect::Reverser:
        setReverser(ps, a.reverser);
        break;
    case Effect::PostChar:
        posted.chars += a.key;
        break;
    case Effect::PostKey:
        posted.enter = true;
        break;
    }
}

} // namespace

void RxChar(ProgramState& ps, const std::string& bytes) {
    if (bytes.empty()) {
        return;
    }
    ebDeviceReset(ps);
    // The value display's title shows the last chunk, code or not.
    ps.presentation.form3.caption = ps.host ? ps.host->toDisplay(bytes) : bytes;

    // One chunk carries one code, at its start. Every row equal to it acts, in row order; an
    // empty row never matches, nor does a row longer than the code.
    const std::string_view code = std::string_view(bytes).substr(0, CodeLength);
    PostedKeys posted;
    for (std::size_t n = 0; n < std::size(rowActions); ++n) {
        if (ps.mascon.rows[n] == code) {
            lineEffect(ps, n, posted);
        }
    }
    posted.run(ps);
}

bool serialChunkActs(const ProgramState& ps, std::string_view bytes) {
    if (bytes.empty()) {
        return false;
    }
    const std::string_view code = bytes.substr(0, CodeLength);
    for (std::size_t n = 0; n < std::size(rowActions); ++n) {
        if (ps.mascon.rows[n] == code) {
            return true;
        }
    }
    return false;
}

void masconLine(ProgramState& ps, int line) {
    ebDeviceReset(ps);
    if (line < 1 || line > static_cast<int>(std::size(rowActions))) {
        return;
    }
    PostedKeys posted;
    lineEffect(ps, static_cast<std::size_t>(line - 1), posted);
    posted.run(ps);
}

} // namespace evo
