#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/DataError.h"
#include "studio/RouteDocument.h"

namespace evo {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Route files as the tests write them, and the shapes a hand-written file takes.
const std::vector<std::pair<std::string, std::string>> InlineFiles = {
    {"fixture scenario", "[LineName]\r\nFixture Line\r\n[StartPos]\r\n100\r\n[FrameRate]\r\n30\r\n"
                         "[StartTime]\r\n972000\r\n[Pre_Time]\r\n10\r\n"
                         "[AnnounceSound]\r\nsound\\ann0.wav\r\n#\r\n"
                         "[Station]\r\n"
                         "Alpha\r\n0\r\n90\r\n110\r\n0\r\n0\r\n0\r\n0\r\n"
                         "Beta\r\n0\r\n900\r\n920\r\n0\r\n0\r\n0\r\n0\r\n"
                         "Gamma\r\n0\r\n1900\r\n1920\r\n0\r\n0\r\n0\r\n0\r\n#\r\n"},
    {"line feeds, comments and unknown keys",
     "; made by hand\n[LineName]\nHand\n\n# a comment line\n[Colour]\nblue\n"
     "[Tunnel]\n10\n20\n#end of tunnels\n\n"},
    {"bare carriage returns, no last line end", "[StartPos]\r5\r[Slope]\r12.50\r100\r200\r#"},
    {"Ctrl-Z and what follows", "[StartPos]\r\n7\r\n\x1A garbage \r\n[StartPos]\r\n9\r\n"},
    {"a key twice", "[StartPos]\r\n1\r\n[StartPos]\r\n2\r\n[Sign]\r\n0\r\n1\r\n2\r\n#\r\n"},
    {"an open list at the end",
     "[SignImageList]\r\nimage\\sign.bmp\r\n#\r\n[Tunnel]\r\n1\r\n2\r\n"},
    {"Shift-JIS names and spaces",
     "[Station]\r\n\x93\x8c\x8b\x9e\r\n 0\r\n+90\r\n110\r\n0\r\n0\r\n0\r\n0\r\n#\r\n"},
    {"empty file", ""},
};

TEST(RouteRoundTrip, InlineFilesSaveByteForByte) {
    for (const auto& [name, bytes] : InlineFiles) {
        SCOPED_TRACE(name);
        RouteDocument doc = RouteDocument::fromBytes(bytes, "x_line.txt");
        EXPECT_EQ(doc.toBytes(), bytes);
    }
}

bool isDemo(const fs::path& file) {
    return file.parent_path().filename() == "demo";
}

// The fuzzers' route corpus (hand-written seeds with names, and the inputs found from them)
// and the demo's route files.
std::vector<fs::path> shippedRouteFiles() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(EVO_SOURCE_DIR) / "fuzz/corpus/route")) {
        files.push_back(e.path());
    }
    fs::path demo = fs::path(EVO_BINARY_DIR) / "demo";
    if (fs::is_directory(demo)) {
        for (const auto& e : fs::directory_iterator(demo)) {
            if (e.path().filename().string().ends_with("_line.txt")) {
                files.push_back(e.path());
            }
        }
    }
    return files;
}

// Each file either reads and saves byte for byte, or is refused with the line the program
// would name; the seeds and the demo must read.
TEST(RouteRoundTrip, ShippedFilesSaveByteForByte) {
    int demoFiles = 0;
    int read = 0;
    for (const fs::path& file : shippedRouteFiles()) {
        SCOPED_TRACE(file.string());
        std::string bytes = readBytes(file);
        const bool mustRead = isDemo(file) || file.extension() == ".txt";
        try {
            RouteDocument doc = RouteDocument::load(file);
            EXPECT_EQ(doc.toBytes(), bytes);
            ++read;
        } catch (const DataError& e) {
            EXPECT_FALSE(mustRead) << e.report();
            EXPECT_EQ(e.file(), file.string());
            EXPECT_GT(e.line(), 0);
        }
        demoFiles += isDemo(file) ? 1 : 0;
    }
    // The demo is built with the program; without it this test would prove little. Sanitizer
    // builds generate none: there the seeds alone are read.
#ifndef EVO_NO_DEMO
    EXPECT_GE(demoFiles, 2);
#endif
    EXPECT_GT(read, 10);
}

// A route file larger than any data file is refused by its name before it is read whole (the
// file here is sparse: its size costs no disk).
TEST(RouteRoundTrip, AHugeRouteFileIsRefusedByItsName) {
    const fs::path file =
        fs::temp_directory_path() / ("evo_huge_line_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(file, std::ios::binary) << "[LineName]\r\nHuge\r\n";
    fs::resize_file(file, (1ull << 30) + 1);
    try {
        (void)RouteDocument::load(file);
        ADD_FAILURE() << "a 1 GiB route file was loaded";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), file.string());
        EXPECT_NE(e.text().find("larger than 64 MiB"), std::string::npos) << e.text();
    }
    fs::remove(file);
}

TEST(RouteRoundTrip, DemoListsReadAsTheProgramReadsThem) {
#ifdef EVO_NO_DEMO
    GTEST_SKIP() << "sanitizer builds generate no demo";
#endif
    fs::path file = fs::path(EVO_BINARY_DIR) / "demo" / "789_line.txt";
    ASSERT_TRUE(fs::exists(file));
    RouteDocument doc = RouteDocument::load(file);
    EXPECT_GE(doc.count(RouteList::Station), 2);
    EXPECT_GT(doc.count(RouteList::SpeedUnit), 0);
    EXPECT_EQ(doc.count(RouteList::KankoSound1), 6);
    EXPECT_EQ(doc.count(RouteList::SignalImageList), 22);
    EXPECT_TRUE(doc.settingInt(RouteSetting::FrameRate).has_value());
}

} // namespace
} // namespace evo
