/*
 * Reads a whole drive record in one pass and converts the words of a view line in both directions.
 * The first word of a line decides how the rest is read: steps go through checkTokens, inputs
 * through parseDriveInput. A "drive" line opens a drive that takes the lines after it until its
 * "end", while two running totals bound its length. The first bad line stops the reading, and the
 * output then holds what was read before it.
 */
#include "record/DriveRecordFile.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "common/Quoted.h"

namespace evo {

namespace {

// An empty word fails as well, so a missing value on a line is caught as a bad number. Signs and
// ranges are left to the callers.
bool toNumber(std::string_view s, long long& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Splits off the first word; the rest keeps its inner spaces.
std::string_view firstWord(std::string_view& rest) {
    // Without a space, substr(0, npos) takes the whole text and the rest becomes empty, so further
    // calls return empty words. "g 3 FF" returns "g" and leaves "3 FF".
    const std::size_t space = rest.find(' ');
    std::string_view word = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    return word;
}

// Checks the tokens of a group and counts its fast steps.
bool checkTokens(std::string_view tokens, long long& fast) {
    fast = 0;
    if (tokens == "-") {
        return true;
    }
    // The bound also keeps the fast step count of a group at 4096 or less, which the length check
    // in parseDriveRecord relies on.
    if (tokens.empty() || tokens.size() > 4096) {
        return false;
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const char c = tokens[i];
        if (c == 'F') {
            ++fast;
        } else if (c == 'P') {
            // The digit is consumed together with its P. "FP2F" counts two fast steps, while "P0"
            // and "P12" fail because the loose digit is met as a token of its own.
            if (i + 1 < tokens.size() && tokens[i + 1] >= '1' && tokens[i + 1] <= '9') {
                ++i;
            }
        } else {
            return false;
        }
    }
    return true;
}

constexpr std::string_view Zooms[] = {"1", "1.5", "2", "3", "fit"};
// The largest width or height that is accepted, 32768.
constexpr int MaxViewSide = 1 << 15;

} // namespace

std::string formatRecordedView(const RecordedView& view) {
    // An unknown zoom would make parseRecordedView refuse the whole line, so it is replaced before
    // writing. A result looks like "classic 1.5 window 1280x720".
    const bool known = std::find(std::begin(Zooms), std::end(Zooms), view.zoom) != std::end(Zooms);
    return std::string(view.wide ? "wide " : "classic ") + (known ? view.zoom : "1") +
           (view.fullScreen ? " full " : " window ") + std::to_string(view.width) + "x" +
           std::to_string(view.height);
}

bool parseRecordedView(std::string_view words, RecordedView& view) {
    // Filled apart and copied only at the end, so words that fail leave the caller's view as it
    // was.
    RecordedView read;
    // The order of these three calls matters: each shortens the text, and what remains after them
    // is the size.
    const std::string_view kind = firstWord(words);
    const std::string_view zoom = firstWord(words);
    const std::string_view shown = firstWord(words);
    const std::size_t x = words.find('x');
    long long w = 0;
    long long h = 0;
    // The test for a missing 'x' has to come before the two numbers, because x + 1 would wrap
    // round to 0 for npos.
    if ((kind != "classic" && kind != "wide") ||
        std::find(std::begin(Zooms), std::end(Zooms), zoom) == std::end(Zooms) ||
        (shown != "window" && shown != "full") || x == std::string_view::npos ||
        !toNumber(words.substr(0, x), w) || !toNumber(words.substr(x + 1), h) || w < 0 || h < 0 ||
        w > MaxViewSide || h > MaxViewSide) {
        return false;
    }
    read.known = true;
    read.wide = kind == "wide";
    read.zoom = std::string(zoom);
    read.fullScreen = shown == "full";
    read.width = static_cast<int>(w);
    read.height = static_cast<int>(h);
    view = read;
    return true;
}

bool parseDriveRecord(std::string_view text, DriveRecordFile& out, std::string& error) {
    out = DriveRecordFile();
    if (text.size() > MaxDriveRecordBytes) {
        error = "the record is larger than 64 MiB";
        return false;
    }
    int number = 0;
    // Points into out.drives, whose elements may move when it grows; it is therefore set again
    // after every emplace_back.
    RecordedDrive* drive = nullptr;
    long long fast = 0;
    long long slow = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            break; // cut off while being written
        }
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        // Accepts records whose lines end in CR LF.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (line.size() > MaxDriveRecordLine) {
            return fail("the line is longer than 16384 characters");
        }
        if (number == 1) {
            if (line != DriveRecordMagic) {
                return fail("not a drive record (it must begin with \"evoruvozu-drive 1\")");
            }
            continue;
        }
        if (line.empty()) {
            continue;
        }
        std::string_view rest = line;
        const std::string_view word = firstWord(rest);
        // These lines are accepted anywhere after the first line, even outside a drive, and a
        // later one replaces an earlier one. The text keeps its inner spaces.
        if (word == "program" || word == "started" || word == "data") {
            std::string& target = word == "program"   ? out.program
                                  : word == "started" ? out.started
                                                      : out.dataDir;
            target = std::string(rest);
            continue;
        }
        if (word == "drive") {
            long long n = 0;
            const std::string_view num = firstWord(rest);
            // The train must be a single word, so a further space in the rest is an error.
            if (!toNumber(num, n) || rest.empty() || rest.find(' ') != std::string_view::npos) {
                return fail("drive takes a number and a train");
            }
            if (out.drives.size() >= static_cast<std::size_t>(MaxRecordedDrives)) {
                return fail("the record holds more than " + std::to_string(MaxRecordedDrives) +
                            " drives");
            }
            out.drives.emplace_back();
            drive = &out.drives.back();
            // Large numbers are held to 1073741824, which fits an int.
            drive->number = static_cast<int>(std::min<long long>(n, 1 << 30));
            drive->line = number;
            drive->train = std::string(rest);
            // The length limits apply to one drive, so the totals start again here.
            fast = 0;
            slow = 0;
            continue;
        }
        if (!drive) {
            return fail(inQuotes(word) + " before the first drive");
        }
        if (drive->complete) {
            return fail(inQuotes(word) + " after the drive's end");
        }
        RecordItem item;
        item.line = number;
        if (word == "g" || word == "p") {
            item.kind = word == "g" ? RecordItem::Kind::Group : RecordItem::Kind::Partial;
            if (word == "g") {
                const std::string_view count = firstWord(rest);
                if (!toNumber(count, item.count) || item.count < 1) {
                    return fail("g takes a count of at least 1 and its tokens");
                }
            }
            long long groupFast = 0;
            if (!checkTokens(rest, groupFast)) {
                return fail("the steps are not tokens F, P or P1..P9 (or '-')");
            }
            item.tokens = rest == "-" ? std::string() : std::string(rest);
            // A partial group has no slow step. Its count stays 1, so the product below still adds
            // its fast steps once.
            const long long slowSteps = word == "g" ? item.count : 0;
            // The count is tested alone first: with at most 864000 groups of at most 4096 fast
            // steps, neither the sums nor the product can overflow. "g 3 FFFF" adds 3 slow and 12
            // fast steps.
            if (item.count > MaxDriveSlowSteps || slow + slowSteps > MaxDriveSlowSteps ||
                groupFast > MaxDriveFastSteps ||
                fast + groupFast * item.count > MaxDriveFastSteps) {
                return fail("the drive is longer than 24 hours");
            }
            slow += slowSteps;
            fast += groupFast * item.count;
        } else if (word == "i") {
            item.kind = RecordItem::Kind::Input;
            // The operands of || run from left to right, so the fast count is taken off before the
            // slow one and the input's words remain.
            if (!toNumber(firstWord(rest), item.fast) || !toNumber(firstWord(rest), item.slow)) {
                return fail("i takes the fast and slow step counts and an input");
            }
            std::string why;
            if (!parseDriveInput(rest, item.input, why)) {
                return fail(why);
            }
        } else if (word == "e") {
            long long channel = 0;
            long long play = 0;
            long long answers = 0;
            // The last value is read from all that remains, so extra words after it fail.
            if (!toNumber(firstWord(rest), channel) || !toNumber(firstWord(rest), play) ||
                !toNumber(rest, answers) || channel < 0 || channel >= SoundChannels::ChannelCount ||
                play < 0 || answers < 0) {
                return fail("e takes a channel 0..127, a play number and a count");
            }
            // Kept by channel and play instead of as an item, so its place among the steps is not
            // recorded; a repeated line replaces the count.
            drive->ends[static_cast<std::size_t>(channel)][play] = answers;
            continue;
        } else if (word == "view") {
            if (!parseRecordedView(rest, drive->view)) {
                return fail("view takes classic or wide, a zoom (1, 1.5, 2, 3 or fit), window or "
                            "full and a size WxH");
            }
            continue;
        } else if (word == "end") {
            // From here only a new "drive" line can follow with drive data. A drive without this
            // line is still accepted and stays incomplete.
            drive->complete = true;
            continue;
        } else {
            return fail("unknown record '" + std::string(word) + "'");
        }
        // Groups, partial groups and inputs arrive here and keep the order of the file.
        drive->items.push_back(std::move(item));
    }
    // Also reached when the text is one unfinished line, since a line is counted only once its end
    // is found.
    if (number == 0) {
        error = "line 1: not a drive record (it is empty)";
        return false;
    }
    if (out.drives.empty()) {
        error = "the record holds no drive";
        return false;
    }
    // The file is begun with its own drive, the last one: "started" is when that one began.
    out.drives.back().started = out.started;
    return true;
}

} // namespace evo
