// Line counts of the data files: every key followed by its value lines, mascon.txt with the
// controller's rows, and controller codes that can match.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "checker/CheckContext.h"
#include "common/ProgramState.h"

namespace evo {

namespace {

// A key of a section file and the number of value lines it takes (0 for a list).
struct KeyLines {
    // Points at a string literal, so keyAt can return it and the caller can keep it after the
    // scanned line is gone.
    const char* key;
    int values;
};

// The table serves two lookups: how many value lines a key takes, and whether a line begins with a
// key at all. Keys with a count of 0 are therefore listed too, since they can also turn up where a
// value belongs.
const std::vector<KeyLines>& routeKeys() {
    static const std::vector<KeyLines> keys{{"[LineName]", 1},
                                            {"[StartPos]", 1},
                                            {"[FrameRate]", 1},
                                            {"[Staf]", 1},
                                            {"[StartTime]", 1},
                                            {"[Speed_YY]", 1},
                                            {"[Speed_Y]", 1},
                                            {"[Speed_YG]", 1},
                                            {"[Speed_G]", 1},
                                            {"[Path]", 1},
                                            {"[Pre_Time]", 1},
                                            {"[AnnounceSound]", 0},
                                            {"[KankoSound1]", 6},
                                            {"[KankoSound2]", 0},
                                            {"[Sound]", 0},
                                            {"[Tunnel]", 0},
                                            {"[Station]", 0},
                                            {"[StopSound]", 0},
                                            {"[Signal]", 0},
                                            {"[Slope]", 0},
                                            {"[Sign]", 0},
                                            {"[SpeedLimit]", 0},
                                            {"[SignImageList]", 0},
                                            {"[OtherImageList]", 0},
                                            {"[SignalImageList]", 0},
                                            {"[SpeedUnit]", 0}};
    return keys;
}

const std::vector<KeyLines>& trainKeys() {
    // The lambda runs once, on the first call. The table then lives until the program ends, so the
    // returned reference and the key pointers in it stay valid.
    static const std::vector<KeyLines> keys = [] {
        std::vector<KeyLines> k;
        for (const char* key : {"[Handle]",
                                "[BrakeType]",
                                "[Brake]",
                                "[Power]",
                                "[Hold]",
                                "[V1]",
                                "[V2]",
                                "[PowerRate1]",
                                "[PowerRate2]",
                                "[PowerRate3]",
                                "[BrakeRate]",
                                "[PowerDelay]",
                                "[BrakeDelay]",
                                "[BrakeUp]",
                                "[BrakeDown]",
                                "[EBPress]",
                                "[HighAirPress]",
                                "[LowAirPress]",
                                "[Curr1]",
                                "[Curr2]",
                                "[DoorType]",
                                "[Mt]",
                                "[Tt]",
                                "[Cars]",
                                "[Tons]",
                                "[EB]",
                                "[MaxSpeed]",
                                "[Lose_elec]",
                                "[Mc]",
                                "[ATS_Type]",
                                "[ATS_Alert]",
                                "[ATS_Time]",
                                "[ATS_Cnt]",
                                "[Sound_br1]",
                                "[Sound_br2]",
                                "[Sound_EB]",
                                "[Sound_Ats1]",
                                "[Sound_Ats2]",
                                "[Sound_Atc]",
                                "[Sound_Horn]",
                                "[Sound_Horn2]",
                                "[Sound_DoorOpen]",
                                "[Sound_DoorClose]",
                                "[Sound_EBring]",
                                "[Sound_squeak]",
                                "[CP_Start]",
                                "[CP_Cnt]",
                                "[CP_End]",
                                "[Stop]"}) {
            k.push_back({key, 1});
        }
        // A count of 0 makes valueLines skip the lines after this key, but the key is still
        // recognised when it stands in another key's value lines.
        k.push_back({"[MotorSound]", 0});
        k.push_back({"[DriveSound]", 0});
        k.push_back({"[Clock]", 3});
        for (const char* key : {"[Panel]", "[Panel2]", "[Lamp_Door]", "[Lamp_Power]", "[Lamp_EB]",
                                "[Lamp_Gen]", "[Lamp_Air]", "[Lamp_Ele]", "[Lamp_Ats]", "[Lamp_G]",
                                "[Lamp_YG]", "[Lamp_Y]", "[Lamp_YY]", "[Lamp_R]"}) {
            k.push_back({key, 3});
        }
        for (const char* key : {"[Needle_Speed]", "[Needle_BC]", "[Needle_SAP]", "[Needle_ER]",
                                "[Needle_MR]", "[Needle_V]", "[Needle_I]"}) {
            k.push_back({key, 7});
        }
        k.push_back({"[NotchImageList]", 4});
        k.push_back({"[Others]", 0});
        return k;
    }();
    return keys;
}

// Some keys, such as [Stop], [Hold] and [EB], are in the train table as well. Each file is checked
// against its own table, so their counts can differ without a clash.
const std::vector<KeyLines>& stringKeys() {
    static const std::vector<KeyLines> keys{
        {"[Forward]", 1}, {"[Neutral]", 1}, {"[Reverse]", 1}, {"[Stop]", 1},
        {"[Pass]", 1},    {"[Stop2]", 1},   {"[Neut]", 1},    {"[Neut2]", 1},
        {"[Apply]", 1},   {"[Hold]", 1},    {"[Hold2]", 1},   {"[EB]", 1},
        {"[Start]", 1},   {"[Move]", 1},    {"[Display]", 2}, {"[Control]", 1}};
    return keys;
}

// The key of the file's table that a line begins with, or null.
const char* keyAt(const std::vector<KeyLines>& keys, std::string_view line) {
    // The closing bracket is part of the key, so "[Speed_Y]" does not match a line with
    // "[Speed_YY]" and the order of the table does not matter. Text after the bracket is ignored.
    for (const KeyLines& k : keys) {
        if (line.starts_with(k.key)) {
            return k.key;
        }
    }
    return nullptr;
}

// Every key occurrence with a fixed number of value lines: the lines must exist and must not be
// key lines themselves (then a value line is missing and the values have slipped).
void valueLines(CheckContext& c, const CheckedFile& f, const std::vector<KeyLines>& keys) {
    if (!f.found) {
        return;
    }
    // Collected first so that the last loop can leave out lines that already have a finding from
    // the reading.
    std::set<int> errorLines;
    for (const DataError& e : f.log.errors) {
        errorLines.insert(e.line());
    }
    // A key that is not in the table gets 0, the same as a list, and so is not checked. The
    // comparison is by content, because key is a std::string.
    auto valuesOf = [&](const std::string& key) {
        int values = 0;
        for (const KeyLines& kl : keys) {
            if (key == kl.key) {
                values = kl.values;
            }
        }
        return values;
    };
    // The lines where values belong, then one pass over the file for the key each of them
    // begins with and the number of lines.
    std::vector<int> wanted;
    for (const ReadLog::Key& k : f.log.keys) {
        for (int v = 1, values = valuesOf(k.key); v <= values; ++v) {
            wanted.push_back(k.line + v);
        }
    }
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    // Runs parallel to wanted. An entry stays null when its line does not begin with a key or lies
    // past the end of the file.
    std::vector<const char*> keyOfWanted(wanted.size(), nullptr);
    int last = 0;
    if (f.text) {
        // f is const, so the scan reads from a copy. The reader was stored before any line was
        // read from it, so the copy starts at the first line and last counts lines from 1.
        TextReader text = *f.text;
        std::size_t next = 0;
        try {
            while (!text.eof()) {
                const std::string line = text.readLine();
                ++last;
                // next only moves forward, so the whole file costs one pass however many keys it
                // has. As wanted holds no repeats, at most one entry equals the current line.
                for (; next < wanted.size() && wanted[next] <= last; ++next) {
                    if (wanted[next] == last) {
                        keyOfWanted[next] = keyAt(keys, line);
                    }
                }
            }
        } catch (const DataError&) {
            // A line too long to read ends the file here; the reader reports it.
        }
    }
    // Null has two meanings here, a line that was not wanted or a wanted line without a key; the
    // loop below asks only about wanted lines.
    auto keyOnLine = [&](int line) {
        const auto at = std::lower_bound(wanted.begin(), wanted.end(), line);
        return at != wanted.end() && *at == line
                   ? keyOfWanted[static_cast<std::size_t>(at - wanted.begin())]
                   : nullptr;
    };
    // Each key occurrence yields at most one finding, because every branch that meets a problem
    // leaves the inner loop. After the first missing line the later values have slipped, and more
    // findings would repeat the same fault.
    for (const ReadLog::Key& k : f.log.keys) {
        const int values = valuesOf(k.key);
        for (int v = 1; v <= values; ++v) {
            const int line = k.line + v;
            if (errorLines.count(line) != 0) {
                break; // the reader has already reported this line
            }
            if (line > last) {
                const int given = last - k.line;
                c.add("value-lines", f.name, k.line,
                      k.key + " takes " + std::to_string(values) + " value line" +
                          (values == 1 ? "" : "s") + "; the file ends " +
                          (given == 0 ? std::string("right after it")
                                      : "after " + std::to_string(given)));
                break;
            }
            if (const char* other = keyOnLine(line)) {
                c.add("value-lines", f.name, line,
                      std::string(other) + " stands where a value line of " + k.key +
                          " belongs: a value line is missing");
                break;
            }
        }
    }
}

constexpr int ControllerRows = 22; // rows 1 to 22 have a meaning
constexpr std::size_t CodeLength = 5;

// Works on the rows already read into the table, not on the file's text, because mascon.txt has no
// keys: the position of a row is its meaning. Row n is line n of the file.
void masconRows(CheckContext& c) {
    if (!c.mascon.found) {
        return;
    }
    const MasconTable& m = c.ps.mascon;
    const std::string& file = c.mascon.name;
    if (m.count < ControllerRows) {
        c.add("mascon-lines", file, m.count + 1,
              "mascon.txt has " + std::to_string(m.count) +
                  " rows; the controller's codes take rows 1 to 22");
    }
    for (int row = 0; row < m.count; ++row) {
        const std::string& code = m.rows[static_cast<std::size_t>(row)];
        const int line = row + 1;
        // A code of exactly five passes. One that is too long skips the search for repeats, since
        // it never matches and so no earlier row can take its place.
        if (code.size() > CodeLength) {
            c.add("mascon-code", file, line,
                  "code '" + c.shown(code) +
                      "' is longer than five characters: a received code never matches it");
            continue;
        }
        // An empty code ends this loop at once, so several empty rows are no finding. Otherwise
        // the search stops at the first equal row: the same code in rows 3, 7 and 9 gives two
        // findings, and both name row 3.
        for (int earlier = 0; earlier < row && !code.empty(); ++earlier) {
            if (m.rows[static_cast<std::size_t>(earlier)] == code) {
                c.add("mascon-code", file, line,
                      "code '" + c.shown(code) + "' is also row " + std::to_string(earlier + 1) +
                          ", which matches first");
                break;
            }
        }
    }
}

} // namespace

// Needs the reading to be done, since the checks use the logged keys, the stored text and the
// filled mascon table. A file that was not found is skipped inside each check, so one missing file
// does not keep the others from being checked.
void checkTextFiles(CheckContext& c) {
    valueLines(c, c.route, routeKeys());
    valueLines(c, c.train, trainKeys());
    valueLines(c, c.strings, stringKeys());
    masconRows(c);
}

} // namespace evo
