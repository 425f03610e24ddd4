#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "record/DriveInput.h"
#include "record/DriveRecordFile.h"
#include "record/DriveRecorder.h"
#include "record/PlayingChannels.h"

namespace evo {

namespace {

// Every input kind survives its record line unchanged, including bytes a text line cannot
// hold as they are.
TEST(DriveInputTest, EveryKindRoundTripsThroughItsRecordLine) {
    using K = DriveInput::Kind;
    std::vector<DriveInput> inputs;
    auto add = [&](K kind) -> DriveInput& { return inputs.emplace_back(DriveInput{kind}); };
    add(K::Start);
    add(K::Char).key = ' ';
    add(K::Char).key = static_cast<char>(0xff);
    DriveInput& vk = add(K::VKey);
    vk.code = 112;
    vk.shift = ShiftState{true, false, true, true};
    add(K::WheelUp);
    add(K::WheelDown);
    add(K::Serial).text = std::string("\x02#\n\r\0 \x93\xfa", 8);
    add(K::MasconLine).code = 17;
    add(K::SerialLost);
    add(K::PadLost);
    add(K::Menu).text = "Sta12";
    add(K::HideHelp);
    add(K::HideValues);
    add(K::Shown).code = -3;
    add(K::Close);
    add(K::Pause);
    add(K::Resume).code = 12500;
    for (const DriveInput& in : inputs) {
        const std::string line = formatDriveInput(in);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        DriveInput back;
        std::string error;
        ASSERT_TRUE(parseDriveInput(line, back, error)) << line << ": " << error;
        EXPECT_EQ(formatDriveInput(back), line);
        EXPECT_EQ(back.kind, in.kind);
        EXPECT_EQ(back.code, in.code);
        EXPECT_EQ(back.text, in.text);
        EXPECT_EQ(back.key, in.key);
        EXPECT_EQ(back.shift.mouseButton, in.shift.mouseButton);
    }
}

// The steps between inputs are written as groups per slow step, equal groups counted once;
// what is pending is written before the next input and at the end.
TEST(DriveRecorderTest, WritesRunLengthGroupsAndInputsInOrder) {
    std::vector<std::string> lines;
    DriveRecorder rec([&](std::string_view l) { lines.emplace_back(l); });
    ProgramState ps;
    ps.train.TrainPrefix = "701";
    rec.beginDrive(ps, 3);
    auto fast = [&](int frame) {
        ps.train.DisplayFrame.store(frame);
        rec.fastStep(ps);
    };
    for (int g = 0; g < 4; ++g) {
        fast(10 + g);
        rec.present(ps, 10 + g);
        fast(10 + g);
        rec.slowStep();
        rec.view("wide 1 window 1280x720"); // written once, at once, leaving the run whole
    }
    fast(20);
    fast(21);
    rec.present(ps, 20); // one distinct frame behind the newest
    rec.present(ps, 99); // never published: written as an input of its own
    rec.input(DriveInput{DriveInput::Kind::WheelUp});
    rec.soundEnded(5, 2, 7);
    rec.slowStep();
    rec.endDrive();
    const std::vector<std::string> want{"drive 3 701",
                                        "view wide 1 window 1280x720",
                                        "g 4 FPF",
                                        "p FFP1",
                                        "i 10 4 shown 99",
                                        "i 10 4 wheelup",
                                        "e 5 2 7",
                                        "g 1 -",
                                        "end"};
    EXPECT_EQ(lines, want);
}

// A chattering device sends chunks that carry no code: those in a row with no step between
// them are written as the last one, which leaves the same state. Chunks with a code, and chunks
// with a step between them, are all written.
TEST(DriveRecorderTest, SerialChunksWithoutACodeInARowAreWrittenOnce) {
    std::vector<std::string> lines;
    DriveRecorder rec([&](std::string_view l) { lines.emplace_back(l); });
    ProgramState ps;
    ps.mascon.rows[0] = "P1";
    ps.recorder = &rec;
    rec.beginDrive(ps, 1);
    auto serial = [&](const std::string& bytes) {
        DriveInput in{DriveInput::Kind::Serial};
        in.text = bytes;
        recordInput(ps, in);
    };
    for (int i = 0; i < 1000; ++i) {
        serial(std::string(1, static_cast<char>('a' + i % 20)));
    }
    serial("P1");
    serial("P1");
    serial("x");
    serial("y");
    rec.fastStep(ps);
    serial("z");
    serial(""); // ignored, and no line could hold it
    rec.endDrive();
    const std::vector<std::string> want{"drive 1 ",          "i 0 0 serial 74",
                                        "i 0 0 serial 5031", "i 0 0 serial 5031",
                                        "i 0 0 serial 79",   "p F",
                                        "i 1 0 serial 7a",   "end"};
    EXPECT_EQ(lines, want);
}

// A record from outside is read within bounds; each bad line is named.
TEST(DriveRecordFileTest, ReadsRecordsAndNamesTheBadLine) {
    const std::string head = "evoruvozu-drive 1\ndata /some folder/x\ndrive 1 789\n";
    DriveRecordFile rec;
    std::string error;
    ASSERT_TRUE(parseDriveRecord(head + "i 0 0 start\ng 3 FPF\np F\ne 4 0 9\nend\n", rec, error))
        << error;
    ASSERT_EQ(rec.drives.size(), 1u);
    EXPECT_EQ(rec.dataDir, "/some folder/x");
    EXPECT_EQ(rec.drives[0].items.size(), 3u);
    EXPECT_TRUE(rec.drives[0].complete);
    EXPECT_EQ(rec.drives[0].ends[4].at(0), 9);
    EXPECT_FALSE(rec.drives[0].view.known);

    // The last view line holds; it is no item.
    ASSERT_TRUE(parseDriveRecord(
        head + "view classic 2 window 1280x880\ng 1 F\nview wide fit full 1920x1080\nend\n", rec,
        error))
        << error;
    const RecordedView& view = rec.drives[0].view;
    EXPECT_EQ(rec.drives[0].items.size(), 1u);
    EXPECT_TRUE(view.known && view.wide && view.fullScreen);
    EXPECT_EQ(view.zoom, "fit");
    EXPECT_EQ(formatRecordedView(view), "wide fit full 1920x1080");

    // Cut off while being written: the partial last line is left out.
    ASSERT_TRUE(parseDriveRecord(head + "g 2 FF\ng 1", rec, error)) << error;
    EXPECT_EQ(rec.drives[0].items.size(), 1u);
    EXPECT_FALSE(rec.drives[0].complete);

    const struct {
        std::string text;
        std::string error;
    } bad[] = {
        {"", "line 1: not a drive record (it is empty)"},
        {"hello\n", "line 1: not a drive record (it must begin with \"evoruvozu-drive 1\")"},
        {"evoruvozu-drive 1\ng 1 F\n", "line 2: 'g' before the first drive"},
        {head + "g 0 F\n", "line 4: g takes a count of at least 1 and its tokens"},
        {head + "g 1 FX\n", "line 4: the steps are not tokens F, P or P1..P9 (or '-')"},
        {head + "g 500000 F\ng 500000 F\n", "line 5: the drive is longer than 24 hours"},
        {head + "g 99999999999999999999 F\n",
         "line 4: g takes a count of at least 1 and its tokens"},
        {head + "i 1 x char 3\n", "line 4: i takes the fast and slow step counts and an input"},
        {head + "i 0 0 char 300\n", "line 4: char takes a byte value 0..255"},
        {head + "i 0 0 serial 0g\n", "line 4: serial takes pairs of lower-case hex digits"},
        {head + "i 0 0 jump\n", "line 4: unknown input 'jump'"},
        {head + "e 128 0 1\n", "line 4: e takes a channel 0..127, a play number and a count"},
        {head + "end\ng 1 F\n", "line 5: 'g' after the drive's end"},
        {head + "view wide 4 window 1x1\n",
         "line 4: view takes classic or wide, a zoom (1, 1.5, 2, 3 or fit), window or full and "
         "a size WxH"},
        {head + "view classic 1 window 99999x1\n",
         "line 4: view takes classic or wide, a zoom (1, 1.5, 2, 3 or fit), window or full and "
         "a size WxH"},
        {head + std::string(20000, 'g') + "\n", "line 4: the line is longer than 16384 characters"},
        {"evoruvozu-drive 1\n", "the record holds no drive"},
        {[] {
             std::string many = "evoruvozu-drive 1\n";
             for (int i = 0; i <= MaxRecordedDrives; ++i) {
                 many += "drive " + std::to_string(i + 1) + " 789\n";
             }
             return many;
         }(),
         "line 1002: the record holds more than 1000 drives"},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(parseDriveRecord(c.text, rec, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

// What the recording channels report, the replay channels answer: the same query finds the
// sound ended, whatever the real channels did in between; plays that were stopped or never
// ended play until stopped.
TEST(PlayingChannelsTest, ReplayAnswersTheRecordedQueries) {
    SimulatedChannels inner;
    ReplayChannels::Ends ends;
    RecordingChannels recording(inner, [&](int ch, long long play, long long answers) {
        ends[static_cast<std::size_t>(ch)][play] = answers;
    });
    // No wave on the channel: the real channels never play it, so each play ends at once.
    std::vector<bool> live;
    for (int play = 0; play < 2; ++play) {
        recording.play(3, false);
        live.push_back(recording.isPlaying(3));
    }
    recording.play(4, true);
    recording.stop(4);
    ASSERT_EQ(ends[3].size(), 2u);
    EXPECT_EQ(ends[3].at(1), 0);

    SimulatedChannels inner2;
    ends[7][1] = 2; // the second play of channel 7 ended after two playing answers
    ReplayChannels replay(inner2, ends);
    std::vector<bool> answers;
    for (int play = 0; play < 2; ++play) {
        replay.play(3, false);
        answers.push_back(replay.isPlaying(3));
    }
    EXPECT_EQ(answers, live);
    replay.play(7, false);
    EXPECT_TRUE(replay.isPlaying(7)); // play 0 has no end: it plays until stopped
    replay.stop(7);
    EXPECT_FALSE(replay.isPlaying(7));
    replay.play(7, false);
    EXPECT_TRUE(replay.isPlaying(7));
    // A reader that only shows the state (the state line, the remote cab) sees the answer
    // without using one up.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(replay.peekPlaying(7));
    }
    EXPECT_TRUE(replay.isPlaying(7));
    EXPECT_FALSE(replay.peekPlaying(7));
    EXPECT_FALSE(replay.isPlaying(7));
    EXPECT_FALSE(replay.isPlaying(7));
}

// Showing the state while a sound plays does not count as the simulation's query: the record
// holds only the answers the steps got.
TEST(PlayingChannelsTest, ReadersOfTheStateDoNotCountAsQueries) {
    const std::filesystem::path wave =
        std::filesystem::temp_directory_path() / ("evo-peek-" + std::to_string(getpid()) + ".wav");
    {
        // 0.1 s of silence, 8 kHz, 8 bit, mono.
        std::ofstream out(wave, std::ios::binary);
        const std::uint32_t samples = 800;
        auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out << "RIFF";
        u32(36 + samples);
        out << "WAVEfmt ";
        u32(16);
        u16(1);
        u16(1);
        u32(8000);
        u32(8000);
        u16(1);
        u16(8);
        out << "data";
        u32(samples);
        out << std::string(samples, static_cast<char>(128));
    }
    SimulatedChannels inner;
    ASSERT_TRUE(inner.load(5, wave.string()));
    long long recorded = -1;
    RecordingChannels recording(inner,
                                [&](int, long long, long long answers) { recorded = answers; });
    recording.play(5, false);
    for (int step = 0; step < 3; ++step) {
        EXPECT_TRUE(recording.isPlaying(5));
        for (int poll = 0; poll < 10; ++poll) {
            EXPECT_TRUE(recording.peekPlaying(5));
        }
        recording.advance(0.02);
    }
    recording.advance(0.1);
    EXPECT_FALSE(recording.peekPlaying(5));
    EXPECT_EQ(recorded, -1) << "a reader's query ended the play in the record";
    EXPECT_FALSE(recording.isPlaying(5));
    EXPECT_EQ(recorded, 3);
    std::filesystem::remove(wave);
}

} // namespace

} // namespace evo
