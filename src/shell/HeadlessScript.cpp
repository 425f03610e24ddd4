/*
 * Turns the text of a headless script into ScriptCommand values and checks the runner's options;
 * no command is carried out here. The text comes from readScriptStream, parseScript cuts it into
 * lines, and parseLine fills one command per line with help from parsePad, parseDuration and
 * decodeSerialText. A failure travels up as false with a reason, to which parseScript adds the
 * line number. Commands are appended to the caller's list as lines are read, so after a failure
 * the list still holds those before the bad line and the return value must be looked at first.
 */
#include "shell/HeadlessScript.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "common/Texts.h"
#include "shell/ScenarioFolder.h"

namespace evo {

namespace {

// Equal to SimulatedClock::FastPeriod, so `90t` is 90 * 33 = 2970 ms, the length of 90 fast
// periods. The two must change together.
constexpr long long TickMillis = 33;

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits on runs of white space, so no word is empty and the spacing between words is lost.
// Arguments that may hold spaces are therefore cut from the line itself and not rebuilt from these
// words.
std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::istringstream in{std::string(s)};
    std::string w;
    while (in >> w) {
        out.push_back(w);
    }
    return out;
}

// The whole text must be the number: the end check refuses "12x", though `out` has been set to 12
// by then. A value too large for an int fails through the error code.
bool parseInt(std::string_view s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// "VVVV:PPPP" in hexadecimal.
bool usbIds(const std::string& s, int& vendor, int& product) {
    auto hex = [](std::string_view h, int& out) {
        auto [end, ec] = std::from_chars(h.data(), h.data() + h.size(), out, 16);
        return h.size() == 4 && ec == std::errc() && end == h.data() + h.size();
    };
    // The length test comes first because s[4] and substr(5) rely on it. Leading zeros are needed:
    // `045e:028e` gives 1118 and 654, while `45e:28e` is too short and is refused.
    return s.size() == 9 && s[4] == ':' && hex(std::string_view(s).substr(0, 4), vendor) &&
           hex(std::string_view(s).substr(5), product);
}

// The pad commands: add VVVV:PPPP [NAME], axis N VALUE, button N down|up,
// hat N up|down|left|right|centre, remove.
bool parsePad(const std::vector<std::string>& w, std::string_view rest, ScriptCommand& cmd,
              std::string& why) {
    using Op = ScriptCommand::PadOp;
    // A bare `pad` gives an empty operation, which ends in the word count check below.
    const std::string op = w.size() > 1 ? w[1] : "";
    cmd.kind = ScriptCommand::Kind::Pad;
    if (op == "add") {
        if (w.size() < 3 || !usbIds(w[2], cmd.vendor, cmd.product)) {
            why = "pad add takes VVVV:PPPP (hexadecimal USB ids) and an optional name";
            return false;
        }
        // The name is the rest of the line after the ids.
        std::size_t at = rest.find(w[2]);
        // The ids hold a colon, which neither `pad` nor `add` has, so the search cannot match
        // earlier in the line. The name keeps its inner spaces and is empty when nothing follows
        // the ids.
        cmd.text = std::string(trim(rest.substr(at + w[2].size())));
        cmd.pad = Op::Add;
        return true;
    }
    if (op == "remove") {
        if (w.size() != 2) {
            why = "pad remove takes no argument";
            return false;
        }
        cmd.pad = Op::Remove;
        return true;
    }
    // Shared by axis, button and hat: exactly four words with an index from 0 to 255. It also
    // guarantees that w[3] exists for the branches below.
    if (w.size() != 4 || !parseInt(w[2], cmd.code) || cmd.code < 0 || cmd.code > 255) {
        why = "pad takes add, axis N VALUE, button N down|up, hat N DIRECTION or remove";
        return false;
    }
    if (op == "axis") {
        // The bounds are those of a signed 16-bit number, so the negative side reaches one further
        // than the positive.
        if (!parseInt(w[3], cmd.value) || cmd.value < -32768 || cmd.value > 32767) {
            why = "pad axis takes a value from -32768 to 32767";
            return false;
        }
        cmd.pad = Op::Axis;
    } else if (op == "button") {
        if (w[3] != "down" && w[3] != "up") {
            why = "pad button takes down or up";
            return false;
        }
        cmd.value = w[3] == "down" ? 1 : 0;
        cmd.pad = Op::Button;
    } else if (op == "hat") {
        const std::string& d = w[3];
        // Each direction has its own bit. Zero stands both for the centre and for an unknown word,
        // hence the second test: `left` gives 8, `centre` gives 0 and passes, `middle` gives 0 and
        // is refused.
        cmd.value = d == "up" ? 1 : d == "right" ? 2 : d == "down" ? 4 : d == "left" ? 8 : 0;
        if (cmd.value == 0 && d != "centre") {
            why = "pad hat takes up, down, left, right or centre";
            return false;
        }
        cmd.pad = Op::Hat;
    } else {
        why = "pad takes add, axis, button, hat or remove";
        return false;
    }
    return true;
}

// Returns 0 to 15, or -1 for any other character, which no real digit can give; 'c' and 'C' both
// give 12.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Parses one line without its comment; empty lines give no command.
bool parseLine(std::string_view raw, int number, const ToSjis& toSjis,
               std::vector<ScriptCommand>& out, std::string& why) {
    std::string_view line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.remove_suffix(1);
    }
    std::string_view lead = line;
    while (!lead.empty() && (lead.front() == ' ' || lead.front() == '\t')) {
        lead.remove_prefix(1);
    }
    // Filled step by step and moved into `out` after the last check, so a refused line adds no
    // command even when some fields were already set.
    ScriptCommand cmd;
    cmd.line = number;
    // A serial line's text runs to the end of the line, '#' included.
    if (lead.substr(0, 6) == "serial" && (lead.size() == 6 || lead[6] == ' ' || lead[6] == '\t')) {
        cmd.kind = ScriptCommand::Kind::Serial;
        // Skips the six letters and one separator. Further blanks belong to the text, so two
        // spaces before `A` send a space and then `A`. A bare `serial` gives an empty chunk.
        std::string_view text = lead.size() > 7 ? lead.substr(7) : std::string_view();
        if (!decodeSerialText(text, toSjis, cmd.text, why)) {
            return false;
        }
        out.push_back(std::move(cmd));
        return true;
    }
    // The cut comes before the words are split, so a line with nothing but a comment counts as
    // empty. Quotes give no shelter: a '#' inside a quoted file name ends the line too.
    if (std::size_t hash = lead.find('#'); hash != std::string_view::npos) {
        lead = lead.substr(0, hash);
    }
    std::vector<std::string> w = words(trim(lead));
    if (w.empty()) {
        return true;
    }
    const std::string& name = w[0];
    // Counts the words after the name; `close now` fails with "'close' takes 0 argument(s)". The
    // wheel, station and run branches replace this reason with their own.
    auto arity = [&](std::size_t n) {
        if (w.size() != n + 1) {
            why = "'" + name + "' takes " + std::to_string(n) + " argument(s)";
            return false;
        }
        return true;
    };
    if (name == "start" || name == "state" || name == "close") {
        if (!arity(0)) {
            return false;
        }
        cmd.kind = name == "start"   ? ScriptCommand::Kind::Start
                   : name == "state" ? ScriptCommand::Kind::State
                                     : ScriptCommand::Kind::Close;
    } else if (name == "char") {
        if (!arity(1)) {
            return false;
        }
        // The space bar needs a word of its own because splitting drops blanks. The size test
        // below counts bytes, so a letter that takes several bytes in UTF-8 is refused.
        if (w[1] == "space") {
            cmd.key = ' ';
        } else if (w[1].size() == 1) {
            cmd.key = w[1][0];
        } else {
            why = "char takes one character or 'space'";
            return false;
        }
        cmd.kind = ScriptCommand::Kind::Char;
    } else if (name == "vkey") {
        if (w.size() < 2 || !virtualKeyFromName(w[1], cmd.code)) {
            why = "vkey takes F1..F12, Enter, ScrollLock or a decimal code";
            return false;
        }
        // Modifiers may come in any order, and a repeated one changes nothing.
        for (std::size_t i = 2; i < w.size(); ++i) {
            if (w[i] == "shift") {
                cmd.shift.shift = true;
            } else if (w[i] == "ctrl") {
                cmd.shift.ctrl = true;
            } else if (w[i] == "alt") {
                cmd.shift.alt = true;
            } else {
                why = "unknown modifier '" + w[i] + "'";
                return false;
            }
        }
        cmd.kind = ScriptCommand::Kind::VKey;
    } else if (name == "wheel") {
        if (!arity(1) || (w[1] != "up" && w[1] != "down")) {
            why = "wheel takes up or down";
            return false;
        }
        cmd.up = w[1] == "up";
        cmd.kind = ScriptCommand::Kind::Wheel;
    } else if (name == "station") {
        // Checks the form of the number alone; the parser has no train data to compare the index
        // with.
        if (!arity(1) || !parseInt(w[1], cmd.code)) {
            why = "station takes a station index";
            return false;
        }
        cmd.kind = ScriptCommand::Kind::Station;
    } else if (name == "run") {
        if (!arity(1) || !parseDuration(w[1], cmd.millis)) {
            why = "run takes a duration such as 12s, 250ms or 90t, at most 1000000s";
            return false;
        }
        cmd.kind = ScriptCommand::Kind::Run;
    } else if (name == "pad") {
        if (!parsePad(w, trim(lead), cmd, why)) {
            return false;
        }
    } else if (name == "screenshot") {
        // The file name is the rest of the line, so it may hold spaces; quotes are optional.
        std::string_view file = trim(trim(lead).substr(name.size()));
        // The quotes go only as a pair, and the size test keeps a single quote from counting as
        // both ends. Blanks just inside the quotes stay in the name, and an empty pair is refused
        // below.
        if (file.size() >= 2 && file.front() == '"' && file.back() == '"') {
            file = file.substr(1, file.size() - 2);
        }
        if (file.empty()) {
            why = "screenshot takes a file name";
            return false;
        }
        cmd.text = std::string(file);
        cmd.kind = ScriptCommand::Kind::Screenshot;
    } else {
        why = "unknown command '" + name + "'";
        return false;
    }
    out.push_back(std::move(cmd));
    return true;
}

} // namespace

bool checkHeadlessOptions(const HeadlessOptions& options, std::string& error) {
    if (options.train.empty()) {
        error = "--headless needs --train PREFIX";
        return false;
    }
    // The chain stops before hasTrain for these two prefixes, so they pass whatever the data
    // folder holds.
    if (options.train != "789" && options.train != "701" &&
        !hasTrain(options.dataDir, options.train)) {
        error = "--train " + options.train + ": no " + options.train + "_train.txt with its " +
                options.train + "_line.txt in " + options.dataDir;
        return false;
    }
    return true;
}

bool parseDuration(std::string_view text, long long& millis) {
    long double scale = 0;
    std::string_view number;
    // "ms" must be tried before "s", since `250ms` ends in both; taken as seconds it would leave
    // "250m", which is no number. The size tests make sure that something stands before the unit.
    if (text.size() > 2 && text.substr(text.size() - 2) == "ms") {
        scale = 1;
        number = text.substr(0, text.size() - 2);
    } else if (text.size() > 1 && text.back() == 's') {
        scale = 1000;
        number = text.substr(0, text.size() - 1);
    } else if (text.size() > 1 && text.back() == 't') {
        long long ticks = 0;
        number = text.substr(0, text.size() - 1);
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), ticks);
        // Ticks are whole numbers, so `1.5t` fails the end check. The limit is compared before
        // multiplying, which rules out overflow: `30303030t` gives 999999990 ms, and one tick more
        // is refused.
        if (ec != std::errc() || end != number.data() + number.size() || ticks < 0 ||
            ticks > MaxRunMillis / TickMillis) {
            return false;
        }
        millis = ticks * TickMillis;
        return true;
    } else {
        return false;
    }
    double value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Written as !(value >= 0) so that "nan", which from_chars accepts, fails along with negative
    // numbers; "inf" fails the upper limit. The range is thus settled before the conversion to an
    // integer below.
    if (ec != std::errc() || end != number.data() + number.size() || !(value >= 0) ||
        value * scale > static_cast<long double>(MaxRunMillis)) {
        return false;
    }
    // Rounds to the nearest millisecond, halves upwards: `1.5s` gives 1500 and `0.5ms` gives 1.
    millis = static_cast<long long>(std::llround(value * scale));
    return true;
}

// Typed text is gathered in `plain` and converted in whole runs, so a character of several bytes
// reaches toSjis in one piece; bytes from escapes bypass the conversion. `\x02P3\r` gives four
// bytes: 2, 'P', '3', 13. On failure `bytes` may hold the part decoded so far.
bool decodeSerialText(std::string_view text, const ToSjis& toSjis, std::string& bytes,
                      std::string& error) {
    bytes.clear();
    std::string plain; // typed text waiting for conversion
    // An empty toSjis is allowed: the text is then appended unconverted.
    auto flush = [&] {
        if (!plain.empty()) {
            bytes += toSjis ? toSjis(plain) : plain;
            plain.clear();
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            plain += c;
            continue;
        }
        if (i + 1 >= text.size()) {
            error = "a serial line ends in a lone backslash";
            return false;
        }
        char e = text[++i];
        // Must run before the escape adds its own byte, or the text typed ahead of it would land
        // behind it: `P\r` would send the carriage return first.
        flush();
        switch (e) {
        case 'r':
            bytes += '\r';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 't':
            bytes += '\t';
            break;
        case '\\':
            bytes += '\\';
            break;
        case 'x': {
            // A digit beyond the end of the text reads as -1 too, so one test below covers both a
            // missing and a wrong digit.
            int hi = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
            int lo = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
            if (hi < 0 || lo < 0) {
                error = "\\x needs two hexadecimal digits";
                return false;
            }
            // Exactly two digits are taken: `\x0D` gives 0 * 16 + 13 = 13, and in `\x0234` the
            // "34" is plain text. The index moves onto the second digit and the loop steps past
            // it.
            bytes += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            error = std::string("unknown escape \\") + e;
            return false;
        }
    }
    flush();
    return true;
}

bool readScriptStream(std::FILE* in, std::string& out, std::string& error) {
    out.clear();
    char buffer[65536];
    for (;;) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
        // Tested before appending, so `out` never exceeds the limit and the unsigned subtraction
        // cannot wrap. A script of exactly MaxScriptBytes passes: 64 full buffers, then an empty
        // read.
        if (n > MaxScriptBytes - out.size()) {
            error = "the script is longer than " + std::to_string(MaxScriptBytes / 1024 / 1024) +
                    " MiB";
            return false;
        }
        out.append(buffer, n);
        // fread returns less than asked only at the end of the stream or on an error; ferror below
        // tells them apart.
        if (n < sizeof buffer) {
            break;
        }
    }
    if (std::ferror(in)) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool parseScript(std::string_view script, const ToSjis& toSjis, std::vector<ScriptCommand>& out,
                 std::string& error) {
    // Left in place, the mark would become part of the first word and make the first command
    // unknown.
    if (script.substr(0, 3) == "\xEF\xBB\xBF") {
        script.remove_prefix(3);
    }
    int number = 0;
    std::size_t pos = 0;
    while (pos < script.size()) {
        std::size_t end = script.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            end = script.size();
        }
        // Blank and comment lines are counted too, so the number in an error matches the one an
        // editor shows.
        ++number;
        std::string why;
        if (!parseLine(script.substr(pos, end - pos), number, toSjis, out, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        // CR LF is one line end; CR or LF alone is one too.
        pos = end + 1;
        // In "start\r\nclose" the CR is at 5 and `pos` moves from 6 to 7; without this step each
        // CR LF would count an extra empty line. The bounds tests matter for a last line without a
        // line end, where `pos` is already past the text.
        if (end < script.size() && script[end] == '\r' && pos < script.size() &&
            script[pos] == '\n') {
            ++pos;
        }
    }
    return true;
}

namespace {

// parseLine and parsePad do not read this table, so a new command or a changed limit must be
// entered here as well. The doubled backslashes are C++ spelling: the serial example reads `serial
// \x02P3\r`.
constexpr ScriptCommandHelp ScriptCommands[] = {
    {"start", EVO_TRANSLATE_NOOP("Core", "the Start menu command"), "start"},
    {"char C", EVO_TRANSLATE_NOOP("Core", "a character key (char space for the space bar)"),
     "char z"},
    {"vkey NAME [shift] [ctrl] [alt]",
     EVO_TRANSLATE_NOOP("Core",
                        "another key: F1..F12, Enter, ScrollLock or a decimal virtual-key code"),
     "vkey F1 shift"},
    {"wheel up|down", EVO_TRANSLATE_NOOP("Core", "a turn of the mouse wheel"), "wheel up"},
    {"serial TEXT",
     EVO_TRANSLATE_NOOP(
         "Core",
         "one chunk from the master controller (\\r \\n \\t \\\\ \\xHH; other text as Shift-JIS)"),
     "serial \\x02P3\\r"},
    {"station N", EVO_TRANSLATE_NOOP("Core", "the Move menu command of station index N"),
     "station 1"},
    {"run DURATION",
     EVO_TRANSLATE_NOOP("Core", "let simulated time pass: 12s, 1.5s, 250ms, 90t (ticks of 33 ms)"),
     "run 1.5s"},
    {"state",
     EVO_TRANSLATE_NOOP("Core", "one JSON state line to the --state file (or standard output)"),
     "state"},
    {"close", EVO_TRANSLATE_NOOP("Core", "close the driving window"), "close"},
    {"screenshot FILE",
     EVO_TRANSLATE_NOOP("Core", "paint the driving window into a PNG as the window program does"),
     "screenshot cab.png"},
    {"pad add VVVV:PPPP [NAME]",
     EVO_TRANSLATE_NOOP("Core",
                        "attach a simulated game controller with that USB vendor and product id"),
     "pad add 045e:028e"},
    {"pad axis N VALUE",
     EVO_TRANSLATE_NOOP("Core", "set axis N of the controller last attached (-32768..32767)"),
     "pad axis 1 -32768"},
    {"pad button N down|up", EVO_TRANSLATE_NOOP("Core", "press or release its button N"),
     "pad button 0 down"},
    {"pad hat N up|down|left|right|centre", EVO_TRANSLATE_NOOP("Core", "set its hat N"),
     "pad hat 0 up"},
    {"pad remove", EVO_TRANSLATE_NOOP("Core", "detach the controller last attached"), "pad remove"},
};

} // namespace

// The span views a constant array that lives as long as the program, so callers may keep it and
// own nothing.
std::span<const ScriptCommandHelp> scriptCommandHelp() {
    return ScriptCommands;
}

} // namespace evo
