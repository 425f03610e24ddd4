#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "record/DriveInput.h"
#include "record/PlayingChannels.h"

namespace evo {

// A drive record: a text file of one record a line.
//   evoruvozu-drive 1        the format and its version (the first line)
//   program TEXT             the program that wrote it
//   started TEXT             when the drive began (UTC, ISO 8601)
//   data PATH                the scenario folder (the rest of the line)
//   drive N TRAIN            a drive of the program run; the earlier drives of the same run come
//                            first, because values left by one drive stay for the next
//   g COUNT TOKENS           COUNT times: TOKENS, then one slow step
//   p TOKENS                 TOKENS without a slow step (before an input or the end)
//   i FAST SLOW INPUT        an input, after FAST fast and SLOW slow steps of this drive
//   e CHANNEL PLAY ANSWERS   play PLAY (from 0) of a channel ended after ANSWERS queries that
//                            found it playing
//   view VIEW ZOOM SHOWN WxH how the driving window showed the drive from then on (no input of
//                            the simulation; its replay opens so): VIEW classic or wide, ZOOM
//                            the classic zoom (1, 1.5, 2, 3 or fit), SHOWN window or full, WxH
//                            the size of the picture under the menu bar
//   end                      the driving window closed
// TOKENS: F a fast step; P the video display presented the newest frame the fast steps
// published, Pk (k 1..9) the k-th distinct one before it; "-" none.
struct RecordItem {
    enum class Kind { Group, Partial, Input };
    Kind kind = Kind::Group;
    int line = 0;
    long long count = 1;
    std::string tokens;
    long long fast = 0;
    long long slow = 0;
    DriveInput input;
};

// How the driving window showed a drive (its last "view" line).
struct RecordedView {
    bool known = false;
    bool wide = false;
    bool fullScreen = false;
    std::string zoom = "1";
    int width = 0;
    int height = 0;
};

// The "view" line's words after "view" (a zoom of no other name is written 1); parsing gives
// false for words that are none.
std::string formatRecordedView(const RecordedView& view);
bool parseRecordedView(std::string_view words, RecordedView& view);

struct RecordedDrive {
    int number = 0;
    int line = 0;
    std::string train;
    std::string started; // when it began (UTC, ISO 8601); known for the record's last drive
    std::vector<RecordItem> items;
    ReplayChannels::Ends ends;
    RecordedView view;
    bool complete = false; // "end" was written
};

struct DriveRecordFile {
    std::string program;
    std::string started;
    std::string dataDir;
    std::vector<RecordedDrive> drives;
};

constexpr const char* DriveRecordMagicText = "evoruvozu-drive 1";
constexpr std::string_view DriveRecordMagic = DriveRecordMagicText;
// Bounds for a record read from outside: its size, a line, the steps of one drive.
constexpr std::size_t MaxDriveRecordBytes = 64u << 20;
constexpr std::size_t MaxDriveRecordLine = 16384;
constexpr long long MaxDriveSlowSteps = 864000; // 24 hours
constexpr long long MaxDriveFastSteps = 4 * MaxDriveSlowSteps;
// Each drive of a record is replayed with a preparation of its own: a record holds at most
// this many (the window program records no more drives of one run).
constexpr int MaxRecordedDrives = 1000;

// Reads a whole record. A last line without its line end (the program stopped while writing
// it) is left out. On a bad line: false and "line N: reason".
bool parseDriveRecord(std::string_view text, DriveRecordFile& out, std::string& error);

} // namespace evo
