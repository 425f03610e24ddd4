/*
 * Reads controller mapping files and merges them with the built-in mappings into ps.pads.mappings.
 * loadPadMappings goes through the paths in order and hands each file's bytes to readPadMap, whose
 * section handlers fill the mapping opened by the latest [Controller]; action lines go through
 * parsePadAction. Mappings are told apart by their match string, which is brought to one spelling
 * on reading so that plain comparison finds duplicates. Once the merged list is in place, every
 * device in ps.pads gets its mapping looked up again.
 */
#include "data/PadMapFile.h"

#include "data/ReadLog.h"
#include "platform/RegularFile.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/DataError.h"
#include "common/ProgramState.h"
#include "controls/GamePad.h"
#include "controls/Keyboard.h"
#include "data/SectionFile.h"
#include "data/TextFile.h"
#include "platform/Host.h"

namespace evo {

namespace {

// Input numbers and list lengths beyond this are errors.
constexpr int MaxInputs = 256;

// Splits at whitespace: runs of blanks count as one, and blank text gives an empty list.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) {
        out.push_back(w);
    }
    return out;
}

// The whole string must be the number: "12" passes, while "12x", "+12", " 12" and a value too
// large for int fail. On failure `out` may still have changed, as "12x" stores 12.
bool number(const std::string& s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool hexDigits(const std::string& s, std::size_t count) {
    return s.size() == count && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// "VVVV:PPPP" in upper case, "guid:" with 32 hex digits in lower case (as SDL writes them),
// "name:" with any text, or "gamepad".
bool normaliseMatch(std::string s, std::string& out) {
    if (s == "gamepad") {
        out = s;
        return true;
    }
    // Needs at least one character after the colon, and keeps the text's case as written.
    if (s.rfind("name:", 0) == 0 && s.size() > 5) {
        out = s;
        return true;
    }
    if (s.rfind("guid:", 0) == 0 && hexDigits(s.substr(5), 32)) {
        // A single spelling matters because loadPadMappings compares match strings exactly;
        // without it, two entries differing only in case would count as two controllers.
        for (char& c : s) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        out = s;
        return true;
    }
    // Four digits, a colon and four digits: "0abc:12ef" is stored as "0ABC:12EF".
    if (s.size() == 9 && s[4] == ':' && hexDigits(s.substr(0, 4), 4) && hexDigits(s.substr(5), 4)) {
        for (char& c : s) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        out = s;
        return true;
    }
    return false;
}

[[noreturn]] void fail(const std::string& text, const TextReader& at) {
    throw DataError(text, at.fileName(), at.lineNumber());
}

// Accepts 0 to 255, for axes, buttons and hats alike.
int inputNumber(const std::string& line, const TextReader& at) {
    const int n = toInteger(line, at);
    if (n < 0 || n >= MaxInputs) {
        rangeError(at);
    }
    return n;
}

// Takes the next line of the entry, which must fit a signed 16-bit number.
int axisValue(SectionReader& r) {
    const int v = r.readInt();
    if (v < -32768 || v > 32767) {
        rangeError(r.text());
    }
    return v;
}

PadAction action(SectionReader& r) {
    const std::string& text = r.readText();
    PadAction a;
    if (!parsePadAction(text, a)) {
        fail("'" + text + "' はコントローラの操作ではありません", r.text());
    }
    return a;
}

} // namespace

// The result is built in a local and copied only at the end, so `out` keeps its value when the
// text is refused.
bool parsePadAction(const std::string& text, PadAction& out) {
    using K = PadAction::Kind;
    const std::vector<std::string> w = words(text);
    PadAction a;
    int n = 0;
    if (w.size() == 1 && number(w[0], n)) {
        if (n < 1 || n > 22) {
            return false;
        }
        a = {.kind = K::Line, .value = n};
    } else if (w.size() == 2 && w[0] == "char") {
        if (w[1] == "space") {
            a = {.kind = K::Char, .value = ' '};
        } else if (w[1].size() == 1) {
            // The cast keeps a byte above 127 positive where plain char is signed.
            a = {.kind = K::Char, .value = static_cast<unsigned char>(w[1][0])};
        } else {
            return false;
        }
    } else if (w.size() >= 2 && w[0] == "vkey") {
        a.kind = K::VKey;
        if (!virtualKeyFromName(w[1], a.value)) {
            return false;
        }
        for (std::size_t i = 2; i < w.size(); ++i) {
            // Any word other than shift and ctrl selects the alt flag here, but the next test
            // refuses unknown words before the flag is set.
            bool& flag = w[i] == "shift" ? a.shift : w[i] == "ctrl" ? a.ctrl : a.alt;
            if (w[i] != "shift" && w[i] != "ctrl" && w[i] != "alt") {
                return false;
            }
            flag = true;
        }
    } else if (w.size() == 2 && w[0] == "wheel" && (w[1] == "up" || w[1] == "down")) {
        a.kind = w[1] == "up" ? K::WheelUp : K::WheelDown;
    } else if (w.size() == 2 && w[0] == "reverser" && (w[1] == "forward" || w[1] == "back")) {
        a.kind = w[1] == "forward" ? K::ReverserForward : K::ReverserBack;
    } else {
        return false;
    }
    out = a;
    return true;
}

void readPadMap(std::vector<PadMapping>& out, TextReader& text) {
    // Collected apart from `out`, so that the error path can drop an entry without touching what
    // the caller already had.
    std::vector<PadMapping> read;
    // Gives the mapping that the latest [Controller] opened and refuses a key that comes before
    // the first one. Each handler asks anew, since adding a mapping can move the others in memory.
    auto current = [&](SectionReader& r) -> PadMapping& {
        if (read.empty()) {
            fail("[Controller] がありません", r.text());
        }
        return read.back();
    };
    const SectionKey table[] = {
        {"[Controller]",
         [&](SectionReader& r) {
             PadMapping m;
             m.file = text.fileName();
             m.line = text.lineNumber();
             const std::string& value = r.readText();
             if (!normaliseMatch(value, m.match)) {
                 fail("'" + value + "' はコントローラの指定ではありません", r.text());
             }
             read.push_back(std::move(m));
         }},
        {"[Name]",
         [&](SectionReader& r) {
             PadMapping& m = current(r);
             m.name = r.readText();
         }},
        {"[Layout]",
         [&](SectionReader& r) {
             PadMapping& m = current(r);
             const std::string& value = r.readText();
             if (value != "joystick" && value != "gamepad") {
                 fail("'" + value + "' は配置ではありません", r.text());
             }
             m.gamepadLayout = value == "gamepad";
         }},
        {"[Axis]",
         [&](SectionReader& r) {
             PadMapping& m = current(r);
             // A repeated [Axis] in one mapping replaces the earlier list; [Button] and [Hat] do
             // the same.
             m.axes.clear();
             int count = 0;
             r.readList(count, MaxInputs, 4, [&](int, const std::string& first) {
                 PadAxisRange a;
                 a.axis = inputNumber(first, r.text());
                 a.low = axisValue(r);
                 a.high = axisValue(r);
                 // Equal bounds are allowed and make a range of one value.
                 if (a.high < a.low) {
                     rangeError(r.text());
                 }
                 a.action = action(r);
                 m.axes.push_back(a);
             });
         }},
        {"[Button]",
         [&](SectionReader& r) {
             PadMapping& m = current(r);
             m.buttons.clear();
             int count = 0;
             r.readList(count, MaxInputs, 2, [&](int, const std::string& first) {
                 PadButtonBinding b;
                 b.button = inputNumber(first, r.text());
                 b.action = action(r);
                 m.buttons.push_back(b);
             });
         }},
        {"[Hat]",
         [&](SectionReader& r) {
             PadMapping& m = current(r);
             m.hats.clear();
             int count = 0;
             r.readList(count, MaxInputs, 3, [&](int, const std::string& first) {
                 PadHatBinding h;
                 h.hat = inputNumber(first, r.text());
                 const std::string& dir = r.readText();
                 // The words are matched in lower case only; 0 marks a word that is no direction.
                 h.direction = dir == "up"      ? HatUp
                               : dir == "down"  ? HatDown
                               : dir == "left"  ? HatLeft
                               : dir == "right" ? HatRight
                                                : 0;
                 if (h.direction == 0) {
                     fail("'" + dir + "' はハットの向きではありません", r.text());
                 }
                 h.action = action(r);
                 m.hats.push_back(h);
             });
         }},
    };
    try {
        readSectionFile(text, table);
    } catch (const DataError&) {
        if (!read.empty()) {
            read.pop_back(); // the mapping being read when it failed
        }
        // Handed over on the error path too, so a caller that catches the error still has the
        // mappings that were kept.
        out.insert(out.end(), read.begin(), read.end());
        throw;
    }
    out.insert(out.end(), read.begin(), read.end());
}

void loadPadMappings(ProgramState& ps, const std::vector<std::string>& paths) {
    std::vector<PadMapping> all;
    // Earlier files win; within one file a later entry replaces an earlier one.
    auto add = [&all](const std::vector<PadMapping>& file) {
        // Splits the list into entries of earlier files, which stand, and this file's own, which
        // may be overwritten. With 2 entries present, a file giving A, B, A puts A at index 2 and
        // B at 3, then the second A replaces index 2.
        const std::size_t before = all.size();
        for (const PadMapping& m : file) {
            bool taken = false;
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (all[i].match == m.match) {
                    if (i >= before) {
                        all[i] = m;
                    }
                    // Set even when the earlier file's entry stands, or the refused one would be
                    // appended below.
                    taken = true;
                    break;
                }
            }
            if (!taken) {
                all.push_back(m);
            }
        }
    };
    for (const std::string& path : paths) {
        std::error_code ec;
        // The error-code form does not throw; a path whose state cannot be queried is skipped like
        // a missing one.
        if (!std::filesystem::exists(path, ec)) {
            continue;
        }
        std::string bytes;
        std::string why;
        // The bytes are kept so that a second pass after an error sees the same content as the
        // first.
        if (!readRegularFile(path, TextReader::MaxFileBytes, bytes, why)) {
            if (ps.host) {
                ps.host->errorBox(path + ": " + why);
            }
            continue;
        }
        std::vector<PadMapping> file;
        try {
            TextReader text(bytes, path);
            readPadMap(file, text);
        } catch (const DataError&) {
            // The entries before the first error stay; the box lists every error of the file,
            // as the checker does.
            ReadLog log;
            TextReader again(bytes, path);
            again.collectInto(&log);
            // Only the errors of the second pass are wanted; the mappings to use are already in
            // `file`.
            std::vector<PadMapping> ignored;
            try {
                readPadMap(ignored, again);
            } catch (const DataError& e) {
                // An error that is still thrown while collecting joins the report after the logged
                // ones.
                log.errors.push_back(e);
            }
            std::string report;
            for (const DataError& e : log.errors) {
                report += (report.empty() ? "" : "\n\n") + e.report();
            }
            if (ps.host) {
                ps.host->errorBox(report);
            }
        }
        add(file);
    }
    // Added last, so a built-in mapping counts only where no file has the same match string.
    add(builtinPadMappings());
    ps.pads.mappings = std::move(all);
    // Must follow the replacement of the list, so that devices already present take their mapping
    // from the new one.
    for (PadDevice& d : ps.pads.devices) {
        d.mapping = findPadMapping(ps.pads.mappings, d.info);
    }
}

} // namespace evo
