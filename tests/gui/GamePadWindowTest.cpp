// The driving window with real SDL: virtual joysticks with the USB ids of real controllers.
#include <QElapsedTimer>
#include <QMenu>

#include "controls/GamePad.h"
#include "devices/SdlPads.h"
#include "gui/GuiFixture.h"
#include "gui/driving/GamePadPoller.h"
#include "record/DriveRecorder.h"

namespace evo {
namespace {

class GamePadWindowTest : public GuiFixture {
protected:
    std::unique_ptr<DrivingWindow> window;

    void open() {
        ps->train.TrainPrefix = "789";
        window = std::make_unique<DrivingWindow>(*ps, host);
        window->show();
    }
    void TearDown() override {
        window.reset();
        GuiFixture::TearDown();
    }

    void poll() { window->gamePads()->poll(); }

    // Runs the event loop until `done` or half a second has passed.
    void settle(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 500) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    QString menuTitle() const { return window->gamePads()->menu()->title(); }

    std::pair<int, int> handle() {
        std::lock_guard<std::mutex> guard(ps->lock);
        return {ps->train.PowerNotch, ps->train.BrakeNotch};
    }
};

// Every notch of the one-handle controller moves the handle as the master controller's table
// line of that notch does; the menu names the controller; unplugged, it brakes and says so.
TEST_F(GamePadWindowTest, AOneHandleControllerDrivesTheWindowAndUnpluggedItBrakes) {
    open();
    EXPECT_EQ(menuTitle(), "Game controller: none");
    EXPECT_EQ(window->gamePads()->interval(), GamePadPoller::IdleInterval);
    {
        SdlVirtualPad device(0x0F0D, 0x00C1, "One handle", 4, 14, 1, false);
        device.setAxis(OneHandleAxis, sdlAxisValue(0x80));
        poll();
        EXPECT_EQ(menuTitle(), "Game controller: One handle");
        EXPECT_EQ(window->gamePads()->interval(), GamePadPoller::BusyInterval);
        // The emergency end is the train's own emergency notch; the others are fixed places.
        const int eb = -ps->trainFile.Brake;
        const std::pair<int, int> lines[] = {{0, eb}, {0, -8}, {0, -7}, {0, -6}, {0, -5},
                                             {0, -4}, {0, -3}, {0, -2}, {0, -1}, {0, 0},
                                             {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0}};
        for (int i = 0; i < 15; ++i) {
            SCOPED_TRACE(OneHandleNotches[i].name);
            device.setAxis(OneHandleAxis, sdlAxisValue(OneHandleNotches[i].byte));
            poll();
            EXPECT_EQ(handle(), lines[i]);
        }
    }
    poll();
    EXPECT_EQ(handle(), std::make_pair(0, -ps->trainFile.Brake)); // the train's own EB
    settle([&] { return !boxes.empty(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "コントローラが外れました\nOne handle");
    EXPECT_EQ(menuTitle(), "Game controller: none");
    window->close();
}

// A controller plugged in before the window opens is in use and named at once.
TEST_F(GamePadWindowTest, AControllerPresentAtTheStartIsNamed) {
    SdlVirtualPad device(0x0F0D, 0x00C1, "One handle", 4, 14, 1, false);
    device.setAxis(OneHandleAxis, sdlAxisValue(0x49)); // B3
    open();
    settle([&] { return menuTitle() != "Game controller: none"; });
    EXPECT_EQ(menuTitle(), "Game controller: One handle");
    EXPECT_EQ(handle(), std::make_pair(0, -3));
    window->close();
}

TEST_F(GamePadWindowTest, TheMenuListsTheControllersAndPicksAnother) {
    open();
    SdlVirtualPad pad(0x045E, 0x028E, "Virtual pad", 6, 15, 0, true);
    SdlVirtualPad device(0x0F0D, 0x00C1, "One handle", 4, 14, 1, false);
    SdlVirtualPad stick(0x1234, 0x5678, "Stick", 2, 2, 0, false);
    device.setAxis(OneHandleAxis, sdlAxisValue(0xB7)); // P2
    poll();
    EXPECT_EQ(menuTitle(), "Game controller: Virtual pad");
    QStringList texts;
    QAction* pick = nullptr;
    for (QAction* a : window->gamePads()->menu()->actions()) {
        texts << a->text();
        if (a->text() == "One handle") {
            pick = a;
        }
        if (a->text() == "Stick (no mapping)") {
            EXPECT_FALSE(a->isEnabled());
        }
        EXPECT_EQ(a->isChecked(), a->text() == "Virtual pad");
    }
    EXPECT_EQ(texts, QStringList({"Virtual pad", "One handle", "Stick (no mapping)"}));
    ASSERT_NE(pick, nullptr);
    pick->trigger();
    EXPECT_EQ(menuTitle(), "Game controller: One handle");
    EXPECT_EQ(handle(), std::make_pair(2, 0)); // the handle takes the position it reports
    window->close();
}

// The drive recorder writes a controller's actions down as the inputs they became.
TEST_F(GamePadWindowTest, TheDriveRecorderGetsTheControllersInputs) {
    std::string lines;
    DriveRecorder recorder([&](std::string_view line) { (lines += line) += "\n"; });
    recorder.beginDrive(*ps, 1);
    ps->recorder = &recorder;
    open();
    SdlVirtualPad pad(0x045E, 0x028E, "Virtual pad", 6, 15, 0, true);
    poll();
    pad.setButton(12, true); // D-pad down: a wheel step towards power
    poll();
    pad.setButton(6, true); // Start: the reverser towards forward, table line 17
    poll();
    {
        std::lock_guard<std::mutex> guard(ps->lock);
        recorder.endDrive();
        ps->recorder = nullptr;
    }
    EXPECT_NE(lines.find(formatDriveInput({.kind = DriveInput::Kind::WheelDown})),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find(formatDriveInput({.kind = DriveInput::Kind::MasconLine, .code = 17})),
              std::string::npos)
        << lines;
    window->close();
}

// A mapping file in the scenario folder with a bad entry is reported with its file and line.
TEST_F(GamePadWindowTest, ABadMappingFileIsReportedWithItsLine) {
    std::ofstream(dir / "controllers.txt") << "[Controller]\n045E:028E\n[Button]\n0\nhonk\n#\n";
    open();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find("'honk' はコントローラの操作ではありません"), std::string::npos)
        << boxes[0];
    EXPECT_NE(boxes[0].find("controllers.txt:5"), std::string::npos) << boxes[0];
    window->close();
}

} // namespace
} // namespace evo
