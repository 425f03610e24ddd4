#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QWheelEvent>

#include <filesystem>
#include <fstream>

#include "controls/Keyboard.h"
#include "devices/QtSerialPort.h"
#include "gui/DesktopSettings.h"
#include "gui/GuiFixture.h"
#include "gui/driving/OtherWindows.h"
#include "gui/driving/QtStepTimers.h"
#include "media/FFmpegVideoReader.h"
#include "platform/SerialPort.h"
#include "shell/Form1.h"
#include "support/PtyPair.h"

namespace evo {

namespace {

class DrivingWindowTest : public GuiFixture {
protected:
    std::unique_ptr<DrivingWindow> window;
    std::unique_ptr<TForm3Window> form3;
    std::unique_ptr<TForm4Window> form4;

    void SetUp() override {
        GuiFixture::SetUp();
        form3 = std::make_unique<TForm3Window>();
        form4 = std::make_unique<TForm4Window>();
    }

    // A window closing its port posts the box that says so; it shows (and is closed) while
    // the host of this test still lives, not in the next test.
    void TearDown() override {
        window.reset();
        pump(60);
        GuiFixture::TearDown();
    }

    void open(const char* prefix = "789") {
        ps->train.TrainPrefix = prefix;
        window = std::make_unique<DrivingWindow>(*ps, host, form3.get(), form4.get());
        window->show();
    }

    QStringList menuTitles() const {
        QStringList titles;
        for (QAction* a : window->menuBar()->actions()) {
            titles << a->text();
        }
        return titles;
    }
    QStringList items(const char* menu) const {
        QStringList list;
        for (QAction* a : window->menuBar()->actions()) {
            if (a->objectName() == menu && a->menu()) {
                for (QAction* item : a->menu()->actions()) {
                    list << item->text();
                }
            }
        }
        return list;
    }
    QAction* action(const char* name) const { return window->findChild<QAction*>(name); }

    void key(int qtKey, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
        QApplication::sendEvent(window.get(), &press);
    }
    void wheel(int delta) {
        QWheelEvent e(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.get(), &e);
    }
};

// In English the menu bar shows the program's own captions, whatever string.txt gives; the
// stations stay as the route file names them.
TEST_F(DrivingWindowTest, EnglishMenusAreTheProgramsOwn) {
    QLocale::setDefault(QLocale(QLocale::English));
    open();
    EXPECT_EQ(menuTitles(), QStringList({"&Start", "&Move to station", "&Display", "&Controller",
                                         "&View", "S&ound", "&Pause (P)"}));
    EXPECT_EQ(items("GoTo1"), QStringList({"Alpha", "Beta"}));
    EXPECT_EQ(items("Show1"), QStringList({"&Key help"}));
    EXPECT_EQ(items("Controller1"), QStringList({"Game controller: none", "", "COM1", "COM2",
                                                 "Setup", "Connect (COM1)"}));
    QLocale::setDefault(QLocale::c());
}

// In Japanese the menus are the form's: the design captions, or string.txt's.
TEST_F(DrivingWindowTest, LayoutCaptionAndMenusComeFromTheModels) {
    QLocale::setDefault(QLocale(QLocale::Japanese));
    open();
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(window->windowTitle(), "Viziz Evoruvozu");
    EXPECT_EQ(window->canvas()->size(), QSize(640, 440));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()); // fixed size
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // The start caption comes from string.txt; the last station gets no command.
    // The window's own View and Sound menus follow the models' menus.
    EXPECT_EQ(menuTitles(), QStringList({"Go(&S)", "Move", "Display", "Controller(&C)", "&View",
                                         "S&ound", "&Pause (P)"}));
    EXPECT_EQ(items("GoTo1"), QStringList({"Alpha", "Beta"}));
    EXPECT_EQ(items("Show1"), QStringList({"操作説明(&H)"}));
    EXPECT_EQ(items("Controller1"), QStringList({"Game controller: none", "", "COM1", "COM2",
                                                 "Setup", "Connect (COM1)"}));
    EXPECT_EQ(ps->form1->Label4.caption, "Alpha");
    EXPECT_EQ(ps->form1->Label1.caption, "FWD-T");

    // The painted window: the cab panel below the video area, the reverser text in white.
    const QImage shot = window->canvas()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(20, 300)), QColor(0, 0, 200));
    EXPECT_EQ(QColor(shot.pixel(20, 100)), QColor(Qt::black));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(DrivingWindowTest, StartTwiceRunsEachStepOnceAndClosingStopsThem) {
    open();
    QAction* start = action("start1");
    ASSERT_NE(start, nullptr);
    start->trigger();
    start->trigger();
    EXPECT_TRUE(window->timers().fastRunning());
    EXPECT_TRUE(window->timers().slowRunning());
    EXPECT_EQ(ps->train.WaitingForStart, 0);
    pump(350);
    int steps = 0;
    {
        std::lock_guard<std::mutex> guard(ps->lock);
        steps = ps->train.StepCount;
    }
    // One slow step per 100 ms: a second timer would double the count.
    EXPECT_GE(steps, 2);
    EXPECT_LE(steps, 4);
    window->close();
    EXPECT_FALSE(window->timers().fastRunning());
    EXPECT_FALSE(window->timers().slowRunning());
    EXPECT_TRUE(window->form().closed());
}

TEST_F(DrivingWindowTest, ClosingBeforeStartIsQuiet) {
    open();
    EXPECT_TRUE(window->timers().idleInstalled());
    window->close();
    EXPECT_TRUE(window->form().closed());
    EXPECT_FALSE(window->timers().idleInstalled());
    EXPECT_FALSE(window->timers().fastRunning());
    EXPECT_EQ(ps->train.StepCount, 0);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(DrivingWindowTest, BackPictureClosesTheWindow) {
    open();
    const QPointF inside(625, 425);
    QMouseEvent press(QEvent::MouseButtonPress, inside, inside, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent outside(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->canvas(), &outside);
    EXPECT_TRUE(window->isVisible());
    QApplication::sendEvent(window->canvas(), &press);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->form().closed());
}

TEST_F(DrivingWindowTest, KeysAndWheelReachTheHandlers) {
    open();
    const int eb = ps->train.BrakeNotch;
    ASSERT_LT(eb, 0);
    wheel(-120); // towards the user: a step towards power
    EXPECT_EQ(ps->train.BrakeNotch, eb + 1);
    wheel(120); // away: back towards brake
    EXPECT_EQ(ps->train.BrakeNotch, eb);
    wheel(-60); // half a step does nothing yet
    EXPECT_EQ(ps->train.BrakeNotch, eb);
    wheel(-60);
    EXPECT_EQ(ps->train.BrakeNotch, eb + 1);

    key(Qt::Key_F12); // Speed += 10 km/h
    EXPECT_EQ(ps->train.Speed.raw, 100000);
    key(Qt::Key_F3); // the help window
    EXPECT_TRUE(form4->isVisible());
    key(Qt::Key_F3);
    EXPECT_FALSE(form4->isVisible());
    key(Qt::Key_F2);
    EXPECT_TRUE(form3->isVisible());
    action("menu_d1")->trigger();
    EXPECT_TRUE(form4->isVisible());
    window->close();
}

// COM1 and COM2 name the port and then open it; a port that does not exist is named with its
// device and the system's reason, stays closed, and is neither ticked nor saved.
TEST_F(DrivingWindowTest, ControllerMenuNamesThePortAndReportsAFailedOpen) {
    if (std::filesystem::exists(serialDeviceName("COM2"))) {
        GTEST_SKIP() << "this machine has a COM2";
    }
    DesktopSettings settings(QString::fromStdString((dir / "settings.conf").string()));
    ps->train.TrainPrefix = "789";
    window =
        std::make_unique<DrivingWindow>(*ps, host, form3.get(), form4.get(), nullptr, &settings);
    window->show();
    ASSERT_NE(ps->serial, nullptr);
    EXPECT_EQ(ps->serial->portName(), "COM1");
    action("COM21")->trigger();
    EXPECT_EQ(ps->serial->portName(), "COM2");
    EXPECT_FALSE(ps->serial->isOpen());
    action("Connect1")->trigger();
    EXPECT_EQ(ps->serial->portName(), "COM2");
    EXPECT_FALSE(ps->serial->isOpen());
    ASSERT_EQ(boxes.size(), 2u);
    for (const std::string& box : boxes) {
        EXPECT_EQ(box, "Cannot open serial port COM2 (/dev/ttyS1): No such file or directory");
    }
    EXPECT_FALSE(action("COM21")->isChecked());
    EXPECT_EQ(action("Connect1")->text(), "Connect (COM2)");
    EXPECT_EQ(settings.values().serialPort, "");

    // A port that opens is ticked when it is COM1 or COM2, "Connect" becomes "Disconnect", and
    // it is the one saved.
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ps->serial->setPortName(pty.slave());
    action("Connect1")->trigger();
    ASSERT_TRUE(ps->serial->isOpen());
    EXPECT_EQ(action("Connect1")->text(),
              QString::fromStdString("Disconnect (" + pty.slave() + ")"));
    EXPECT_FALSE(action("COM11")->isChecked());
    EXPECT_FALSE(action("COM21")->isChecked());
    EXPECT_EQ(settings.values().serialPort, pty.slave());
    action("Connect1")->trigger();
    EXPECT_FALSE(ps->serial->isOpen());
    EXPECT_EQ(action("Connect1")->text(), QString::fromStdString("Connect (" + pty.slave() + ")"));
    pump(50); // the closing's box, posted to come after this handler
    window->close();
    window.reset(); // before the settings it keeps
}

// The controller unplugged mid-drive (the other end of a pseudo-terminal closes): the box says
// so and why, the port is closed, and one "Connect" opens the device plugged in again.
TEST_F(DrivingWindowTest, AnUnpluggedControllerIsReportedAndOneConnectReopensIt) {
    auto pty = std::make_unique<PtyPair>();
    ASSERT_TRUE(pty->ok());
    open();
    action("start1")->trigger();
    auto lastChunk = [&] {
        std::lock_guard<std::mutex> guard(ps->lock);
        return ps->presentation.form3.caption;
    };
    ps->serial->setPortName(pty->slave());
    action("Connect1")->trigger();
    ASSERT_TRUE(ps->serial->isOpen());
    pty->send("HELLO");
    for (int i = 0; i < 100 && lastChunk() != "HELLO"; ++i) {
        pump(20);
    }
    EXPECT_EQ(lastChunk(), "HELLO");

    const std::string slave = pty->slave();
    pty.reset();
    for (int i = 0; i < 100 && (ps->serial->isOpen() || boxes.size() < 2); ++i) {
        pump(20);
    }
    EXPECT_FALSE(ps->serial->isOpen());
    EXPECT_EQ(action("Connect1")->text().left(8), "Connect "); // no longer "Disconnect"
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Connected to the controller.");
    EXPECT_EQ(boxes[1].rfind("Disconnected from the controller.\n" + slave + ": ", 0), 0u)
        << boxes[1];

    PtyPair again;
    ASSERT_TRUE(again.ok());
    ps->serial->setPortName(again.slave());
    action("Connect1")->trigger();
    EXPECT_TRUE(ps->serial->isOpen());
    again.send("AGAIN");
    for (int i = 0; i < 100 && lastChunk() != "AGAIN"; ++i) {
        pump(20);
    }
    EXPECT_EQ(lastChunk(), "AGAIN");
    window->close();
}

// The serial controller going away while in a power notch applies the emergency brake, as a
// game controller unplugged does: the last notch it sent does not drive on.
TEST_F(DrivingWindowTest, ALostSerialControllerAppliesTheEmergencyBrake) {
    auto pty = std::make_unique<PtyPair>();
    ASSERT_TRUE(pty->ok());
    open();
    action("start1")->trigger();
    std::string p3;
    int brake = 0;
    {
        std::lock_guard<std::mutex> guard(ps->lock);
        ps->mascon.rows[2] = p3 = "P3"; // the controller map's third power notch
        brake = ps->trainFile.Brake;
    }
    ps->serial->setPortName(pty->slave());
    action("Connect1")->trigger();
    ASSERT_TRUE(ps->serial->isOpen());
    auto power = [&] {
        std::lock_guard<std::mutex> guard(ps->lock);
        return ps->train.PowerNotch;
    };
    pty->send(p3);
    for (int i = 0; i < 100 && power() != 3; ++i) {
        pump(20);
    }
    ASSERT_EQ(power(), 3);
    pty.reset();
    for (int i = 0; i < 100 && ps->serial->isOpen(); ++i) {
        pump(20);
    }
    ASSERT_FALSE(ps->serial->isOpen());
    std::lock_guard<std::mutex> guard(ps->lock);
    EXPECT_EQ(ps->train.PowerNotch, 0);
    EXPECT_EQ(ps->train.BrakeNotch, -brake);
}

TEST_F(DrivingWindowTest, SideWindowsHaveTheirCaptions) {
    EXPECT_EQ(form3->windowTitle(), "Value Display");
    EXPECT_EQ(form4->windowTitle(), "Help");
    EXPECT_FALSE(form3->isVisible());
    EXPECT_FALSE(form4->isVisible());
}

// A route video gone since the last drive: the video area shows the empty picture, not the
// last drive's, and the status area names the file once, without a box.
TEST_F(DrivingWindowTest, AMissingRouteVideoShowsNothingAndSaysWhich) {
    FFmpegVideoReader video;
    ps->video = &video;
    const std::filesystem::path movie = dir / "video" / "route.avi";
    std::filesystem::create_directories(movie.parent_path());
    ASSERT_TRUE(writeMovie(movie.string(), 10, 480, 240, 30));
    std::ofstream(dir / "789_line.txt", std::ios::binary | std::ios::app)
        << "[Path]\r\nvideo\\route.avi\r\n";
    const auto surfaceGrey = [&] {
        std::lock_guard<std::mutex> guard(ps->lock);
        const auto& surface = ps->presentation.FrameSurface;
        return surface && !surface->empty() ? qGray(surface->pixels[120 * 480 + 240]) : -1;
    };
    ps->train.DisplayFrame = 5; // a grey frame
    open();
    for (int i = 0; i < 100 && surfaceGrey() <= 50; ++i) {
        pump(10);
    }
    EXPECT_GT(surfaceGrey(), 50) << "the video showed no frame";
    EXPECT_TRUE(window->notice().isEmpty());
    window->close();

    std::filesystem::remove(movie);
    open();
    pump(100);
    EXPECT_EQ(surfaceGrey(), 0) << "the last drive's picture stayed";
    EXPECT_TRUE(window->notice().contains(QStringLiteral("video\\route.avi")))
        << window->notice().toStdString();
    EXPECT_TRUE(window->notice().contains(QStringLiteral("not found")));
    ASSERT_NE(window->statusBar(), nullptr);
    EXPECT_EQ(window->statusBar()->currentMessage(), window->notice());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    window->close();
    ps->video = nullptr;
}

} // namespace

} // namespace evo
