#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Desktop.h"

namespace evo::desktop {

namespace {

using namespace std::chrono_literals;

constexpr int MenuBarHeight = 19;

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

void pause(std::chrono::milliseconds ms) {
    std::this_thread::sleep_for(ms);
}

void key(const std::string& keys) {
    sh("xdotool key --delay 60 " + keys);
}

void click(QPoint at, int button = 1) {
    sh("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
       " sleep 0.1 click " + std::to_string(button));
}

// The program on the desktop, with the screenshots of the run kept in the build folder: all
// of them stay when a check failed, none when the test passed (unless EVO_KEEP_SHOTS=1).
class DesktopTest : public ::testing::Test {
protected:
    Desktop desktop;
    std::filesystem::path shots;
    std::filesystem::path log;
    int program = 0;

    void SetUp() override {
        if (!desktop.ready()) {
            GTEST_SKIP() << desktop.error();
        }
        shots = std::filesystem::path(EVO_SHOTS_DIR) /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(shots);
        std::filesystem::create_directories(shots);
        log = shots / "program.log";
        startProgram();
    }

    // Starts the program on the scenario folder, with the run's own settings and data.
    void startProgram() {
        const std::string folder = scenarioFolder().string();
        program = fork();
        if (program == 0) {
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (out < 0 || chdir(folder.c_str()) != 0) {
                _exit(127);
            }
            dup2(out, 1);
            dup2(out, 2);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            if (!language().empty()) {
                setenv("LANG", language().c_str(), 1);
                unsetenv("LC_ALL");
                unsetenv("LC_MESSAGES");
            }
            // Settings and recorded drives of the run stay with the run, not in the user's own.
            setenv("XDG_CONFIG_HOME", (shots / "config").c_str(), 1);
            setenv("XDG_DATA_HOME", (shots / "data").c_str(), 1);
            execl(EVO_PROGRAM, EVO_PROGRAM, folder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // The scenario folder the program opens.
    virtual std::filesystem::path scenarioFolder() { return EVO_DEMO_DIR; }
    // LANG of the program's run ("" the test's own).
    virtual std::string language() { return {}; }

    void TearDown() override {
        if (program > 0) {
            kill(program, SIGTERM);
            waitpid(program, nullptr, 0);
        }
        // EVO_KEEP_SHOTS=1 keeps them also after a pass, to look at.
        if (!HasFailure() && qgetenv("EVO_KEEP_SHOTS") != "1") {
            std::filesystem::remove_all(shots);
        }
    }

    QImage shot(const std::string& name) {
        QImage image = desktop.screenshot();
        image.save(QString::fromStdString((shots / (name + ".png")).string()));
        return image;
    }

    std::optional<XWindow> find(QSize size) {
        for (const XWindow& w : desktop.stacking()) {
            if (w.rect.size() == size) {
                return w;
            }
        }
        return std::nullopt;
    }

    std::optional<XWindow> waitForWindow(QSize size, std::chrono::milliseconds limit = 15s) {
        std::optional<XWindow> w;
        waitFor([&] { return (w = find(size)).has_value(); }, limit);
        return w;
    }

    // Position in the stacking order, bottom 0; -1 when not managed.
    int level(unsigned long id) {
        const std::vector<XWindow> order = desktop.stacking();
        for (size_t i = 0; i < order.size(); ++i) {
            if (order[i].id == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // The window that is neither of the known ones (a box or a dialog), once it shows.
    std::optional<XWindow> waitForOther(std::chrono::milliseconds limit = 5s) {
        std::optional<XWindow> other;
        waitFor(
            [&] {
                for (const XWindow& w : desktop.stacking()) {
                    const QSize s = w.rect.size();
                    if (s != QSize(640, 459) && s != QSize(640, 480) && s != QSize(640, 498) &&
                        s != QSize(227, 331) && s != QSize(604, 195)) {
                        other = w;
                        return true;
                    }
                }
                return false;
            },
            limit);
        return other;
    }

    // Closes whatever box is up with Enter until none is left.
    void closeBoxes() {
        for (int i = 0; i < 3; ++i) {
            if (auto box = waitForOther(600ms)) {
                sh("xdotool windowactivate --sync " + std::to_string(box->id) + " key Return");
                pause(300ms);
            }
        }
    }

    // Closes the drive report that may follow a drive, so that the title can be used again.
    void closeReports() {
        waitFor([&] { return sh("wmctrl -l").find("Drive report") != std::string::npos; }, 1500ms);
        for (const XWindow& w : desktop.stacking()) {
            if (w.name.rfind("Drive report", 0) == 0) {
                sh("wmctrl -i -c " + std::to_string(w.id));
            }
        }
        pause(300ms);
    }

    // The newest recorded drive of the run ("" when none).
    std::filesystem::path newestDrive() {
        std::filesystem::path newest;
        std::error_code ec;
        for (const auto& e : std::filesystem::recursive_directory_iterator(shots / "data", ec)) {
            if (e.path().extension() == ".drive" &&
                (newest.empty() || e.path().filename() > newest.filename())) {
                newest = e.path();
            }
        }
        return newest;
    }

    std::string programLog() {
        std::ifstream in(log);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

// The demo copied into the run's folder (its videos linked), for the test to change.
class ChangedScenarioTest : public DesktopTest {
protected:
    std::filesystem::path copy;

    // The data files are copied; only the large videos are linked, and a test removes a link,
    // never writes through one (that would change the demo itself).
    std::filesystem::path scenarioFolder() override {
        namespace fs = std::filesystem;
        copy = shots / "scenario";
        const fs::path demo = EVO_DEMO_DIR;
        fs::create_directories(copy);
        for (const fs::directory_entry& e : fs::directory_iterator(demo)) {
            if (e.path().filename() != "video") {
                fs::copy(e.path(), copy / e.path().filename(), fs::copy_options::recursive);
            }
        }
        fs::create_directories(copy / "video");
        for (const fs::directory_entry& e : fs::directory_iterator(demo / "video")) {
            std::error_code ec;
            fs::create_hard_link(e.path(), copy / "video" / e.path().filename(), ec);
            if (ec) {
                fs::copy_file(e.path(), copy / "video" / e.path().filename());
            }
        }
        return copy;
    }
};

// The program started in a language of the system's (LANG): English or Japanese.
class LanguageTest : public DesktopTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string language() override { return GetParam(); }
};

// The words tesseract reads in a picture (scaled up three times first, as menus are small).
std::string readText(const QImage& picture, const std::string& path, const char* languages) {
    picture.scaled(picture.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .save(QString::fromStdString(path));
    return sh("tesseract " + path + " - -l " + languages + " --psm 7 2>/dev/null");
}

} // namespace

// The driving window of a program started in English shows the program's own menus in
// English; started in Japanese, the scenario's captions and the program's menus in Japanese.
// The words are read from the screenshot's menu bar.
TEST_P(LanguageTest, MenusFollowTheSystemLanguage) {
    const std::optional<XWindow> movie = waitForWindow(QSize(352, 240));
    ASSERT_TRUE(movie) << programLog();
    pause(300ms);
    sh("xdotool windowactivate --sync " + std::to_string(movie->id));
    key("space");
    std::optional<XWindow> title = waitForWindow(QSize(640, 480), 1500ms);
    ASSERT_TRUE(title) << "a key did not skip the movie";
    pause(1500ms);
    click(title->rect.topLeft() + QPoint(480, 372));
    // The driving window: 640 wide, the menu bar's height above the cab's 440.
    std::optional<XWindow> form1;
    waitFor(
        [&] {
            for (const XWindow& w : desktop.stacking()) {
                if (w.rect.width() == 640 && w.rect.height() > 440 && w.rect.height() < 480) {
                    form1 = w;
                }
            }
            return form1.has_value();
        },
        15s);
    ASSERT_TRUE(form1) << programLog();
    pause(800ms);
    const QRect window = windowInfo(form1->id).rect;
    std::cerr << "driving window " << window.width() << " x " << window.height() << "\n";
    const QImage bar = shot("menus").copy(QRect(window.topLeft(), QSize(window.width(), 19)));
    const std::string english = GetParam()[0] == 'e' ? "yes" : "";
    const std::string text =
        readText(bar, (shots / "menus-bar.png").string(), english.empty() ? "jpn" : "eng");
    auto has = [&](const char* word) { return text.find(word) != std::string::npos; };
    if (!english.empty()) {
        EXPECT_TRUE(has("Start") && has("Movetostation") && has("Controller") && has("View") &&
                    has("Sound"))
            << text;
    } else {
        // Tesseract's Japanese puts spaces between the characters it reads.
        std::string joined;
        for (char c : text) {
            if (c != ' ') {
                joined += c;
            }
        }
        EXPECT_NE(joined.find("運転開始"), std::string::npos) << text;
        EXPECT_NE(joined.find("サウンド"), std::string::npos) << text;
        EXPECT_EQ(joined.find("Sound"), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTest, ::testing::Values("en_US.UTF-8", "ja_JP.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, 2);
                         });

// A newcomer's first drive: end the movie, choose 789, open each menu, Start, F2 and F3, scroll
// the help, open and close the controller's boxes, close the window, choose 701, close again,
// open the read-me, quit.
TEST_F(DesktopTest, NewcomersFirstDrive) {
    // The opening movie, clicked away.
    const std::optional<XWindow> movie = waitForWindow(QSize(352, 240));
    ASSERT_TRUE(movie) << programLog();
    click(movie->rect.center());
    std::optional<XWindow> title = waitForWindow(QSize(640, 480));
    ASSERT_TRUE(title) << programLog();
    pause(2500ms); // the buttons slide in
    shot("01-title");
    const QPoint home = title->rect.topLeft();

    // Train 789.
    click(home + QPoint(480, 372));
    std::optional<XWindow> form1 = waitForWindow(QSize(640, 459));
    ASSERT_TRUE(form1) << programLog();
    pause(1000ms);
    const QRect client(form1->rect.left(), form1->rect.top() + MenuBarHeight, 640, 440);
    QImage screen = shot("02-driving");
    const QRect menuBar(form1->rect.left(), form1->rect.top(), 640, MenuBarHeight);
    EXPECT_TRUE(readable(look(screen, menuBar))) << "the menu bar cannot be read";
    // The back button at (618, 417) shows a picture.
    EXPECT_GT(look(screen, QRect(client.topLeft() + QPoint(618, 417), QSize(20, 20))).colours, 1)
        << "the back button has no picture";

    // Each drop-down, opened with the mouse on its title: where the keyboard opens it tells
    // where its title is.
    int opened = 0;
    for (const char* menuKey : {"alt+m", "alt+d", "alt+c"}) {
        key(menuKey);
        std::vector<XWindow> popups;
        waitFor([&] { return !(popups = desktop.popups()).empty(); }, 3s);
        key("Escape Escape");
        pause(300ms);
        if (popups.empty()) {
            ADD_FAILURE() << menuKey << " opened no menu";
            continue;
        }
        click(QPoint(popups.front().rect.left() + 12, menuBar.center().y()));
        waitFor([&] { return !(popups = desktop.popups()).empty(); }, 3s);
        screen = shot(std::string("03-menu-") + menuKey);
        ASSERT_FALSE(popups.empty()) << menuKey;
        const QRect inside = popups.front().rect.adjusted(3, 3, -3, -3);
        EXPECT_TRUE(readable(look(screen, inside))) << menuKey << ": the drop-down is one colour";
        key("Escape");
        pause(300ms);
        ++opened;
    }
    EXPECT_EQ(opened, 3);

    // "Start" is the first title of the bar.
    click(QPoint(menuBar.left() + 20, menuBar.center().y()));
    pause(500ms);

    // F2 and F3 bring the value display and the help above the driving window.
    sh("xdotool windowactivate --sync " + std::to_string(form1->id));
    key("F2");
    key("F3");
    const std::optional<XWindow> help = waitForWindow(QSize(227, 331), 5s);
    const std::optional<XWindow> values = waitForWindow(QSize(604, 195), 5s);
    pause(800ms);
    screen = shot("04-side-windows");
    ASSERT_TRUE(help && values) << programLog();
    EXPECT_GT(level(help->id), level(form1->id)) << "the help window is behind the driving window";
    EXPECT_EQ(help->name, "操作説明") << "the help window's title is not its caption alone";
    EXPECT_GT(level(values->id), level(form1->id)) << "the value display is behind";
    EXPECT_EQ(std::stoul(sh("xdotool getactivewindow")), form1->id)
        << "F2 or F3 took the keys from the driving window";

    // The wheel over the help scrolls the help and leaves the handle alone; keys typed into the
    // help still drive the train.
    const QRect helpText = help->rect.adjusted(4, 4, -20, -4);
    const QRect handle(client.left() + 540, client.top() + 313, 100, 18);
    const QImage helpBefore = screen.copy(helpText);
    const QImage handleBefore = screen.copy(handle);
    sh("xdotool mousemove " + std::to_string(help->rect.center().x()) + " " +
       std::to_string(help->rect.center().y()) + " sleep 0.2 click --repeat 6 --delay 80 5");
    pause(600ms);
    screen = shot("05-help-scrolled");
    EXPECT_NE(screen.copy(helpText), helpBefore) << "the help did not scroll";
    EXPECT_EQ(screen.copy(handle), handleBefore) << "the wheel over the help moved the handle";
    // A click on the scroll bar's trough above its slider pages back up.
    const QImage helpScrolled = screen.copy(helpText);
    click(QPoint(help->rect.right() - 6, help->rect.top() + 30));
    pause(500ms);
    screen = shot("05b-help-paged-up");
    EXPECT_NE(screen.copy(helpText), helpScrolled) << "the scroll bar did not scroll the help";
    click(help->rect.center());
    key("comma");
    pause(600ms);
    screen = shot("06-key-in-help");
    EXPECT_NE(screen.copy(handle), handleBefore) << "a key typed into the help did not drive";
    key("F2"); // the help stays open into the next drive
    pause(400ms);

    // The controller's boxes: "Connect" (its box, or the error box when there is no port) and
    // the Setup dialog, each readable and closed again.
    sh("xdotool windowactivate --sync " + std::to_string(form1->id));
    key("alt+c Up Return");
    std::optional<XWindow> box = waitForOther();
    screen = shot("07-connect-box");
    ASSERT_TRUE(box) << "no box after Connect";
    EXPECT_TRUE(readable(look(screen, box->rect))) << "the Connect box cannot be read";
    EXPECT_GT(level(box->id), level(form1->id));
    closeBoxes();
    sh("xdotool windowactivate --sync " + std::to_string(form1->id));
    key("alt+c Up Up Return");
    box = waitForOther();
    screen = shot("08-setup-dialog");
    ASSERT_TRUE(box) << "no Setup dialog";
    EXPECT_TRUE(readable(look(screen, box->rect))) << "the Setup dialog cannot be read";
    key("Escape");
    pause(400ms);

    // The back button closes the window (a connected port shows its box on the way); the title
    // comes back where it was.
    click(client.topLeft() + QPoint(628, 427));
    closeBoxes();
    title = waitForWindow(QSize(640, 480), 5s);
    ASSERT_TRUE(title) << programLog();
    closeReports(); // and the window manager has placed the title by now
    shot("09-title-again");
    EXPECT_EQ(windowInfo(title->id).rect.topLeft(), home);

    // Train 701, closed by the window manager's close; the title comes back a second time.
    click(home + QPoint(480, 420));
    form1 = waitForWindow(QSize(640, 459));
    ASSERT_TRUE(form1) << programLog();
    pause(1000ms);
    shot("10-driving-701");
    EXPECT_GT(level(help->id), level(form1->id)) << "the help left open is behind the new window";
    sh("wmctrl -i -c " + std::to_string(form1->id));
    closeBoxes();
    title = waitForWindow(QSize(640, 480), 5s);
    ASSERT_TRUE(title) << programLog();
    closeReports();
    shot("11-title-third");
    EXPECT_EQ(windowInfo(title->id).rect.topLeft(), home) << "the title is not back in its place";

    // HELP shows the read-me in a window of the program's own.
    click(home + QPoint(540, 459));
    box = waitForOther();
    screen = shot("12-readme");
    ASSERT_TRUE(box) << "HELP showed nothing";
    EXPECT_TRUE(readable(look(screen, box->rect.adjusted(2, 2, -2, -2))));
    sh("wmctrl -i -c " + std::to_string(box->id));
    pause(400ms);

    // Quit ends the program.
    click(home + QPoint(608, 459));
    int status = -1;
    waitFor([&] { return waitpid(program, &status, WNOHANG) == program; }, 5s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << programLog();
    program = 0;
}

// The same person the next evening: a menu closed with Esc, the value display put aside and
// toggled, a drive, its replay closed part-way, and the next drive. Each window comes back where
// it was put, keys reach the cab once a menu closes, and nothing of the replay leaks into the
// next drive.
TEST_F(DesktopTest, EveningAfterEvening) {
    const std::optional<XWindow> movie = waitForWindow(QSize(352, 240));
    ASSERT_TRUE(movie) << programLog();
    click(movie->rect.center());
    std::optional<XWindow> title = waitForWindow(QSize(640, 480));
    ASSERT_TRUE(title) << programLog();
    pause(2500ms);
    const QPoint home = title->rect.topLeft();

    click(home + QPoint(480, 372));
    std::optional<XWindow> form1 = waitForWindow(QSize(640, 459));
    ASSERT_TRUE(form1) << programLog();
    pause(800ms);
    const QPoint firstPlace = windowInfo(form1->id).rect.topLeft();
    const QRect menuBar(form1->rect.left(), form1->rect.top(), 640, MenuBarHeight);

    // A menu opened with the mouse and closed with one Esc: the next letter drives, it opens
    // no menu.
    key("alt+d");
    std::vector<XWindow> popups;
    waitFor([&] { return !(popups = desktop.popups()).empty(); }, 3s);
    ASSERT_FALSE(popups.empty()) << "alt+d opened no menu";
    key("Escape Escape");
    pause(300ms);
    click(QPoint(popups.front().rect.left() + 12, menuBar.center().y()));
    waitFor([&] { return !desktop.popups().empty(); }, 3s);
    key("Escape");
    pause(300ms);
    key("d");
    pause(600ms);
    shot("01-letter-after-menu");
    EXPECT_TRUE(desktop.popups().empty()) << "a letter opened a menu after Esc closed one";
    key("Escape Escape");

    // Start; the value display, put aside, stays where it was put when F2 hides and shows it.
    click(QPoint(menuBar.left() + 20, menuBar.center().y()));
    pause(300ms);
    sh("xdotool windowactivate --sync " + std::to_string(form1->id));
    key("F2");
    std::optional<XWindow> values = waitForWindow(QSize(604, 195), 5s);
    ASSERT_TRUE(values) << programLog();
    pause(300ms);
    sh("xdotool windowmove --sync " + std::to_string(values->id) + " 40 700");
    pause(400ms);
    const QPoint valuesPlace = windowInfo(values->id).rect.topLeft();
    sh("xdotool windowactivate --sync " + std::to_string(form1->id));
    key("F2");
    waitFor([&] { return !find(QSize(604, 195)); }, 3s);
    key("F2");
    values = waitForWindow(QSize(604, 195), 5s);
    ASSERT_TRUE(values);
    pause(400ms);
    shot("02-values-toggled");
    EXPECT_EQ(windowInfo(values->id).rect.topLeft(), valuesPlace)
        << "F2 put the value display somewhere else";

    // A key a few seconds into the drive, then the close: the value display goes with it.
    pause(1500ms);
    sh("xdotool windowactivate --sync " + std::to_string(form1->id));
    key("z");
    pause(300ms);
    sh("wmctrl -i -c " + std::to_string(form1->id));
    ASSERT_TRUE(waitForWindow(QSize(640, 480), 5s)) << programLog();
    closeReports();
    shot("03-title-after-drive");
    EXPECT_FALSE(find(QSize(604, 195))) << "the value display outlived its drive";

    // The next drive stands where the last one was, with the value display where it was put.
    click(home + QPoint(480, 372));
    form1 = waitForWindow(QSize(640, 459));
    ASSERT_TRUE(form1) << programLog();
    values = waitForWindow(QSize(604, 195), 3s);
    pause(800ms);
    shot("04-next-drive");
    EXPECT_EQ(windowInfo(form1->id).rect.topLeft(), firstPlace)
        << "the driving window did not come back where it was";
    ASSERT_TRUE(values) << "the value display open in the last drive did not come back";
    EXPECT_EQ(windowInfo(values->id).rect.topLeft(), valuesPlace);
    sh("wmctrl -i -c " + std::to_string(form1->id));
    ASSERT_TRUE(waitForWindow(QSize(640, 480), 5s)) << programLog();

    // The first drive replayed and closed before its key came; the drive after it records
    // only its own inputs.
    const std::filesystem::path recorded = newestDrive();
    ASSERT_FALSE(recorded.empty()) << "the drive was not recorded";
    {
        std::ifstream first(recorded);
        const std::string text((std::istreambuf_iterator<char>(first)),
                               std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("char 100"), std::string::npos) << "the d after the menu was lost";
    }
    click(home + QPoint(468, 459));
    const std::optional<XWindow> chooser = waitForOther();
    ASSERT_TRUE(chooser) << "Replay showed no file chooser";
    sh("xdotool windowactivate --sync " + std::to_string(chooser->id) + " type --delay 5 '" +
       recorded.string() + "'");
    key("Return");
    const std::optional<XWindow> replay = waitForWindow(QSize(640, 459), 5s);
    ASSERT_TRUE(replay) << programLog();
    pause(700ms);
    shot("05-replay");
    EXPECT_EQ(windowInfo(replay->id).name.rfind("Replay: train 789, ", 0), 0u)
        << "the replay's caption does not say it is one: " << windowInfo(replay->id).name;
    sh("xdotool windowactivate --sync " + std::to_string(replay->id));
    key("alt+F4");
    ASSERT_TRUE(waitForWindow(QSize(640, 480), 5s)) << programLog();
    closeReports();
    click(home + QPoint(480, 372));
    form1 = waitForWindow(QSize(640, 459));
    ASSERT_TRUE(form1) << programLog();
    pause(500ms);
    click(QPoint(form1->rect.left() + 20, form1->rect.top() + MenuBarHeight / 2));
    pause(500ms);
    // Through the first stop: the clock past the departure, the doors close once their sounds
    // have ended, and the train moves off.
    sh("xdotool windowactivate --sync " + std::to_string(form1->id));
    key("F10 F10 comma comma comma comma comma comma comma comma");
    pause(10s);
    key("z z z z z");
    pause(4s);
    shot("06-moved-off");
    sh("wmctrl -i -c " + std::to_string(form1->id));
    ASSERT_TRUE(waitForWindow(QSize(640, 480), 5s)) << programLog();
    closeReports();
    const std::filesystem::path next = newestDrive();
    ASSERT_NE(next, recorded);
    std::ifstream in(next);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t own = text.rfind("\ndrive ");
    ASSERT_NE(own, std::string::npos) << text;
    // Its own power keys come after its clock keys; the replayed drive's came before.
    const std::size_t clockKey = text.find("vkey 121", own);
    ASSERT_NE(clockKey, std::string::npos) << text;
    EXPECT_GT(text.find("char 122", own), clockKey)
        << "the replayed drive's key reached the next drive";
    std::filesystem::path figures = next;
    std::ifstream csvIn(figures.replace_extension(".csv"));
    const std::string csv((std::istreambuf_iterator<char>(csvIn)),
                          std::istreambuf_iterator<char>());
    EXPECT_NE(csv.find("\ndeparture,0,"), std::string::npos)
        << "the train did not leave the first station after a replay:\n"
        << csv;
    const auto figure = [&](const std::string& name) {
        const std::size_t at = csv.find("\n" + name + ",");
        const std::size_t end = csv.find('\n', at + 1);
        if (at == std::string::npos || end == std::string::npos) {
            return -1.0;
        }
        const std::string row = csv.substr(at + 1, end - at - 1);
        const std::size_t unit = row.rfind(',');
        return std::atof(row.substr(row.rfind(',', unit - 1) + 1).c_str());
    };
    EXPECT_GT(figure("door_time,0"), 0) << csv;
    EXPECT_LT(figure("door_time,0"), figure("drive_time") - 5)
        << "the doors did not close after a replay:\n"
        << csv;
}

// Small things of the title and the driving window: a key skips the movie, Esc closes the
// read-me, a drive closed before Start leaves no record and no report, a port that failed is
// not kept, and the zoom offers only what fits the screen and comes back at 1x in place.
TEST_F(DesktopTest, SmallThingsOfTheWindows) {
    const std::optional<XWindow> movie = waitForWindow(QSize(352, 240));
    ASSERT_TRUE(movie) << programLog();
    pause(300ms);
    sh("xdotool windowactivate --sync " + std::to_string(movie->id));
    key("space");
    std::optional<XWindow> title = waitForWindow(QSize(640, 480), 1500ms);
    ASSERT_TRUE(title) << "a key did not skip the movie";
    pause(2500ms);
    const QPoint home = title->rect.topLeft();

    click(home + QPoint(540, 459));
    const std::optional<XWindow> readme = waitForOther();
    ASSERT_TRUE(readme) << "HELP showed nothing";
    sh("xdotool windowactivate --sync " + std::to_string(readme->id));
    key("Escape");
    EXPECT_TRUE(waitFor([&] { return level(readme->id) < 0; }, 2s)) << "Esc left the read-me open";

    click(home + QPoint(480, 372));
    std::optional<XWindow> form1 = waitForWindow(QSize(640, 459));
    ASSERT_TRUE(form1) << programLog();
    pause(800ms);
    const QPoint place = windowInfo(form1->id).rect.topLeft();

    // COM2 does not open here: its box, and the port is not kept for the next drive.
    sh("xdotool windowactivate --sync " + std::to_string(form1->id));
    key("alt+c Up Up Up Return");
    const std::optional<XWindow> box = waitForOther();
    shot("01-com2-box");
    EXPECT_TRUE(box) << "no box for a port that does not open";
    closeBoxes();
    std::ifstream conf(shots / "config" / "evoruvozu" / "evoruvozu.conf");
    const std::string settings((std::istreambuf_iterator<char>(conf)),
                               std::istreambuf_iterator<char>());
    EXPECT_EQ(settings.find("COM2"), std::string::npos) << "the port that failed was saved";

    // 2x and 3x do not fit 1280 x 1024 with the frame: not offered; fit, then 1x in place.
    sh("xdotool windowactivate --sync " + std::to_string(form1->id));
    key("ctrl+3");
    pause(600ms);
    shot("02-zoom-3x");
    const QRect screen(0, 0, 1280, 1024);
    EXPECT_TRUE(screen.contains(windowInfo(form1->id).rect)) << "3x put the window off the screen";
    key("ctrl+0");
    pause(800ms);
    shot("03-zoom-fit");
    EXPECT_TRUE(screen.contains(windowInfo(form1->id).rect)) << "fit is not inside the screen";
    key("ctrl+1");
    pause(800ms);
    shot("04-zoom-1x");
    EXPECT_EQ(windowInfo(form1->id).rect, QRect(place, QSize(640, 459)))
        << "1x did not come back where the window stood";

    // Closed before Start: no report and no record.
    sh("wmctrl -i -c " + std::to_string(form1->id));
    ASSERT_TRUE(waitForWindow(QSize(640, 480), 5s)) << programLog();
    EXPECT_FALSE(
        waitFor([&] { return sh("wmctrl -l").find("Drive report") != std::string::npos; }, 1500ms))
        << "a drive that never started has a report";
    EXPECT_TRUE(newestDrive().empty()) << "a drive that never started was recorded";

    // "Route studio…" opens the route of the scenario open in the title window.
    click(home + QPoint(162, 459));
    EXPECT_TRUE(waitFor(
        [&] {
            for (const XWindow& w : desktop.stacking()) {
                if (w.name.find("789_line.txt") != std::string::npos &&
                    w.name.find("Route studio") != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        8s))
        << "the route studio did not open the current scenario: " << sh("wmctrl -l");
    shot("05-studio");
}

// The value display and the help, put aside, come back exactly where they were put at every
// program start; when they come back with the next drive, the driving window keeps the keys.
TEST_F(DesktopTest, SideWindowsKeepTheirPlaceOverProgramStarts) {
    QPoint valuesPlace;
    QPoint helpPlace;
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE("program start " + std::to_string(start + 1));
        if (start > 0) {
            startProgram();
        }
        const std::optional<XWindow> movie = waitForWindow(QSize(352, 240));
        ASSERT_TRUE(movie) << programLog();
        click(movie->rect.center());
        const std::optional<XWindow> title = waitForWindow(QSize(640, 480));
        ASSERT_TRUE(title) << programLog();
        pause(2500ms);
        const QPoint home = title->rect.topLeft();
        click(home + QPoint(480, 372));
        std::optional<XWindow> form1 = waitForWindow(QSize(640, 459));
        ASSERT_TRUE(form1) << programLog();
        pause(500ms);
        sh("xdotool windowactivate --sync " + std::to_string(form1->id));
        key("F2 F3");
        std::optional<XWindow> values = waitForWindow(QSize(604, 195), 5s);
        std::optional<XWindow> help = waitForWindow(QSize(227, 331), 5s);
        ASSERT_TRUE(values && help) << programLog();
        pause(600ms);
        if (start == 0) {
            sh("xdotool windowmove --sync " + std::to_string(values->id) + " 40 700");
            sh("xdotool windowmove --sync " + std::to_string(help->id) + " 1000 80");
            pause(400ms);
            valuesPlace = windowInfo(values->id).rect.topLeft();
            helpPlace = windowInfo(help->id).rect.topLeft();

            // The next drive opens them again; the keys stay with the driving window.
            sh("wmctrl -i -c " + std::to_string(form1->id));
            ASSERT_TRUE(waitForWindow(QSize(640, 480), 5s)) << programLog();
            click(home + QPoint(480, 372));
            form1 = waitForWindow(QSize(640, 459));
            ASSERT_TRUE(form1) << programLog();
            ASSERT_TRUE(waitForWindow(QSize(604, 195), 5s));
            pause(800ms);
            shot("01-side-windows-again");
            EXPECT_EQ(std::stoul(sh("xdotool getactivewindow")), form1->id)
                << "a side window took the keys from the driving window";
            key("alt+s"); // Start, from the keyboard at once
            EXPECT_TRUE(waitFor(
                [&] {
                    std::ifstream in(newestDrive());
                    const std::string text((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
                    return text.find(" start\n") != std::string::npos;
                },
                2s))
                << "Alt+S did not start the drive with the side windows back";
            sh("wmctrl -i -c " + std::to_string(form1->id));
            ASSERT_TRUE(waitForWindow(QSize(640, 480), 5s)) << programLog();
            closeReports();
        } else {
            shot("0" + std::to_string(start + 1) + "-side-windows");
            EXPECT_EQ(windowInfo(values->id).rect.topLeft(), valuesPlace);
            EXPECT_EQ(windowInfo(help->id).rect.topLeft(), helpPlace);
            sh("wmctrl -i -c " + std::to_string(form1->id));
            ASSERT_TRUE(waitForWindow(QSize(640, 480), 5s)) << programLog();
        }
        click(home + QPoint(608, 459)); // Quit
        int status = -1;
        ASSERT_TRUE(waitFor([&] { return waitpid(program, &status, WNOHANG) == program; }, 5s))
            << "Quit did not end the program";
        program = 0;
    }
}

// A home cab's builder turns the remote cab on from the View menu: nothing listens before,
// the box stands above the driving window, and once ticked the panel's address answers with
// its token and refuses a request without it; with other devices allowed the box shows the
// QR code of the address.
TEST_F(DesktopTest, RemoteCabFromTheViewMenu) {
    const std::optional<XWindow> movie = waitForWindow(QSize(352, 240));
    ASSERT_TRUE(movie) << programLog();
    click(movie->rect.center());
    std::optional<XWindow> title = waitForWindow(QSize(640, 480));
    ASSERT_TRUE(title) << programLog();
    pause(2500ms);
    click(title->rect.topLeft() + QPoint(480, 372));
    std::optional<XWindow> form1 = waitForWindow(QSize(640, 459));
    ASSERT_TRUE(form1) << programLog();
    pause(800ms);

    // A port of this run's own, in its settings before the box reads them.
    const std::string port = sh("/usr/bin/python3 -c \"import socket; s = socket.socket(); "
                                "s.bind(('127.0.0.1', 0)); print(s.getsockname()[1])\"")
                                 .substr(0, 5);
    const int portNumber = std::stoi(port);
    std::ofstream(shots / "config" / "evoruvozu" / "evoruvozu.conf", std::ios::app)
        << "\n[remote]\nport=" << portNumber << "\n";
    const auto status = [&](const std::string& query) {
        return sh("/usr/bin/python3 -c \"import urllib.request, urllib.error\ntry:\n print("
                  "urllib.request.urlopen('http://127.0.0.1:" +
                  std::to_string(portNumber) + "/api/state" + query +
                  "').status)\nexcept urllib.error.HTTPError as e:\n print(e.code)\nexcept "
                  "Exception:\n print('none')\"");
    };
    EXPECT_EQ(status(""), "none\n") << "something listens before the user asked";

    // View is the menu right of Controller (its first entry opens a list, the second does
    // not); the remote cab is View's last entry.
    key("alt+c");
    pause(300ms);
    key("Down Right");
    pause(300ms);
    shot("00c");
    key("Up Return");
    const std::optional<XWindow> box = waitForOther();
    ASSERT_TRUE(box) << programLog();
    pause(500ms);
    EXPECT_GT(level(box->id), level(form1->id)) << "the box is under the driving window";
    QImage screen = shot("01-remote-box");
    EXPECT_TRUE(readable(look(screen, windowInfo(box->id).rect))) << "the box cannot be read";

    key("space"); // the first control: turn it on
    std::string token;
    waitFor(
        [&] {
            const std::string text = programLog();
            const std::string lead = "remote cab: http://127.0.0.1:" + port + "/?token=";
            const auto at = text.find(lead);
            if (at != std::string::npos) {
                token = text.substr(at + lead.size(), 32);
            }
            return token.size() == 32;
        },
        3s);
    ASSERT_EQ(token.size(), 32u) << programLog();
    EXPECT_EQ(status("?token=" + token), "200\n");
    EXPECT_EQ(status("?token=0123456789abcdef0123456789abcdef"), "401\n");

    key("Tab Tab space"); // allow other devices
    pause(800ms);
    const XWindow grown = windowInfo(box->id);
    EXPECT_GT(grown.rect.height(), box->rect.height() + 150) << "no QR code came up";
    screen = shot("02-remote-box-qr");
    // The code: black modules on white, in the box's lower half.
    const QRect lower(grown.rect.left(), grown.rect.center().y() - 60, grown.rect.width(), 120);
    const Look code = look(screen, lower);
    EXPECT_LT(code.darkest, 40);
    EXPECT_GT(code.brightest, 215);

    key("Escape");
    EXPECT_TRUE(waitFor([&] { return level(box->id) < 0; }, 3s)) << "Esc left the box up";
}

// Data files changed between drives: a route video gone shows no picture (not the last drive's)
// and is named below the cab; a train file that does not read gives its box and the title
// again, never a driving window.
TEST_F(ChangedScenarioTest, AMissingVideoAndABrokenTrainFile) {
    const std::optional<XWindow> movie = waitForWindow(QSize(352, 240));
    ASSERT_TRUE(movie) << programLog();
    click(movie->rect.center());
    const std::optional<XWindow> title = waitForWindow(QSize(640, 480));
    ASSERT_TRUE(title) << programLog();
    pause(2500ms);
    const QPoint home = title->rect.topLeft();

    click(home + QPoint(480, 372));
    std::optional<XWindow> form1 = waitForWindow(QSize(640, 459));
    ASSERT_TRUE(form1) << programLog();
    pause(1000ms);
    sh("wmctrl -i -c " + std::to_string(form1->id));
    ASSERT_TRUE(waitForWindow(QSize(640, 480), 5s)) << programLog();

    std::filesystem::remove(copy / "video" / "789.avi");
    click(home + QPoint(480, 372));
    // The status area below the cab makes the window taller.
    std::optional<XWindow> shown;
    waitFor(
        [&] {
            for (const XWindow& w : desktop.stacking()) {
                if (w.rect.width() == 640 && w.rect.height() > 459 && w.rect.height() < 498) {
                    shown = w;
                }
            }
            return shown.has_value();
        },
        10s);
    ASSERT_TRUE(shown) << "no driving window with a status area" << programLog();
    pause(1000ms);
    const QImage screen = shot("01-no-video");
    const QRect video(shown->rect.topLeft() + QPoint(0, MenuBarHeight), QSize(480, 240));
    EXPECT_LT(look(screen, video).brightest, 16) << "the video area shows a picture";
    const QRect status(shown->rect.left(), shown->rect.top() + MenuBarHeight + 440, 640,
                       shown->rect.height() - MenuBarHeight - 440);
    EXPECT_TRUE(readable(look(screen, status))) << "the status area says nothing";
    sh("wmctrl -i -c " + std::to_string(shown->id));
    ASSERT_TRUE(waitForWindow(QSize(640, 480), 5s)) << programLog();

    {
        std::ifstream in(copy / "701_train.txt", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::size_t at = text.find("[Power]\r\n4\r\n");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 11, "[Power]\r\n4x");
        std::filesystem::remove(copy / "701_train.txt");
        std::ofstream(copy / "701_train.txt", std::ios::binary) << text;
    }
    click(home + QPoint(480, 420));
    const std::optional<XWindow> box = waitForOther();
    shot("02-error-box");
    ASSERT_TRUE(box) << "no error box";
    closeBoxes();
    pause(800ms);
    shot("03-title-again");
    EXPECT_FALSE(find(QSize(640, 459))) << "a driving window came after the error box";
    const std::optional<XWindow> back = waitForWindow(QSize(640, 480), 3s);
    ASSERT_TRUE(back) << programLog();
    EXPECT_EQ(windowInfo(back->id).rect.topLeft(), home);
}

} // namespace evo::desktop
