/*
 * Takes the title window through a change of scenario folder, a refused folder, the route studio
 * button and a second start. Each test begins with open(), which also ends the movie, so it starts
 * on the title with its buttons. otherFolder() builds a second scenario on disk and openScenario()
 * turns the shared program state to it; the train list, the menu and a drive are then checked
 * against that folder. Errors are read from the message boxes that the fixture collects in boxes.
 */
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <filesystem>

#include "gui/ButtonArt.h"
#include "gui/DesktopSettings.h"
#include "gui/GuiFixture.h"
#include "gui/driving/DrivingWindow.h"
#include "gui/title/TitleWindow.h"

namespace evo {

namespace {

namespace fs = std::filesystem;

// The title window opens other scenario folders and offers their trains.
class TitleScenarioTest : public GuiFixture {
protected:
    std::unique_ptr<DesktopSettings> settings;
    std::unique_ptr<TitleWindow> title;

    void SetUp() override {
        GuiFixture::SetUp();
        settings =
            std::make_unique<DesktopSettings>(QString::fromStdString((dir / "evo.conf").string()));
    }
    // The window goes before the base fixture is torn down, because it was built on the fixture's
    // program state and host. It also holds a plain pointer to settings, which lives on until the
    // test object is destroyed.
    void TearDown() override {
        title.reset();
        GuiFixture::TearDown();
    }
    void open() {
        title = std::make_unique<TitleWindow>(*ps, host, settings.get());
        title->show();
        title->Panel1Click();
    }
    // A copy of the scenario whose 789 train is also offered as "123".
    fs::path otherFolder() {
        const fs::path other = dir / "other";
        fs::create_directories(other);
        for (const auto& entry : fs::directory_iterator(dir)) {
            // The target lies inside the folder being copied and already exists when the loop
            // starts, so it must be passed over or it would be copied into itself.
            if (entry.path() != other) {
                fs::copy(entry.path(), other / entry.path().filename(),
                         fs::copy_options::recursive);
            }
        }
        fs::copy_file(other / "789_train.txt", other / "123_train.txt");
        fs::copy_file(other / "789_line.txt", other / "123_line.txt");
        return other;
    }
    QStringList menuTexts() {
        title->scenarioMenu()->popup(QPoint(0, 0)); // builds it as it shows
        // The texts are taken while the menu is up, since its actions are made by the popup.
        QStringList texts;
        for (QAction* a : title->scenarioMenu()->actions()) {
            texts << a->text();
        }
        title->scenarioMenu()->hide();
        return texts;
    }
};

TEST_F(TitleScenarioTest, AFolderWithOtherTrainsOffersThemInAList) {
    open();
    EXPECT_TRUE(title->scenarioButton()->isVisible());
    EXPECT_FALSE(title->otherTrains()->isVisible()); // only 789 and 701 here
    const fs::path other = otherFolder();
    ASSERT_TRUE(title->openScenario(other.string()));
    EXPECT_EQ(ps->dataDir, other.string());
    // Opening a folder changes the program state and the settings together; the newest folder
    // stands first in the recent ones.
    EXPECT_EQ(settings->values().lastFolder, other.string());
    EXPECT_EQ(settings->values().recentFolders.front(), other.string());
    ASSERT_TRUE(title->otherTrains()->isVisible());
    // The folder holds 789, 701 and 123. The first two have buttons of their own, so only 123 is
    // left for the list.
    ASSERT_EQ(title->otherTrains()->count(), 1);
    // Named by its route file's [LineName], drawn as the train buttons are.
    EXPECT_EQ(title->otherTrains()->item(0)->text(), "Test line");
    {
        QListWidget* list = title->otherTrains();
        const QRect at = list->visualItemRect(list->item(0));
        ASSERT_GE(at.height(), 26);
        ASSERT_GE(at.width(), 150);
        const QImage shown = list->viewport()->grab(at).toImage();
        const QImage art = titleButtonPicture(TitleButton::Train2, at.width(), at.height(),
                                              QStringLiteral("Test line"));
        // One pixel in the middle is compared. The expected picture has the item's own size and
        // text, so the two agree there even if the middle falls on a letter.
        const QPoint face(at.width() / 2, at.height() / 2);
        EXPECT_EQ(shown.pixel(face), art.pixel(face)) << "the train is not drawn as a button";
    }
    const QStringList texts = menuTexts();
    EXPECT_EQ(texts.front(), "Open scenario folder…");
    EXPECT_TRUE(texts.contains("123") && texts.contains("789") && texts.contains("701"))
        << texts.join(", ").toStdString();

    // The list's train drives from the new folder.
    std::string prefix;
    // Set before the click, because the whole drive runs inside it: the handler notes the prefix
    // and closes the window, and the checks follow as soon as the signal returns.
    whenDriving([&prefix, this](DrivingWindow& w) {
        prefix = ps->train.TrainPrefix;
        w.close();
    });
    const QRect item = title->otherTrains()->visualItemRect(title->otherTrains()->item(0));
    // The signal is sent directly, without a mouse click, so the rectangle is checked apart to
    // show that the item has a place on screen.
    Q_EMIT title->otherTrains()->itemClicked(title->otherTrains()->item(0));
    EXPECT_FALSE(item.isEmpty());
    EXPECT_EQ(prefix, "123");
    EXPECT_EQ(title->drivingWindowCount(), 1);
    EXPECT_TRUE(title->isVisible());
}

// "Route studio…" stands beside the scenario button, inside the window and clear of it, and
// asks for the studio.
TEST_F(TitleScenarioTest, TheRouteStudioButtonAsksForTheStudio) {
    open();
    QToolButton* studio = title->studioButton();
    ASSERT_NE(studio, nullptr);
    EXPECT_TRUE(studio->isVisible());
    EXPECT_TRUE(QRect(0, 0, 640, 480).contains(studio->geometry()));
    EXPECT_FALSE(studio->geometry().intersects(title->scenarioButton()->geometry()));
    EXPECT_FALSE(studio->geometry().intersects(title->Replay()->geometry()));
    int asked = 0;
    QObject::connect(title.get(), &TitleWindow::studioRequested, [&] { ++asked; });
    studio->click();
    EXPECT_EQ(asked, 1);
}

TEST_F(TitleScenarioTest, AFolderWithoutATrainIsRefusedWithAMessage) {
    open();
    const fs::path empty = dir / "empty";
    fs::create_directories(empty);
    EXPECT_FALSE(title->openScenario(empty.string()));
    pump(50);
    ASSERT_EQ(boxes.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the message begins with this text, whatever follows it.
    EXPECT_EQ(boxes[0].rfind("No train in " + empty.string(), 0), 0u) << boxes[0];
    EXPECT_EQ(ps->dataDir, dir.string()); // the scenario stays
    // This folder was never made, which gives a different message from a folder that exists but
    // holds no train.
    EXPECT_FALSE(title->openScenario((dir / "gone").string()));
    pump(50);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].find("no such folder"), std::string::npos) << boxes[1];
}

// The title's place is kept; the next start puts the movie where the title ends up there.
TEST_F(TitleScenarioTest, TheTitlePlaceIsRemembered) {
    open();
    title->move(40, 30);
    title->close();
    EXPECT_EQ(settings->windowPosition("Form5"), QPoint(40, 30));
    title = std::make_unique<TitleWindow>(*ps, host, settings.get());
    title->show();
    // The kept place is the title's, not the movie's: 40 + 160 = 200 and 30 + 120 = 150. The click
    // then takes the same 160 x 120 off again.
    EXPECT_EQ(title->pos(), QPoint(200, 150));
    title->Panel1Click();
    EXPECT_EQ(title->pos(), QPoint(40, 30));
}

} // namespace

} // namespace evo
