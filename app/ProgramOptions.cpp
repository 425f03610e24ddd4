/*
 * Keeps the description of the command line as constant tables and hands it out as the option
 * list, the usage text and the version line. The help texts stay English here and are only marked
 * for translation; usageText receives them together with `shown`, which supplies the user's
 * language. Synopsis, Description and Options are separate, so nothing here keeps them in step: an
 * option that is added, renamed or dropped has to be followed through all three by hand.
 */
#include "ProgramOptions.h"

#include <array>

#include "EvoVersion.h"
#include "common/Texts.h"

namespace evo {

namespace {

// An entry gives the long name, the short one, the name of the value and the help text; nullptr
// stands for no short name or no value, and brackets as in "[PORT]" mark a value that may be left
// out. Entry points look options up by the long name as a string, as runImportTrack does with
// "--gtfs", so a renamed option still compiles and must be changed there too. Rules between
// options are not in the table: that --trip needs --gtfs is checked by runImportTrack. The English
// help is also the key for its translation, so rewording it calls for the translations to follow.
constexpr std::array Options{
    OptionSpec{"--help", "-h", nullptr, EVO_TRANSLATE_NOOP("Core", "print this help and exit")},
    OptionSpec{"--version", nullptr, nullptr,
               EVO_TRANSLATE_NOOP("Core", "print the version and exit")},
    OptionSpec{"--verbose", "-v", nullptr,
               EVO_TRANSLATE_NOOP(
                   "Core", "also show the messages of the sound, video and window libraries")},
    OptionSpec{"--data", nullptr, "DIR",
               EVO_TRANSLATE_NOOP("Core", "the scenario folder (the same as SCENARIO_DIR)")},
    OptionSpec{"--headless", nullptr, nullptr,
               EVO_TRANSLATE_NOOP("Core",
                                  "run the headless runner: no window, simulated clock and sound")},
    OptionSpec{
        "--check", nullptr, "DIR",
        EVO_TRANSLATE_NOOP(
            "Core", "check the scenario folder DIR: list every problem of its files, then exit")},
    OptionSpec{"--studio", nullptr, nullptr,
               EVO_TRANSLATE_NOOP(
                   "Core",
                   "open the route studio on SCENARIO_DIR or a video instead of the title window")},
    OptionSpec{"--import-track", nullptr, "TRACK",
               EVO_TRANSLATE_NOOP(
                   "Core",
                   "fit a GPS track (GPX or NMEA) to the route video: replace the [SpeedUnit] and "
                   "[Slope] lists and the NextStopDistance of the route file")},
    OptionSpec{"--sync", nullptr, "FRAME=TIME",
               EVO_TRANSLATE_NOOP(
                   "Core",
                   "import-track: video frame FRAME shows the track at TIME (ISO 8601, UTC or with "
                   "an offset; a time of day alone falls on the track's day)")},
    OptionSpec{"--route", nullptr, "FILE",
               EVO_TRANSLATE_NOOP("Core", "import-track: the route file to read")},
    OptionSpec{
        "--out", nullptr, "FILE",
        EVO_TRANSLATE_NOOP(
            "Core",
            "import-track: where to write the route (default: the route file, keeping .bak)")},
    OptionSpec{
        "--dem", nullptr, "RASTER",
        EVO_TRANSLATE_NOOP(
            "Core",
            "import-track: gradients from an elevation raster (GeoTIFF, SRTM .hgt) along the "
            "track instead of its own heights")},
    OptionSpec{
        "--gtfs", nullptr, "FEED",
        EVO_TRANSLATE_NOOP(
            "Core", "import-track: stations and their times from a GTFS feed (.zip or folder)")},
    OptionSpec{
        "--trip", nullptr, "ID",
        EVO_TRANSLATE_NOOP(
            "Core",
            "import-track: the GTFS trip to take (default: the one that fits the track best)")},
    OptionSpec{"--osm", nullptr, "EXTRACT",
               EVO_TRANSLATE_NOOP(
                   "Core",
                   "import-track: speed limits, tunnels and station names from an OpenStreetMap "
                   "extract (.osm or .osm.pbf); level crossings and signals listed")},
    OptionSpec{"--train", nullptr, "PREFIX",
               EVO_TRANSLATE_NOOP(
                   "Core",
                   "headless, check and studio: the train, 789, 701 or the prefix of another "
                   "PREFIX_train.txt")},
    OptionSpec{"--json", nullptr, nullptr,
               EVO_TRANSLATE_NOOP("Core", "check: write the findings as a JSON array")},
    OptionSpec{"--script", nullptr, "FILE",
               EVO_TRANSLATE_NOOP("Core", "headless: the script to run (default: standard input)")},
    OptionSpec{"--trace", nullptr, "FILE",
               EVO_TRANSLATE_NOOP("Core", "headless: a CSV row of the main values per slow step")},
    OptionSpec{"--state", nullptr, "FILE",
               EVO_TRANSLATE_NOOP("Core",
                                  "headless: where the state lines go (default: standard output)")},
    OptionSpec{"--replay", nullptr, "FILE",
               EVO_TRANSLATE_NOOP(
                   "Core", "headless: run a recorded drive again and write its final state line")},
    OptionSpec{"--convert-video", nullptr, "IN",
               EVO_TRANSLATE_NOOP(
                   "Core",
                   "write the 480 x 240 route video OUT of the video IN (every frame, the same "
                   "rate), then exit")},
    OptionSpec{"--crop", nullptr, "X,Y,W,H",
               EVO_TRANSLATE_NOOP(
                   "Core",
                   "convert-video: the part of IN's picture to keep (default: the largest 2:1 "
                   "rectangle in its middle, or of the --size's aspect)")},
    OptionSpec{
        "--size", nullptr, "SIZE",
        EVO_TRANSLATE_NOOP(
            "Core",
            "convert-video: 1280x720, 1920x1080 or source (the picture's own size, up to "
            "3840x2160) for an HD route video in H.264 for the wide view (default: 480 x 240 "
            "for the classic cab)")},
    OptionSpec{"--quality", nullptr, "CRF",
               EVO_TRANSLATE_NOOP(
                   "Core",
                   "convert-video: an HD route video's H.264 quality, 0 to 51, lower is better and "
                   "larger (default 20)")},
    OptionSpec{"--view", nullptr, "VIEW",
               EVO_TRANSLATE_NOOP(
                   "Core",
                   "headless: screenshots of the classic cab (classic, the default) or of the wide "
                   "view full screen at 1920 x 1080 (wide)")},
    OptionSpec{"--remote", nullptr, "[PORT]",
               EVO_TRANSLATE_NOOP(
                   "Core",
                   "start the remote cab interface on 127.0.0.1 (default port 8765); headless: "
                   "the drive runs at real time")},
    OptionSpec{"--report", nullptr, "FILE",
               EVO_TRANSLATE_NOOP(
                   "Core",
                   "headless: write the drive report: the chart to FILE (a name ending in .png), "
                   "the figures beside it in the same name ending in .csv; both are replaced")},
};

// One entry for each way to start the program, in English only, since option names and
// placeholders stay the same in every language. Neighbouring literals without a comma between them
// form one entry, so the long forms run over two source lines; a comma lost between entries would
// silently merge two forms, and the space that ends a broken line keeps its words apart. OUT of
// --convert-video appears here but not in its option entry, which names only IN as the value: OUT
// is an operand.
constexpr std::array Synopsis{
    "evoruvozu [--verbose] [--remote [PORT]] [SCENARIO_DIR]",
    "evoruvozu --headless --data DIR --train PREFIX [--script FILE] [--trace FILE] "
    "[--state FILE] [--report FILE] [--view wide|classic] [--remote [PORT]]",
    "evoruvozu --headless --replay FILE [--data DIR] [--state FILE] [--trace FILE] "
    "[--report FILE]",
    "evoruvozu --check DIR [--train PREFIX] [--json]",
    "evoruvozu --studio [--train PREFIX] [SCENARIO_DIR|VIDEO]",
    "evoruvozu --convert-video IN OUT [--crop X,Y,W,H] [--size SIZE [--quality CRF]]",
    "evoruvozu --import-track TRACK --sync FRAME=TIME --route FILE [--dem RASTER] "
    "[--gtfs FEED [--trip ID]] [--osm EXTRACT] [--out FILE]",
    "evoruvozu --help | --version",
};

// A single text for the translator, with its line breaks inside, so a reworded sentence must be
// wrapped again by hand. "Listed below" counts on the script commands being printed after this
// usage text, which is what keysAndCommandsText is for.
constexpr const char* Description = EVO_TRANSLATE_NOOP(
    "Core",
    "Viziz Evoruvozu, a train driving simulator. The window program starts on SCENARIO_DIR,\n"
    "the folder that holds the *_line.txt, *_train.txt, mascon.txt and media files; without\n"
    "one it uses the last folder used, then the installed demo, then the working folder.\n"
    "The headless runner runs a script of commands over a scenario without a window; the\n"
    "commands are listed below, its state lines in README.md, installed in\n"
    "share/doc/evoruvozu beside the program's bin/ (/usr/share/doc/evoruvozu/README.md from\n"
    "the package). --check reads every file of a scenario as a\n"
    "drive would and lists each problem as file:line: error|warning [id]: text.");

} // namespace

// The span refers to a table that lasts as long as the program, so a caller may keep it without
// copying.
std::span<const OptionSpec> programOptions() {
    return Options;
}

// The text is put together afresh on each call, so it follows whatever language the given `shown`
// speaks at that moment.
std::string programUsage(const ShownText& shown) {
    return usageText(Synopsis, Description, Options, shown);
}

std::string programVersion() {
    // EVO_VERSION has to be a string literal, because it is joined to the program's name at
    // compile time, without an operator.
    std::string text = "evoruvozu " EVO_VERSION;
    // EVO_GIT_COMMIT must be defined as a literal in every build, even one without a commit, where
    // its first character is the terminator and the bracket is left out. With version 1.0.0 and
    // commit abc1234 the result is "evoruvozu 1.0.0 (git abc1234)".
    if (EVO_GIT_COMMIT[0] != '\0') {
        text += " (git " EVO_GIT_COMMIT ")";
    }
    return text;
}

} // namespace evo
