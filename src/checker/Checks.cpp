/*
 * Holds the fixed catalogue of the route checker's checks and answers lookups in it. One constant
 * table gives each check's identifier, severity and summary; checkTable hands out a view of the
 * whole table, and findCheck searches it for one identifier. The rows are fixed at compile time
 * and nothing changes them at run time, so calls need no set-up and no order. The check functions
 * name their checks by these identifiers as plain strings, so renaming one here means renaming it
 * wherever a finding is added.
 */
#include "checker/Checks.h"

#include <array>

namespace evo {

namespace {

// Short names keep the rows below readable. Severity::Note has none because no row uses it;
// videoShape lowers a video-size finding to a note after adding it.
constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;

// The array's length and element type are deduced from the rows, so a new check needs only a new
// row, but each row has to spell out CheckInfo for the deduction to work. Identifiers have to stay
// unique, because findCheck stops at the first match.
constexpr std::array Table{
    // What the preparation itself reports, with its own texts.
    CheckInfo{"not-found", E, "a data file cannot be found (ファイルが見つかりません)"},
    CheckInfo{"not-integer", E, "a value line is not an integer ('%s' は整数ではありません)"},
    CheckInfo{"not-decimal", E, "a value line is not a number ('%s' は浮動小数点数ではありません)"},
    CheckInfo{"capacity", E, "a list or table has more entries than it holds (範囲チェックエラー)"},
    CheckInfo{"bitmap-open", E,
              "a bitmap of an image list cannot be opened (ファイル %s は開けません)"},
    CheckInfo{"read", E, "any other error that ends the preparation"},
    // Files named by the data files, and the program's fixed files.
    CheckInfo{"file-missing", E, "a named file does not exist"},
    CheckInfo{"file-outside", E, "a file name leads outside the scenario folder"},
    CheckInfo{"file-unreadable", E,
              "a named file is no regular file (a FIFO, a device, a folder) or cannot be read"},
    CheckInfo{"picture", E, "a picture cannot be read"},
    CheckInfo{"picture-size", W, "a bitmap does not fit the cell of its image list"},
    CheckInfo{"picture-count", W,
              "an image list lacks a picture that the route or the notch indicator shows"},
    CheckInfo{"video", E,
              "a video does not open, has no frames or its first frame does not decode"},
    CheckInfo{"video-rate", W, "the route video does not run at 30 frames a second"},
    CheckInfo{"video-size", W,
              "the route video's frame is not 480 x 240: the cab clips a larger one and shows "
              "black beside and below a smaller one"},
    CheckInfo{"video-keys", W,
              "the route video's key frames lie more than 2 s apart: a jump to a station "
              "stalls while the frames from the key frame are decoded"},
    CheckInfo{"wave", E, "a wave file cannot be read or has a format the sound bank cannot play"},
    // Places along the route.
    CheckInfo{"start-pos", E, "[StartPos] lies outside the route video"},
    CheckInfo{"frame-range", E, "a frame number lies outside the route video"},
    CheckInfo{"frame-order", E, "the frame numbers of an entry or of a list do not rise"},
    CheckInfo{"stop-mark", W,
              "the stop mark set by the previous stop's NextStopDistance lies outside the "
              "station's platform window"},
    // Times.
    CheckInfo{"station-time", E, "a station's announcement is not before its departure"},
    CheckInfo{"timetable", W, "the stops are not in time order"},
    CheckInfo{"start-time", W, "[StartTime] is not before the first departure"},
    // Sound channels.
    CheckInfo{"channel-range", E, "a channel number lies outside 0-127"},
    CheckInfo{"channel-shared", W, "two sounds share a channel while both are meant to play"},
    CheckInfo{"channel-sound", W, "a channel setting names no [DriveSound] entry"},
    CheckInfo{"wave-count", E, "a group of waves holds more than the sound bank's 100"},
    CheckInfo{"sound-number", W, "a station or line-side sound names no [AnnounceSound] entry"},
    CheckInfo{"list-limit", W, "entries beyond those that take part while driving"},
    CheckInfo{"speed-unreal", W,
              "a film speed or a speed limit above 400 km/h, faster than any train runs"},
    CheckInfo{"limit-board", W,
              "a speed limit with no board picture (not a multiple of 5 from 15 to 120 km/h): "
              "the board shows the station mark"},
    CheckInfo{"slope-unreal", W,
              "a gradient steeper than 80 per mille, steeper than any railway on adhesion: an "
              "elevation model's valley under a bridge or hill over a tunnel"},
    // Settings.
    CheckInfo{"range", E,
              "a setting outside the range the simulation needs (the drive names it in a box)"},
    CheckInfo{"divisor", E, "a stretch or speed range of length zero that a step divides by"},
    CheckInfo{"brake-steps", E,
              "a stepped brake with fewer than three positions (ブレーキの段数を3段以上に設定"
              "してください; the program ends)"},
    CheckInfo{"brake-order", W,
              "[Brake] stands before [BrakeType]: a stepped brake gets 3 positions"},
    // Text files.
    CheckInfo{"value-lines", W,
              "a key's value lines are missing: the file ends, or a key line stands in their "
              "place"},
    CheckInfo{"mascon-lines", W, "mascon.txt has fewer rows than the controller's 22 codes"},
    CheckInfo{"mascon-code", W,
              "a controller code that can never match: longer than five characters, or the "
              "same as an earlier row"},
};

} // namespace

// The span points at the constant table itself, which lives as long as the program, so a caller
// may keep it without copying.
std::span<const CheckInfo> checkTable() {
    return Table;
}

const CheckInfo* findCheck(std::string_view id) {
    // The loop variable has to be a reference: the address returned below is that of the row in
    // the table, while a copy would be gone after the return.
    for (const CheckInfo& c : Table) {
        // Compares the text, not the pointers, and the whole of it: "picture" does not match the
        // row "picture-size".
        if (id == c.id) {
            return &c;
        }
    }
    // An unknown identifier ends here, and so does an empty one, since no row has it. Callers have
    // to test for null before they use the result.
    return nullptr;
}

} // namespace evo
