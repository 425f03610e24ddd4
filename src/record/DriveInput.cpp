/*
 * Turns one driver input into a line of words and back, and applies an input to the train state.
 * formatDriveInput and parseDriveInput share the KindNames table, so a kind has the same word in
 * both directions; a switch in both then deals with the values that belong to the kind.
 * applyDriveInput hands the values on to the control functions or sets a window's visible flag
 * itself. No state is kept between calls.
 */
#include "record/DriveInput.h"

#include <charconv>
#include <vector>

#include "common/ProgramState.h"
#include "common/Quoted.h"
#include "controls/Serial.h"
#include "route/Stations.h"

namespace evo {

namespace {

constexpr std::size_t MaxMenuName = 64;

// Cuts at spaces only; a run of spaces counts as one and the outer ones give no empty word, so "
// vkey  112 " becomes "vkey" and "112". The views point into the caller's text and must not
// outlive it.
std::vector<std::string_view> split(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') {
            ++i;
        }
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ') {
            ++j;
        }
        if (j > i) {
            out.push_back(s.substr(i, j - i));
        }
        i = j;
    }
    return out;
}

// The whole word must be the number: "12x" fails because reading stops before the x, and an empty
// word, a leading plus or a value too large for int fails too. A minus is accepted, so callers
// that need a range check it themselves.
bool toInt(std::string_view s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Takes lower-case digits only, as formatDriveInput writes them; -1 stands for any other
// character, 'A' included.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

struct KindName {
    DriveInput::Kind kind;
    const char* name;
};

// These words are what stands in the records: a changed word makes older records unreadable, and a
// kind without a row here could be neither named nor read back.
constexpr KindName KindNames[] = {
    {DriveInput::Kind::Start, "start"},
    {DriveInput::Kind::Char, "char"},
    {DriveInput::Kind::VKey, "vkey"},
    {DriveInput::Kind::WheelUp, "wheelup"},
    {DriveInput::Kind::WheelDown, "wheeldown"},
    {DriveInput::Kind::Serial, "serial"},
    {DriveInput::Kind::SerialLost, "seriallost"},
    {DriveInput::Kind::PadLost, "padlost"},
    {DriveInput::Kind::MasconLine, "mascon"},
    {DriveInput::Kind::Menu, "menu"},
    {DriveInput::Kind::HideHelp, "hidehelp"},
    {DriveInput::Kind::HideValues, "hidevalues"},
    {DriveInput::Kind::Shown, "shown"},
    {DriveInput::Kind::Close, "close"},
    {DriveInput::Kind::Pause, "pause"},
    {DriveInput::Kind::Resume, "resume"},
};

} // namespace

std::string formatDriveInput(const DriveInput& input) {
    std::string out;
    for (const KindName& k : KindNames) {
        if (k.kind == input.kind) {
            out = k.name;
        }
    }
    switch (input.kind) {
    case DriveInput::Kind::Char:
        out += ' ';
        // Where char is signed, byte 233 would print as -23 and parseDriveInput would refuse it;
        // the cast keeps the value within 0..255.
        out += std::to_string(static_cast<unsigned char>(input.key));
        break;
    case DriveInput::Kind::VKey:
        out += ' ';
        out += std::to_string(input.code);
        out += input.shift.shift ? " shift" : "";
        out += input.shift.ctrl ? " ctrl" : "";
        out += input.shift.alt ? " alt" : "";
        out += input.shift.mouseButton ? " mouse" : "";
        break;
    case DriveInput::Kind::Serial: {
        static const char Hex[] = "0123456789abcdef";
        out += ' ';
        for (char c : input.text) {
            // Unsigned, so that the shift gives an index of 0..15 for bytes above 127 too. Byte 13
            // becomes "0d".
            const auto u = static_cast<unsigned char>(c);
            out += Hex[u >> 4];
            out += Hex[u & 15];
        }
        break;
    }
    case DriveInput::Kind::Menu:
        out += ' ';
        // The name must hold no space, because parseDriveInput expects exactly one word here.
        out += input.text;
        break;
    case DriveInput::Kind::Shown:
    case DriveInput::Kind::MasconLine:
    case DriveInput::Kind::Resume:
        out += ' ';
        out += std::to_string(input.code);
        break;
    default:
        break;
    }
    return out;
}

// The result is filled in place and not reset first: modifiers are only switched on, so the caller
// passes a fresh DriveInput. After a failure it may be partly filled.
bool parseDriveInput(std::string_view text, DriveInput& out, std::string& error) {
    const std::vector<std::string_view> w = split(text);
    if (w.empty()) {
        error = "an input without a name";
        return false;
    }
    bool known = false;
    for (const KindName& k : KindNames) {
        if (w[0] == k.name) {
            out.kind = k.kind;
            known = true;
        }
    }
    if (!known) {
        error = "unknown input '" + std::string(w[0]) + "'";
        return false;
    }
    const std::size_t args = w.size() - 1;
    // Callers test this before they touch w[1], which exists only when the count is right. Kinds
    // with values replace its message with their own; it reaches the user for kinds without
    // values.
    auto want = [&](std::size_t n) {
        if (args != n) {
            error = inQuotes(w[0]) + " takes " + std::to_string(n) + " value(s)";
            return false;
        }
        return true;
    };
    int n = 0;
    switch (out.kind) {
    case DriveInput::Kind::Char:
        if (!want(1) || !toInt(w[1], n) || n < 0 || n > 255) {
            error = "char takes a byte value 0..255";
            return false;
        }
        out.key = static_cast<char>(n);
        return true;
    case DriveInput::Kind::VKey:
        // At least one value instead of exactly one, since modifiers may follow the code in any
        // order.
        if (args < 1 || !toInt(w[1], out.code) || out.code < 0 || out.code > 255) {
            error = "vkey takes a key code 0..255";
            return false;
        }
        for (std::size_t i = 2; i < w.size(); ++i) {
            bool* flag = w[i] == "shift"   ? &out.shift.shift
                         : w[i] == "ctrl"  ? &out.shift.ctrl
                         : w[i] == "alt"   ? &out.shift.alt
                         : w[i] == "mouse" ? &out.shift.mouseButton
                                           : nullptr;
            if (!flag) {
                error = "unknown modifier '" + std::string(w[i]) + "'";
                return false;
            }
            *flag = true;
        }
        return true;
    case DriveInput::Kind::Serial: {
        // An odd length is refused here, so the loop below can read w[1][i + 1] without a check.
        // The limit of 4096 bytes means 8192 digits.
        if (!want(1) || w[1].size() % 2 != 0 || w[1].size() / 2 > MaxSerialChunkBytes) {
            error = "serial takes up to 4096 bytes as pairs of hex digits";
            return false;
        }
        out.text.clear();
        for (std::size_t i = 0; i < w[1].size(); i += 2) {
            const int hi = hexValue(w[1][i]);
            const int lo = hexValue(w[1][i + 1]);
            if (hi < 0 || lo < 0) {
                error = "serial takes pairs of lower-case hex digits";
                return false;
            }
            // "7a" gives 7 * 16 + 10 = 122, the character 'z'.
            out.text += static_cast<char>(hi * 16 + lo);
        }
        return true;
    }
    case DriveInput::Kind::Menu:
        if (!want(1) || w[1].size() > MaxMenuName) {
            error = "menu takes one command name";
            return false;
        }
        out.text = std::string(w[1]);
        return true;
    case DriveInput::Kind::Shown:
        if (!want(1) || !toInt(w[1], out.code)) {
            error = "shown takes a frame number";
            return false;
        }
        return true;
    case DriveInput::Kind::MasconLine:
        if (!want(1) || !toInt(w[1], out.code)) {
            error = "mascon takes a line number";
            return false;
        }
        return true;
    case DriveInput::Kind::Resume:
        // Unlike a frame or line number, a length of time cannot be negative.
        if (!want(1) || !toInt(w[1], out.code) || out.code < 0) {
            error = "resume takes the milliseconds of the pause";
            return false;
        }
        return true;
    default:
        return want(0);
    }
}

void applyDriveInput(ProgramState& ps, const DriveInput& input) {
    switch (input.kind) {
    case DriveInput::Kind::Char:
        AsciiDown(ps, input.key);
        break;
    case DriveInput::Kind::VKey:
        keydowns(ps, input.code, input.shift);
        break;
    case DriveInput::Kind::WheelUp:
        WheelU(ps);
        break;
    case DriveInput::Kind::WheelDown:
        WheelD(ps);
        break;
    case DriveInput::Kind::Serial:
        RxChar(ps, input.text);
        break;
    case DriveInput::Kind::MasconLine:
        masconLine(ps, input.code);
        break;
    case DriveInput::Kind::SerialLost:
    case DriveInput::Kind::PadLost:
        emergencyBrake(ps);
        break;
    case DriveInput::Kind::Menu:
        // rfind from position 0 matches only at the start, so this is a prefix test; StationClick
        // gets the whole name. Names that match neither branch change nothing.
        if (input.text.rfind("Sta", 0) == 0) {
            StationClick(ps, input.text);
        } else if (input.text == "menu_d1") {
            ps.presentation.helpVisible = true;
        }
        break;
    case DriveInput::Kind::HideHelp:
        ps.presentation.helpVisible = false;
        break;
    case DriveInput::Kind::HideValues:
        ps.presentation.valueDisplayVisible = false;
        break;
    // Listed instead of left to a default, so that a compiler that checks enum switches can report
    // a new kind that has no case.
    case DriveInput::Kind::Start:
    case DriveInput::Kind::Shown:
    case DriveInput::Kind::Close:
    case DriveInput::Kind::Pause:
    case DriveInput::Kind::Resume:
        break;
    }
}

} // namespace evo
