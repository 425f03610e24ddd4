// The route studio as a person uses it: a new route from the demo's video, a station and a
// speed limit added at frames found with the keys, the demo's GPS track imported and put into
// the route, the checker, saving, and a drive from the current frame.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Desktop.h"

namespace evo::desktop {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(100ms);
    }
    return done();
}

void key(const std::string& keys) {
    sh("xdotool key --delay 80 " + keys);
}

void type(const std::string& text, int delayMs = 20) {
    sh("xdotool type --delay " + std::to_string(delayMs) + " '" + text + "'");
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Lines of a route file after its key, up to the list's "#".
int listLines(const std::string& route, const std::string& key) {
    const auto at = route.find(key + "\r\n");
    if (at == std::string::npos) {
        return 0;
    }
    int lines = 0;
    std::istringstream in(route.substr(at + key.size() + 2));
    std::string line;
    while (std::getline(in, line) && line.rfind('#', 0) != 0) {
        ++lines;
    }
    return lines;
}

// The track on the studio's map: how many of its pixels there are, and where the red marker of
// the current frame stands (its centre; -1,-1 when there is none) within the track's bounds.
struct MapLook {
    int trackPixels = 0;
    QPointF marker{-1, -1};
};

MapLook mapLook(const QImage& screen, const QRect& area) {
    MapLook m;
    QRect bounds;
    const QRect inside = area.intersected(screen.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            if (std::abs(c.red() - 0x15) < 12 && std::abs(c.green() - 0x65) < 12 &&
                std::abs(c.blue() - 0xc0) < 12) {
                ++m.trackPixels;
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    bounds.adjust(-10, -10, 10, 10);
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = bounds.top(); y <= bounds.bottom() && m.trackPixels > 0; ++y) {
        for (int x = bounds.left(); x <= bounds.right(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            if (c.red() > 170 && c.green() < 40 && c.blue() < 40) {
                sx += x, sy += y, ++n;
            }
        }
    }
    if (n > 0) {
        m.marker = {sx / n, sy / n};
    }
    return m;
}

double apart(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The video picture within `area`: the bounds of its pixels that are not black, shrunk to a
// small thumbnail so that pictures of one frame at two sizes compare alike.
QImage pictureIn(const QImage& screen, const QRect& area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(screen.pixel(x, y)) > 24) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return screen.copy(box).scaled(48, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Mean difference of two thumbnails per pixel, 0 to 765.
double unlike(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (a.width() * a.height());
}

// The time of a GPX file's first point, seconds since 1970.
double firstTrackTime(const fs::path& gpx) {
    const std::string text = readAll(gpx);
    const auto at = text.find("<time>");
    return QDateTime::fromString(QString::fromStdString(text.substr(at + 6, 20)), Qt::ISODate)
               .toMSecsSinceEpoch() /
           1000.0;
}

std::string clockText(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000), Qt::UTC)
        .toString(QStringLiteral("hh:mm:ss"))
        .toStdString();
}

class StudioDesktopTest : public ::testing::Test {
protected:
    Desktop desktop;
    fs::path shots;
    fs::path home;
    fs::path log;
    int program = 0;

    void SetUp() override {
        if (!desktop.ready()) {
            GTEST_SKIP() << desktop.error();
        }
        if (!fs::is_regular_file(fs::path(EVO_DEMO_DIR) / "track" / "789.gpx")) {
            GTEST_SKIP() << "the demo has no GPS track";
        }
        shots = fs::path(EVO_SHOTS_DIR) /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(shots);
        home = shots / "home";
        fs::create_directories(home);
        fs::create_directories(shots / "tmp");
        log = shots / "program.log";
        const std::string opened = studioArgument();
        program = fork();
        if (program == 0) {
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || chdir(home.c_str()) != 0) {
                _exit(127);
            }
            dup2(out, 1);
            dup2(out, 2);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (shots / "config").c_str(), 1);
            setenv("XDG_DATA_HOME", (shots / "data").c_str(), 1);
            setenv("TMPDIR", (shots / "tmp").c_str(), 1); // where the studio's copies go
            execl(EVO_PROGRAM, EVO_PROGRAM, "--studio", opened.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // What the studio is opened on (made before the program starts).
    virtual std::string studioArgument() { return std::string(EVO_DEMO_DIR) + "/video/789.avi"; }

    void TearDown() override {
        if (program > 0) {
            kill(program, SIGTERM);
            waitpid(program, nullptr, 0);
        }
        if (!HasFailure() && qgetenv("EVO_KEEP_SHOTS") != "1") {
            fs::remove_all(shots);
        }
    }

    QImage shot(const std::string& name) {
        QImage image = desktop.screenshot();
        image.save(QString::fromStdString((shots / (name + ".png")).string()));
        return image;
    }

    std::optional<XWindow> window(const std::string& namePart) {
        for (const XWindow& w : desktop.stacking()) {
            if (w.name.find(namePart) != std::string::npos) {
                return w;
            }
        }
        return std::nullopt;
    }

    std::optional<XWindow> waitForWindow(const std::string& namePart,
                                         std::chrono::milliseconds limit = 15s) {
        std::optional<XWindow> w;
        waitFor([&] { return (w = window(namePart)).has_value(); }, limit);
        return w;
    }

    // Activates the studio so that keys go to it.
    void focus(const XWindow& w) { sh("xdotool windowactivate --sync " + std::to_string(w.id)); }

    std::string programLog() { return readAll(log); }
};

} // namespace

TEST_F(StudioDesktopTest, NewRouteFromTheDemoVideoWithTrackCheckedSavedAndDriven) {
    // The demo line's open data (an elevation model, a GTFS feed, an OSM extract), made while
    // the studio starts.
    const fs::path od = shots / "od";
    auto generated = std::async(std::launch::async, [&od] {
        return std::system(
            ("'" + std::string(EVO_DEMOGEN) + "' --open-data '" + od.string() + "' 789").c_str());
    });
    std::optional<XWindow> studio = waitForWindow("Route studio");
    ASSERT_TRUE(studio) << programLog();
    focus(*studio);
    std::this_thread::sleep_for(500ms);
    // The studio's video area, between its menu bar and its slider.
    const auto videoArea = [](const XWindow& w) {
        return QRect(w.rect.left() + 8, w.rect.top() + 40, w.rect.width() * 3 / 5,
                     w.rect.height() / 2);
    };
    const QImage frameZero = pictureIn(shot("01-video"), videoArea(*studio));

    // New route from the video on screen: the dialog comes with it and a folder in the home.
    key("ctrl+n");
    std::optional<XWindow> dialog = waitForWindow("New route from a video");
    ASSERT_TRUE(dialog) << programLog();
    std::this_thread::sleep_for(300ms);
    shot("02-new-route");
    key("Return");
    const fs::path folder = home / "Evoruvozu routes" / "789";
    ASSERT_TRUE(waitFor([&] { return window("789_line.txt — ").has_value(); }, 20s))
        << programLog();
    EXPECT_TRUE(fs::is_regular_file(folder / "video" / "route.avi"));
    EXPECT_FALSE(fs::is_symlink(folder / "video" / "route.avi"));
    studio = window("789_line.txt");
    focus(*studio);

    // A station a minute and a half in, a speed limit two minutes in.
    key("ctrl+g");
    ASSERT_TRUE(waitForWindow("Go to frame", 5s));
    type("2700");
    key("Return");
    std::this_thread::sleep_for(300ms);
    key("alt+e a s");
    key("ctrl+g");
    ASSERT_TRUE(waitForWindow("Go to frame", 5s));
    type("3600");
    key("Return");
    std::this_thread::sleep_for(300ms);
    key("alt+e a l");
    std::this_thread::sleep_for(500ms);
    shot("03-added");

    // The track: chosen in the file dialog by its path, then put into the route; the places
    // where the train stood are taken as stations.
    key("ctrl+i");
    const std::optional<XWindow> trackDialog = waitForWindow("Import a GPS track", 5s);
    ASSERT_TRUE(trackDialog);
    std::this_thread::sleep_for(300ms);
    shot("04-track-dialog");
    // Wide enough for whole name, size, type and date columns.
    EXPECT_GE(trackDialog->rect.width(), 720);
    type(std::string(EVO_DEMO_DIR) + "/track/789.gpx");
    key("Return");
    std::this_thread::sleep_for(800ms);

    // The sync by hand at frame 3600 (two minutes in, where the limit was added): a typed
    // track time moves the train's marker on the map at once, nudges move it back by steps,
    // and the time the first guess gave puts it where it stood.
    const QRect mapArea(studio->rect.right() - 380, studio->rect.top() + 60, 380,
                        studio->rect.height() - 60);
    const double first = firstTrackTime(fs::path(EVO_DEMO_DIR) / "track" / "789.gpx");
    const MapLook guessed = mapLook(shot("05-sync-guessed"), mapArea);
    ASSERT_GT(guessed.trackPixels, 50) << "no track on the map";
    ASSERT_GE(guessed.marker.x(), 0) << "no marker of the current frame";
    key("ctrl+t");
    type(clockText(first + 360));
    key("Return");
    std::this_thread::sleep_for(250ms);
    const MapLook typed = mapLook(shot("06-sync-typed"), mapArea);
    EXPECT_GT(apart(typed.marker, guessed.marker), 4) << "the marker did not follow the time";
    sh("xdotool key --delay 25 " + [] {
        std::string keys;
        for (int i = 0; i < 20; ++i) {
            keys += "alt+Left ";
        }
        return keys;
    }());
    key("alt+period alt+comma");
    std::this_thread::sleep_for(250ms);
    const MapLook nudged = mapLook(shot("07-sync-nudged"), mapArea);
    EXPECT_GT(apart(nudged.marker, typed.marker), 2) << "the nudges did not move the marker";
    key("ctrl+t");
    type(clockText(first + 120));
    key("Return");
    std::this_thread::sleep_for(250ms);
    const MapLook back = mapLook(shot("08-sync-back"), mapArea);
    EXPECT_LE(apart(back.marker, guessed.marker), 2) << "the marker is not where it stood";
    focus(*studio);

    key("ctrl+shift+i");
    if (waitForWindow("Stops on the track", 2s)) {
        shot("09-stops-offered");
        key("Return"); // Yes: add them
    }
    std::this_thread::sleep_for(500ms);
    key("F7");
    std::this_thread::sleep_for(2000ms);
    QImage screen = shot("10-track-checked");
    const QImage here = pictureIn(screen, videoArea(*studio));
    // The map beside the timeline shows the track: more than a flat panel.
    const QRect right(studio->rect.right() - 280, studio->rect.bottom() - 330, 270, 200);
    EXPECT_GT(look(screen, right).colours, 20) << "no track on the map";

    key("ctrl+s");
    ASSERT_TRUE(waitFor([&] { return fs::exists(folder / "789_line.txt.bak"); }, 5s))
        << programLog();
    const std::string route = readAll(folder / "789_line.txt");
    EXPECT_GE(listLines(route, "[Station]"), 3 * 8) << "the added station is missing";
    EXPECT_EQ(listLines(route, "[SpeedLimit]"), 4);
    EXPECT_GT(listLines(route, "[SpeedUnit]"), 4) << "the track gave no film speeds";
    EXPECT_GT(listLines(route, "[Slope]"), 3) << "the track gave no slopes";

    // Open data put in from the studio give the very route the command line's import gives for
    // the same route, track, sync and files: the open data's own track, which starts after the
    // video and loses its fix in a tunnel, tied at the frame and time the data name.
    ASSERT_EQ(generated.get(), 0);
    const std::string sync =
        readAll(od / "sync.txt").substr(0, readAll(od / "sync.txt").find('\n'));
    const fs::path cli = folder / "789_cli.txt";
    std::ofstream(cli, std::ios::binary) << route;
    const std::string cliLog =
        sh("'" + std::string(EVO_PROGRAM) + "' --import-track '" + (od / "track.gpx").string() +
           "' --sync " + sync + " --route '" + cli.string() + "' --dem '" +
           (od / "dem.tif").string() + "' --gtfs '" + (od / "gtfs.zip").string() + "' --osm '" +
           (od / "line.osm").string() + "' 2>&1");
    key("ctrl+i");
    ASSERT_TRUE(waitForWindow("Import a GPS track", 5s));
    std::this_thread::sleep_for(300ms);
    type((od / "track.gpx").string(), 4);
    key("Return");
    std::this_thread::sleep_for(800ms);
    key("ctrl+g");
    ASSERT_TRUE(waitForWindow("Go to frame", 5s));
    type(sync.substr(0, sync.find('=')));
    key("Return");
    std::this_thread::sleep_for(300ms);
    key("ctrl+t");
    type(sync.substr(sync.find('T') + 1, 8)); // hh:mm:ss
    key("Return");
    std::this_thread::sleep_for(250ms);
    key("ctrl+g");
    ASSERT_TRUE(waitForWindow("Go to frame", 5s));
    type("0");
    key("Return");
    std::this_thread::sleep_for(300ms);
    shot("10-frame-before-the-track");
    key("ctrl+shift+d");
    ASSERT_TRUE(waitForWindow("Open data for the route", 5s));
    std::this_thread::sleep_for(300ms);
    for (const auto& [mnemonic, file] :
         {std::pair{"alt+e", "dem.tif"}, std::pair{"alt+g", "gtfs.zip"},
          std::pair{"alt+o", "line.osm"}}) {
        key(mnemonic);
        type((od / file).string(), 4);
    }
    key("alt+p");
    std::this_thread::sleep_for(1500ms);
    shot("10-open-data-preview");
    key("alt+i");
    ASSERT_TRUE(waitFor([&] { return !window("Open data for the route").has_value(); }, 5s));
    key("ctrl+s");
    ASSERT_TRUE(waitFor([&] { return readAll(folder / "789_line.txt") != route; }, 5s))
        << "the open data changed nothing";
    const std::string withOpenData = readAll(folder / "789_line.txt");
    EXPECT_EQ(withOpenData, readAll(cli)) << cliLog;
    key("ctrl+g");
    ASSERT_TRUE(waitForWindow("Go to frame", 5s));
    type("3600");
    key("Return");
    std::this_thread::sleep_for(500ms);

    // Drive from the current frame: a driving window on a copy of the route, on the frame the
    // studio shows from the first picture on (not on the video's first frame).
    key("F5");
    std::optional<XWindow> drive = waitForWindow("Viziz Evoruvozu", 20s);
    ASSERT_TRUE(drive) << programLog();
    std::this_thread::sleep_for(1500ms);
    screen = shot("11-driving");
    const QRect driven(drive->rect.topLeft() + QPoint(0, 20), QSize(480, 240));
    EXPECT_TRUE(readable(look(screen, driven))) << "the driving window shows no video";
    const QImage drivenPicture = pictureIn(screen, driven);
    EXPECT_LT(unlike(drivenPicture, here), unlike(drivenPicture, frameZero) / 2)
        << "the driving window opened on another frame: " << unlike(drivenPicture, here)
        << " from the studio's, " << unlike(drivenPicture, frameZero) << " from frame 0";
    key("alt+F4");
    std::this_thread::sleep_for(800ms);
    shot("12-back");
    EXPECT_EQ(readAll(folder / "789_line.txt"), withOpenData) << "driving changed the saved route";

    // Route undo from an inspector field: a signal added where the drive began, its control typed
    // in its field, then
    // both undone with the keyboard still in the field; the route is as saved again.
    studio = window("789_line.txt");
    ASSERT_TRUE(studio);
    focus(*studio);
    key("alt+e a g");
    key("F2");
    type("2");
    key("Return");
    std::this_thread::sleep_for(300ms);
    shot("13-field-edited");
    EXPECT_TRUE(waitFor([&] { return window("*789_line.txt").has_value(); }, 3s));
    key("ctrl+z ctrl+z");
    EXPECT_TRUE(waitFor([&] { return !window("*789_line.txt").has_value(); }, 3s))
        << "Ctrl+Z in the field did not undo the route's edits";
    key("ctrl+shift+z");
    EXPECT_TRUE(waitFor([&] { return window("*789_line.txt").has_value(); }, 3s))
        << "Ctrl+Shift+Z in the field did not redo";
    key("ctrl+z");
    ASSERT_TRUE(waitFor([&] { return !window("*789_line.txt").has_value(); }, 3s));
    shot("14-field-undone");

    // Ctrl+W closes the route, not the studio: the map is empty then. Opened again, the route
    // brings its track back.
    key("ctrl+w");
    ASSERT_TRUE(waitFor([&] { return !window("789_line.txt").has_value(); }, 5s));
    studio = window("Route studio");
    ASSERT_TRUE(studio) << "Ctrl+W closed the studio";
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(mapLook(shot("15-closed"), mapArea).trackPixels, 0) << "a stale track is shown";
    key("ctrl+o");
    ASSERT_TRUE(waitForWindow("Open the route", 5s));
    std::this_thread::sleep_for(300ms);
    type(folder.string(), 4);
    key("Return");
    ASSERT_TRUE(waitFor([&] { return window("789_line.txt — ").has_value(); }, 10s))
        << programLog();
    std::this_thread::sleep_for(500ms);
    EXPECT_GT(mapLook(shot("16-reopened"), mapArea).trackPixels, 50)
        << "the route's track did not come back with it";

    // Save As from the keyboard, also without a desktop that names a key for it.
    studio = window("789_line.txt");
    ASSERT_TRUE(studio);
    focus(*studio);
    key("ctrl+shift+s");
    EXPECT_TRUE(waitForWindow("Save the route as", 3s)) << "Ctrl+Shift+S opened no Save As";
    key("Escape");
    ASSERT_TRUE(waitFor([&] { return !window("Save the route as").has_value(); }, 3s));

    // Quitting the saved route's studio asks nothing, ends the program and takes its temporary
    // copies with it.
    studio = window("789_line.txt");
    ASSERT_TRUE(studio);
    focus(*studio);
    key("ctrl+q");
    int status = -1;
    ASSERT_TRUE(waitFor([&] { return waitpid(program, &status, WNOHANG) == program; }, 10s))
        << "the program did not end";
    program = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << programLog();
    for (const fs::directory_entry& e : fs::directory_iterator(shots / "tmp")) {
        EXPECT_NE(e.path().filename().string().rfind("evoruvozu-studio-", 0), 0u)
            << "temporary copy left behind: " << e.path();
    }
}

// A folder whose route file does not read: the studio says so in a box over its own window
// and stands empty, its timeline's mark at the start; the track dialog shows whole columns.
class StudioBrokenRouteTest : public StudioDesktopTest {
protected:
    std::string studioArgument() override {
        const fs::path folder = shots / "broken";
        fs::create_directories(folder);
        fs::copy_file(fs::path(EVO_DEMO_DIR) / "789_train.txt", folder / "789_train.txt");
        std::ofstream(folder / "789_line.txt", std::ios::binary) << "[Station]\r\nA\r\nzero\r\n";
        return folder.string();
    }
};

TEST_F(StudioBrokenRouteTest, TheBoxStandsOverTheStudioAndTheEmptyTimelineStartsAtItsMark) {
    // The studio and, above it, its box: both carry the studio's title.
    std::vector<XWindow> studios;
    ASSERT_TRUE(waitFor(
        [&] {
            studios.clear();
            for (const XWindow& w : desktop.stacking()) {
                if (w.name.find("Route studio") != std::string::npos) {
                    studios.push_back(w);
                }
            }
            return studios.size() == 2;
        },
        15s))
        << programLog();
    std::this_thread::sleep_for(300ms);
    shot("01-box");
    const XWindow& studio = studios.front();
    const XWindow& box = studios.back();
    EXPECT_TRUE(studio.rect.contains(box.rect))
        << "the box at " << box.rect.x() << "," << box.rect.y() << " " << box.rect.width() << "x"
        << box.rect.height() << " leaves the studio at " << studio.rect.x() << ","
        << studio.rect.y() << " " << studio.rect.width() << "x" << studio.rect.height();
    const QPoint offCentre = box.rect.center() - studio.rect.center();
    EXPECT_LE(offCentre.manhattanLength(), 60) << offCentre.x() << "," << offCentre.y();
    key("Return");
    ASSERT_TRUE(
        waitFor([&] { return !window("Route studio") || desktop.stacking().size() == 1; }, 5s));
    std::this_thread::sleep_for(300ms);
    const QImage empty = shot("02-empty");

    // No route: the timeline under the (black) video area has no name column, and its red
    // mark stands at its left edge.
    const int middle = studio.rect.center().y();
    int videoLeft = -1;
    for (int x = studio.rect.left(); x < studio.rect.center().x() && videoLeft < 0; ++x) {
        if (qGray(empty.pixel(x, middle)) < 10) {
            videoLeft = x;
        }
    }
    int markLeft = -1;
    for (int y = studio.rect.bottom() - studio.rect.height() / 6; y < studio.rect.bottom(); ++y) {
        for (int x = studio.rect.left(); x < studio.rect.center().x(); ++x) {
            const QColor c = empty.pixelColor(x, y);
            if (c.red() > 170 && c.green() < 50 && c.blue() < 50 &&
                (markLeft < 0 || x < markLeft)) {
                markLeft = x;
            }
        }
    }
    ASSERT_GE(videoLeft, 0) << "no video area";
    ASSERT_GE(markLeft, 0) << "no current-frame mark";
    EXPECT_LE(std::abs(markLeft - videoLeft), 4)
        << "mark at " << markLeft << ", timeline from " << videoLeft;
}

} // namespace evo::desktop
