#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/Checks.h"
#include "data/ReadLog.h"
#include "data/TextFile.h"
#include "platform/FileProbe.h"

namespace evo {

// km/h: no train runs faster (film speeds and limits beyond it are a track's glitch).
constexpr int MaxTrainSpeed = 400;
// Per mille: no railway that runs on its wheels' grip climbs or falls more steeply (the
// steepest such lines reach 80; main lines stay under 40). A gradient beyond it is an elevation
// model's valley or hill taken for the line.
constexpr int MaxRailwayGradient = 80;

struct ProgramState;
class Host;
class VideoReader;

// The media readers the checks go through: the same ones the program reads its files with.
struct CheckMedia {
    Host* host = nullptr;       // pictures, and Shift-JIS texts shown in the findings
    FileProbe* probe = nullptr; // waves and the JPEG title picture
    // A new reader for each video (the route videos and the opening movie), so that nothing
    // of one file is mistaken for the next.
    std::function<std::unique_ptr<VideoReader>()> newVideo;
};

// What was learnt of each media file, so that a file named twice is read once.
struct ProbeCache {
    struct Picture {
        bool read = false;
        int width = 0;
        int height = 0;
    };
    struct Video {
        bool opened = false;
        bool decodes = false;
        int frames = 0;
        double rate = 0;
        int width = 0; // the stored frame
        int height = 0;
        int keyGap = 0;      // the longest distance between key frames, in frames (0: not known)
        std::string problem; // why it does not open, when the reader says more
    };
    struct Wave {
        bool opened = false;
        WaveFormat format;
    };
    std::map<std::string, Picture> pictures;
    std::map<std::string, Video> videos;
    std::map<std::string, Wave> waves;
};

// One data file as read in collect mode: its name, what the reader logged, and its lines.
struct CheckedFile {
    std::string name;
    bool found = false;
    int endedAt = 0; // the line where an error ended the reading (0: read to its end)
    ReadLog log;
    // The file from its first line, for the checks that look at its lines again: its bytes are
    // held once (a string for each line would cost many times a file of short lines).
    std::optional<TextReader> text;
};

// The check of one train: the program state its files were read into, the logs of the reads,
// and where the findings go.
struct CheckContext {
    std::string dataDir;
    ProgramState& ps;
    const CheckMedia& media;
    ProbeCache& cache;
    std::vector<Finding>& findings;

    CheckedFile mascon, route, strings, train;
    int videoFrames = -1; // frames of the route video; -1 when it could not be read

    // Adds a finding of check `id` (its severity from the checks table).
    void add(const char* id, const std::string& file, int line, std::string text);
    // Shift-JIS bytes of a data file as UTF-8.
    std::string shown(std::string_view sjis) const;
};

// Line of a key's last occurrence in a log, or 0 when the file does not give it.
int keyLine(const ReadLog& log, std::string_view key);
// The entries of a key's last occurrence (empty when none).
const std::vector<ReadLog::Entry>& entriesOf(const ReadLog& log, std::string_view key);
// Line of entry i of a list key plus `offset` lines, or 0 when unknown.
int entryLine(const ReadLog& log, std::string_view key, int i, int offset = 0);
// True when entry i of a list key was read without an error.
bool entryOk(const ReadLog& log, std::string_view key, int i);

// The checks, each over one concern; run in this order after the files are read.
void checkReadErrors(CheckContext& c);
void checkFiles(CheckContext& c);
void checkFrames(CheckContext& c);
void checkTimes(CheckContext& c);
void checkChannels(CheckContext& c);
void checkSettings(CheckContext& c);
void checkTextFiles(CheckContext& c);

} // namespace evo
