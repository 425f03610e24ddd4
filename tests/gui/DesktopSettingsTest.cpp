/*
 * Stores desktop settings in files under the fixture's folder and reads them back, checking full
 * round trips, fallbacks for bad values and the default location. In each test the writing object
 * dies at the end of an inner scope before another object opens the same file. The first two tests
 * write through a plain QSettings and read through DesktopSettings as well, so the free functions
 * and the class must agree on keys and formats.
 */
#include <QSettings>

#include <cstdlib>
#include <filesystem>

#include "gui/DesktopSettings.h"
#include "gui/GuiFixture.h"

namespace evo {

namespace {

using DesktopSettingsTest = GuiFixture;

// Every value comes back as it was written, through a fresh store on the same file.
TEST_F(DesktopSettingsTest, EveryValueRoundTrips) {
    const QString file = QString::fromStdString((dir / "evo.conf").string());
    UserSettings written;
    written.lastFolder = "/routes/éast line";
    written.recentFolders = {"/routes/éast line", "/routes/b"};
    written.serialPort = "/dev/ttyUSB0";
    // 7 data bits and parity 'O' differ from the fallbacks 8 and 'E' in the next test, so a field
    // lost on the way cannot pass as a default.
    written.serial = SerialSettings{9600, 7, 'O', 2, false, true};
    written.zoom = "1.5";
    written.fullScreen = true;
    written.volume = 40;
    written.muted = true;
    // The negative x must keep its sign.
    written.windowPositions = {{"Form5", QPoint(10, 20)}, {"Form1", QPoint(-5, 300)}};
    {
        QSettings store(file, QSettings::IniFormat);
        writeUserSettings(store, written);
    }
    QSettings again(file, QSettings::IniFormat);
    const UserSettings read = readUserSettings(again);
    EXPECT_EQ(read.lastFolder, written.lastFolder);
    EXPECT_EQ(read.recentFolders, written.recentFolders);
    EXPECT_EQ(read.serialPort, written.serialPort);
    // Dereferencing an empty optional is undefined, so the test stops here if no serial settings
    // came back.
    ASSERT_TRUE(read.serial.has_value());
    EXPECT_EQ(read.serial->baudRate, 9600);
    EXPECT_EQ(read.serial->dataBits, 7);
    EXPECT_EQ(read.serial->parity, 'O');
    EXPECT_EQ(read.serial->stopBits, 2);
    EXPECT_FALSE(read.serial->hardwareFlow);
    EXPECT_TRUE(read.serial->softwareFlow);
    EXPECT_EQ(read.zoom, "1.5");
    EXPECT_TRUE(read.fullScreen);
    EXPECT_EQ(read.volume, 40);
    EXPECT_TRUE(read.muted);
    EXPECT_EQ(read.windowPositions.size(), 2u);
    DesktopSettings settings(file);
    EXPECT_EQ(settings.windowPosition("Form1"), QPoint(-5, 300));
    // A window that was never saved gives no position, not a point at 0, 0.
    EXPECT_FALSE(settings.windowPosition("Form3").has_value());
}

// A hand-edited or damaged file gives the defaults, never values outside their ranges.
TEST_F(DesktopSettingsTest, BadValuesFallBackToDefaults) {
    const QString file = QString::fromStdString((dir / "bad.conf").string());
    {
        QSettings store(file, QSettings::IniFormat);
        store.setValue("view/zoom", "7");
        store.setValue("sound/volume", 250);
        // A usable baud rate stands beside two bad fields: the serial settings must still be
        // present, with only parity and data bits replaced.
        store.setValue("serial/baudRate", 19200);
        store.setValue("serial/parity", "X");
        store.setValue("serial/dataBits", 12);
    }
    DesktopSettings settings(file);
    EXPECT_EQ(settings.values().zoom, "1");
    EXPECT_EQ(settings.values().volume, 100);
    ASSERT_TRUE(settings.values().serial.has_value());
    EXPECT_EQ(settings.values().serial->parity, 'E');
    EXPECT_EQ(settings.values().serial->dataBits, 8);
    EXPECT_FALSE(settings.values().muted);
}

// The program's own store is the desktop's usual place: $XDG_CONFIG_HOME/evoruvozu.
TEST_F(DesktopSettingsTest, TheStoreLivesUnderXdgConfigHome) {
    const std::filesystem::path config = dir / "config";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    {
        // No path is passed, so the environment variable must be set before this constructor runs.
        DesktopSettings settings;
        settings.folderUsed("/routes/a");
        settings.folderUsed("/routes/b");
        // Using a folder again moves it to the front without a duplicate: a, b, a leaves a, b.
        settings.folderUsed("/routes/a");
        settings.setVolume(70);
        settings.setMuted(true);
    }
    EXPECT_TRUE(std::filesystem::exists(config / "evoruvozu" / "evoruvozu.conf"));
    DesktopSettings again;
    EXPECT_EQ(again.values().lastFolder, "/routes/a");
    EXPECT_EQ(again.values().recentFolders, (std::vector<std::string>{"/routes/a", "/routes/b"}));
    EXPECT_EQ(again.values().volume, 70);
    EXPECT_TRUE(again.values().muted);
}

} // namespace

} // namespace evo
