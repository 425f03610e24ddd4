// The sound channels: every channel setting inside the 128 channels and on a [DriveSound]
// entry, no two sounds on one channel while both play, and the bank's limits.
#include <string>
#include <utility>

#include "checker/CheckContext.h"
#include "common/ProgramState.h"
#include "platform/SoundChannels.h"

namespace evo {

namespace {

// The limit applies separately to the train's sounds, the route sounds and the voices.
constexpr int WavesPerGroup = 100;
// First channel of the motor sounds, which leaves them channels 100 to 127, 28 in all.
constexpr int MotorBase = 100;
constexpr int RunningBands = 13; // the running sound plays on channels 0 to 12
constexpr int MaxLineSounds = 101;
constexpr int MaxStations = 100;

// The channel settings of the train file, in the order of its table.
std::vector<std::pair<const char*, int>> channelSettings(const TrainFile& t) {
    return {{"[Sound_br1]", t.Sound_br1},
            {"[Sound_br2]", t.Sound_br2},
            {"[Sound_EB]", t.Sound_EB},
            {"[Sound_Ats1]", t.Sound_Ats1},
            {"[Sound_Ats2]", t.Sound_Ats2},
            {"[Sound_Atc]", t.Sound_Atc},
            {"[Sound_Horn]", t.Sound_Horn},
            {"[Sound_Horn2]", t.Sound_Horn2},
            {"[Sound_DoorOpen]", t.Sound_DoorOpen},
            {"[Sound_DoorClose]", t.Sound_DoorClose},
            {"[Sound_EBring]", t.Sound_EBring},
            {"[Sound_squeak]", t.Sound_squeak},
            {"[CP_Start]", t.CP_Start},
            {"[CP_Cnt]", t.CP_Cnt},
            {"[CP_End]", t.CP_End},
            {"[Stop]", t.Stop}};
}

// Where the wave on channel `ch` of the map comes from: the data file and line of its name.
std::pair<const CheckedFile*, int> placeOfChannel(const CheckContext& c, int ch) {
    // The lists lie on the channels one after another: [DriveSound], [AnnounceSound], the six
    // waves of [KankoSound1], then [KankoSound2]. With 20 drive and 30 route sounds, channel 52 is
    // the third line under [KankoSound1] and channel 57 the second entry of [KankoSound2]. The
    // channel has to lie below the sum of the counts, since nothing here checks the upper end.
    const int d = c.ps.trainFile.DriveSounds.count;
    const int a = c.ps.route.AnnounceSounds.count;
    if (ch < d) {
        return {&c.train, entryLine(c.train.log, "[DriveSound]", ch)};
    }
    if (ch < d + a) {
        return {&c.route, entryLine(c.route.log, "[AnnounceSound]", ch - d)};
    }
    const int v = ch - d - a;
    if (v < 6) {
        const int line = keyLine(c.route.log, "[KankoSound1]");
        return {&c.route, line > 0 ? line + 1 + v : 0};
    }
    return {&c.route, entryLine(c.route.log, "[KankoSound2]", v - 6)};
}

// Checks each channel setting the train file gives, then the compressor pair and the length of
// [DriveSound]. Findings on a setting point to the line after its key, where the value stands.
void trainChannels(CheckContext& c) {
    const TrainFile& t = c.ps.trainFile;
    const ReadLog& log = c.train.log;
    const std::string& file = c.train.name;
    const int d = t.DriveSounds.count;
    const bool driveList = keyLine(log, "[DriveSound]") > 0;
    for (auto [key, ch] : channelSettings(t)) {
        const int line = keyLine(log, key);
        if (line == 0) {
            continue; // not given: the train does not use it
        }
        const std::string k = std::string(key) + " " + std::to_string(ch);
        // The first test that matches decides, so a setting gets at most one finding here. With 20
        // [DriveSound] entries, 130 is out of range, 5 belongs to the running sound, 25 names no
        // entry and 15 passes.
        if (ch < 0 || ch >= SoundChannels::ChannelCount) {
            c.add("channel-range", file, line + 1, k + " lies outside the channels 0 to 127");
        } else if (ch < RunningBands) {
            c.add("channel-shared", file, line + 1,
                  k + " is a channel of the running sound (0 to 12), which loops while the "
                      "train runs");
        } else if (driveList && ch >= d) {
            c.add("channel-sound", file, line + 1,
                  k + " names no [DriveSound] entry (the train has " + std::to_string(d) + ")");
        }
    }
    // Both keys must be present, as equal values mean nothing when the file did not give them.
    if (keyLine(log, "[CP_Start]") > 0 && keyLine(log, "[CP_Cnt]") > 0 && t.CP_Start == t.CP_Cnt) {
        c.add("channel-shared", file, keyLine(log, "[CP_Cnt]") + 1,
              "[CP_Cnt] " + std::to_string(t.CP_Cnt) +
                  " is also [CP_Start]: the compressor's start sound and its loop begin together");
    }
    // With 10 entries, for example, channels 10 to 12 fall to the sounds that follow in the
    // channel order.
    if (driveList && d < RunningBands) {
        c.add("channel-shared", file, keyLine(log, "[DriveSound]"),
              "[DriveSound] has " + std::to_string(d) +
                  " entries: the running sound also plays channels " + std::to_string(d) +
                  " to 12, which hold other sounds");
    }
}

// Checks the size of each list by itself, then whether the lists together fit on the channels.
void bankLimits(CheckContext& c) {
    const TrainFile& t = c.ps.trainFile;
    const RouteFile& r = c.ps.route;
    const int d = t.DriveSounds.count;
    const int a = r.AnnounceSounds.count;
    const int k = r.KankoCount();
    const int m = t.MotorSounds.count;
    // `entry` is the zero-based index of the first wave beyond the limit, so that the finding
    // points to that wave's own line.
    auto tooMany = [&](const CheckedFile& f, const char* key, int count, int entry) {
        if (count > WavesPerGroup) {
            c.add("wave-count", f.name, entryLine(f.log, key, entry),
                  std::string(key) + " names " + std::to_string(count) +
                      " waves; the sound bank holds 100 (the preparation stops at the 101st "
                      "with 範囲チェックエラー)");
        }
    };
    tooMany(c.train, "[DriveSound]", d, WavesPerGroup);
    tooMany(c.route, "[AnnounceSound]", a, WavesPerGroup);
    // The voices count the six of [KankoSound1] first, so the 101st voice is entry 94 of
    // [KankoSound2].
    tooMany(c.route, "[KankoSound2]", k, WavesPerGroup - 6);

    // Channels 100 to 127 take 28 motor sounds; index 28 is the 29th entry, the first one outside.
    if (m > SoundChannels::ChannelCount - MotorBase) {
        c.add("channel-range", c.train.name, entryLine(c.train.log, "[MotorSound]", 28),
              "[MotorSound] has " + std::to_string(m) +
                  " entries; from the 29th on they lie beyond channel 127");
    }
    const int voicesEnd = d + a + k; // first channel after the voices
    // A sum of exactly 128 still fits, its last wave being on channel 127. Running past the end is
    // reported in place of the overlap with the motor sounds, so one finding at most comes from
    // this pair.
    if (voicesEnd > SoundChannels::ChannelCount) {
        auto [f, line] = placeOfChannel(c, SoundChannels::ChannelCount);
        c.add("channel-range", f->name, line,
              "this wave would lie on channel 128: the train's [DriveSound] (" + std::to_string(d) +
                  "), the route sounds (" + std::to_string(a) + ") and voices (" +
                  std::to_string(k) + ") take more than the 128 channels");
    } else if (voicesEnd > MotorBase && m > 0) {
        // With 40 drive sounds, 50 route sounds and 15 voices the end is 105, and channel 100
        // holds entry 4 of [KankoSound2], counted from 0.
        auto [f, line] = placeOfChannel(c, MotorBase);
        c.add("channel-shared", f->name, line,
              "this wave lies on channel 100, where the motor sounds replace it: [DriveSound] (" +
                  std::to_string(d) + "), route sounds (" + std::to_string(a) + ") and voices (" +
                  std::to_string(k) + ") take more than channels 0 to 99");
    }
}

// Valid sound numbers run from 0 to one below the [AnnounceSound] count, so with an empty list
// every number tested is reported.
void routeSounds(CheckContext& c) {
    const RouteFile& r = c.ps.route;
    const ReadLog& log = c.route.log;
    const int a = r.AnnounceSounds.count;
    for (int i = 0; i < r.Stations.count; ++i) {
        const StationData& s = r.Stations[i];
        // The last station and passing stations never play their sound.
        if (s.StopType != 1 && i + 1 < r.Stations.count && (s.SoundNo < 0 || s.SoundNo >= a) &&
            entryOk(log, "[Station]", i)) {
            c.add("sound-number", c.route.name, entryLine(log, "[Station]", i, 4),
                  c.shown(s.Name) + ": SoundNo " + std::to_string(s.SoundNo) +
                      " names no [AnnounceSound] entry (the route has " + std::to_string(a) + ")");
        }
    }
    // Entries past the 101st are left out because they never play; the check after the loop
    // reports them with a single finding.
    for (int i = 0; i < r.LineSounds.count && i < MaxLineSounds; ++i) {
        const int no = r.LineSounds[i].SoundNo;
        if ((no < 0 || no >= a) && entryOk(log, "[Sound]", i)) {
            c.add("sound-number", c.route.name, entryLine(log, "[Sound]", i),
                  "SoundNo " + std::to_string(no) +
                      " names no [AnnounceSound] entry (the route has " + std::to_string(a) + ")");
        }
    }
    if (r.LineSounds.count > MaxLineSounds) {
        // The limit doubles as the zero-based index of the first entry beyond it: with 103 entries
        // the finding stands at the 102nd.
        c.add("list-limit", c.route.name, entryLine(log, "[Sound]", MaxLineSounds),
              "only the first 101 [Sound] entries play; this and the ones after it never do");
    }
    if (r.Stations.count > MaxStations) {
        c.add("list-limit", c.route.name, entryLine(log, "[Station]", MaxStations),
              "only the first 100 stations take part in the drive; this and the ones after it "
              "do not");
    }
}

} // namespace

// The bank limits need just one of the two files, since each can exceed a limit alone; the other
// checks read the log of their own file.
void checkChannels(CheckContext& c) {
    if (c.train.found) {
        trainChannels(c);
    }
    if (c.train.found || c.route.found) {
        bankLimits(c);
    }
    if (c.route.found) {
        routeSounds(c);
    }
}

} // namespace evo
