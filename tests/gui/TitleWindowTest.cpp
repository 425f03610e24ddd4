/*
 * Checks the title window from the movie to the drive and back. The movie panel comes first; a
 * click, a key, the movie's end or the time-out replaces it by the title picture, and the buttons
 * then slide to their places. Choosing a train prepares a driving window and returns to the title
 * when that closes or its preparation fails. Most steps are made by calling MMTimer1Timer() by
 * hand, so positions can be checked tick by tick, while pump() is used where real time or events
 * must pass. Handlers given to whenDriving() must be set before the train is chosen.
 */
#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "gui/ButtonArt.h"
#include "gui/DriveArchive.h"
#include "gui/GuiFixture.h"
#include "gui/PictureButton.h"
#include "gui/driving/DrivingWindow.h"
#include "gui/driving/QtStepTimers.h"
#include "gui/title/TitleWindow.h"
#include "shell/Form1.h"

namespace evo {

namespace {

class TitleWindowTest : public GuiFixture {
protected:
    std::unique_ptr<TitleWindow> title;

    // No settings are passed, so no remembered place comes into play. A second call replaces the
    // window by a fresh one that starts with its movie again.
    void open() {
        title = std::make_unique<TitleWindow>(*ps, host);
        title->show();
    }
    // Uses the whole screen, not the part left free by task bars. On a screen of 1920 x 1080 at
    // the origin, the 352 x 240 movie comes to (784, 420).
    QPoint centred(QSize size) const {
        const QRect area = QGuiApplication::primaryScreen()->geometry();
        return {area.x() + (area.width() - size.width()) / 2,
                area.y() + (area.height() - size.height()) / 2};
    }
    // Takes the left edges of the two train buttons and the one top edge that Quit and HELP share,
    // as the trains slide sideways and the other two upwards.
    void expectButtons(int train1, int train2, int quitTop) {
        EXPECT_EQ(title->Train1()->x(), train1);
        EXPECT_EQ(title->Train2()->x(), train2);
        EXPECT_EQ(title->Quit()->y(), quitTop);
        EXPECT_EQ(title->HELP()->y(), quitTop);
    }
};

// The same fixture with the movie turned off through the base class's virtual function, for the
// case where the window finds no movie to play.
class TitleWithoutMovie : public TitleWindowTest {
    bool withMovie() const override { return false; }
};

TEST_F(TitleWindowTest, MovieShowsOnlyThePanelCentredOnScreen) {
    open();
    EXPECT_TRUE(title->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(title->size(), QSize(352, 240));
    EXPECT_EQ(title->pos(), centred(QSize(352, 240)));
    EXPECT_TRUE(title->Panel1()->isVisible());
    EXPECT_EQ(title->Panel1()->geometry(), QRect(0, 0, 352, 240));
    EXPECT_TRUE(title->moviePlaying());
    EXPECT_TRUE(title->timerActive());
    EXPECT_EQ(title->movieCounter(), 0);
    // Before the title the buttons stand at their design places and the ticks leave them.
    for (int i = 0; i < 5; ++i) {
        title->MMTimer1Timer();
    }
    expectButtons(328, 328, 447);
    EXPECT_TRUE(title->timerActive());
    EXPECT_TRUE(boxes.empty());
    // The movie's frames reach the panel.
    pump(150);
    EXPECT_FALSE(title->Panel1()->grab().toImage().isNull());
}

TEST_F(TitleWindowTest, ClickOnMovieShowsTitleAndButtonsSlideInTickByTick) {
    open();
    const QPoint start = title->pos();
    title->Panel1Click();
    EXPECT_FALSE(title->Panel1()->isVisible());
    EXPECT_FALSE(title->moviePlaying());
    EXPECT_EQ(title->size(), QSize(640, 480));
    // The shift is a fixed 160 x 120. It is not half the growth in both directions: (640 - 352) /
    // 2 would give 144 across.
    EXPECT_EQ(title->pos(), start - QPoint(160, 120));
    EXPECT_EQ(title->Image1()->picture().size(), QSize(640, 480));
    // A threshold and not an exact colour, since JPEG does not keep pixel values exactly.
    EXPECT_EQ(QColor(title->Image1()->picture().pixel(320, 240)).green() > 120, true);
    expectButtons(640, 795, 638);
    // Trains move 31 to the left per tick and stop at 330: the first after 10 ticks (640 - 310),
    // the second after 15 (795 - 465). Quit and HELP rise 10 per tick to 448 (638 - 190), which
    // takes 19 ticks, and the timer stops with them.
    for (int tick = 1; tick <= 19; ++tick) {
        title->MMTimer1Timer();
        SCOPED_TRACE(tick);
        expectButtons(std::max(330, 640 - 31 * tick), std::max(330, 795 - 31 * tick),
                      638 - 10 * tick);
        EXPECT_EQ(title->timerActive(), tick < 19);
    }
    EXPECT_TRUE(boxes.empty());
}

// The movie does not stand on its last frame until the time-out: at its end the title comes;
// any key skips it, as a click does.
TEST_F(TitleWindowTest, MovieEndsAtItsEndOrOnAnyKey) {
    open();
    ASSERT_TRUE(title->Panel1()->isVisible());
    // Waits at most 60 x 50 ms, three times the movie's length, and leaves as soon as the panel is
    // hidden.
    for (int i = 0; i < 60 && !title->Panel1()->isHidden(); ++i) { // the movie lasts 1 s
        pump(50);
    }
    EXPECT_TRUE(title->Panel1()->isHidden());
    EXPECT_EQ(title->size(), QSize(640, 480));

    open();
    ASSERT_TRUE(title->Panel1()->isVisible());
    // The keys go to the movie, not to a button under it.
    QApplication::setActiveWindow(title.get()); // as the window manager makes it
    // sendEvent() delivers to whatever widget it is given, so the focus has to be checked first
    // for the key press to prove anything.
    ASSERT_EQ(title->focusWidget(), title->Panel1());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(title->focusWidget(), &press);
    EXPECT_TRUE(title->Panel1()->isHidden());
    EXPECT_FALSE(title->moviePlaying());
    // A counter below the limit shows that the key ended the movie and not the time-out.
    EXPECT_LT(title->movieCounter(), TitleWindow::MovieTimeoutTicks);
    // The rest of the key, its release, presses no button that took the focus meanwhile.
    QStringList dialogs;
    QTimer closer;
    // Notes and closes any dialog that a pressed button would open. A modal dialog runs its own
    // event loop, in which this timer still fires, so the test cannot hang there.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
                dialogs << d->windowTitle();
                d->reject();
            }
        }
    });
    closer.start(10);
    // The focus is asked for anew, because the panel that held it is now hidden.
    QWidget* next = title->focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(next), nullptr) << "a button has the key";
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(next, &release);
    pump(100);
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(QStringLiteral(", ")).toStdString();
}

// The Replay dialog opens in the drives folder, also before the first drive made it.
TEST_F(TitleWindowTest, ReplayOpensInTheDrivesFolder) {
    QTemporaryDir data;
    const QString folder = data.path() + QStringLiteral("/drives");
    DriveArchive archive(folder, 20);
    open();
    title->setDriveArchive(&archive);
    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                shown = d->directory().absolutePath();
                d->reject();
            }
        }
    });
    // Must run before ReplayClick(), which does not return until the dialog is closed; the timer
    // reads the dialog's folder and then rejects it.
    closer.start(10);
    title->ReplayClick();
    EXPECT_EQ(shown, QDir(folder).absolutePath());
}

TEST_F(TitleWindowTest, MovieIsCutAfter1200TicksOnlyOnce) {
    open();
    // Stops one tick short of the limit, so that the next single call is the one that cuts the
    // movie.
    for (int tick = 1; tick < TitleWindow::MovieTimeoutTicks; ++tick) {
        title->MMTimer1Timer();
    }
    EXPECT_TRUE(title->Panel1()->isVisible());
    const QPoint before = title->pos();
    title->MMTimer1Timer();
    EXPECT_FALSE(title->Panel1()->isVisible());
    EXPECT_EQ(title->size(), QSize(640, 480));
    EXPECT_EQ(title->pos(), before - QPoint(160, 120));
    // The tick that cuts the movie only puts the buttons at their starting places; the slide
    // begins with the tick after it.
    expectButtons(640, 795, 638);
}

TEST_F(TitleWindowTest, TimeOutLeavesAClickedAwayMovieAloneAndCutsOneNotYetOnScreen) {
    open();
    title->Panel1Click();
    const QPoint titlePlace = title->pos();
    // Far more ticks than the 19 of the slide, so the buttons must also stay at rest once they
    // have arrived.
    for (int tick = 1; tick <= TitleWindow::MovieTimeoutTicks; ++tick) {
        title->MMTimer1Timer();
    }
    // A second cut would move the window 160 x 120 again and restart the slide.
    EXPECT_EQ(title->pos(), titlePlace);
    expectButtons(330, 330, 448);

    // The time-out follows the panel's own visibility, not the window's.
    title = std::make_unique<TitleWindow>(*ps, host);
    // In a window not yet shown, isVisible() is false for the panel from the start. Only
    // isHidden() tells the panel's own state, so that is what the check after the ticks uses.
    ASSERT_FALSE(title->isVisible());
    for (int tick = 1; tick <= TitleWindow::MovieTimeoutTicks; ++tick) {
        title->MMTimer1Timer();
    }
    EXPECT_TRUE(title->Panel1()->isHidden());
    EXPECT_FALSE(title->moviePlaying());
    EXPECT_EQ(title->size(), QSize(640, 480));
    expectButtons(640, 795, 638);
}

TEST_F(TitleWithoutMovie, MissingMovieIsReportedAndTheWindowStaysUsable) {
    open();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The file cannot be found");
    // The window keeps its design size, buttons in reach, and the time-out still runs.
    EXPECT_EQ(title->size(), QSize(640, 480));
    EXPECT_TRUE(title->timerActive());
    expectButtons(328, 328, 447);
    // The click works without a movie too and sets the buttons to the start of their slide.
    title->Panel1Click();
    expectButtons(640, 795, 638);
}

TEST_F(TitleWindowTest, MissingTitlePictureIsReportedAndButtonsStay) {
    std::filesystem::remove(dir / "image" / "title" / "title.jpg");
    open();
    const QPoint start = title->pos();
    title->Panel1Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The file cannot be found");
    EXPECT_EQ(title->size(), QSize(640, 480));
    // The window takes the title's size, but without the picture it is neither shifted nor are the
    // buttons sent to the start of the slide, so they stay within reach.
    EXPECT_EQ(title->pos(), start);
    expectButtons(328, 328, 447);
}

TEST_F(TitleWindowTest, TrainClickDuringSlideDrivesAndComesBack) {
    open();
    title->Panel1Click();
    // After two ticks the trains stand at 578 and 733 and Quit at 618. Choosing a train now must
    // finish the slide at once, which the handler checks as 330, 330 and 448 with the timer
    // stopped.
    title->MMTimer1Timer();
    title->MMTimer1Timer();
    bool checked = false;
    whenDriving([&](DrivingWindow& form1) {
        checked = true;
        EXPECT_FALSE(title->isVisible());
        // The title grows by the 18 pixels of the status line below the picture, 480 + 18, and is
        // back at 480 after the drive.
        EXPECT_EQ(title->size(), QSize(640, 498));
        EXPECT_EQ(title->label1()->geometry(), QRect(0, 480, 640, 18));
        EXPECT_FALSE(title->timerActive());
        expectButtons(330, 330, 448);
        EXPECT_EQ(ps->train.TrainPrefix, "789");
        ASSERT_NE(title->drivingWindow(), nullptr);
        EXPECT_EQ(&form1, title->drivingWindow());
        EXPECT_TRUE(form1.form().prepared());
        form1.close();
    });
    title->Train1()->click();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->size(), QSize(640, 480));
    // The closed driving window is hidden but still there, so its state can be looked at after the
    // drive.
    EXPECT_FALSE(title->drivingWindow()->isVisible());
    EXPECT_FALSE(title->label1()->text().isEmpty());

    // A second choice makes a second, fully prepared driving window.
    whenDriving([&](DrivingWindow& form1) {
        EXPECT_EQ(ps->train.TrainPrefix, "701");
        EXPECT_TRUE(form1.form().prepared());
        form1.close();
    });
    title->Train2()->click();
    EXPECT_EQ(title->drivingWindowCount(), 2);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->size(), QSize(640, 480));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A data file that does not read gives its error box and the title window again: no driving
// window to drive on the last train's values, and no drive recorded.
TEST_F(TitleWindowTest, APreparationErrorReturnsToTheTitle) {
    QTemporaryDir drives;
    DriveArchive archive(drives.path(), 20);
    open();
    title->setDriveArchive(&archive);
    title->Panel1Click();
    whenDriving([](DrivingWindow& form1) { form1.close(); });
    title->Train1Click(); // a good drive first: its values stay in the program state
    std::ifstream in(dir / "701_train.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 10 characters replaced are the 7 of the heading, the line end of 2 and the digit. The
    // value becomes "4x", which is no number.
    text.replace(text.find("[Power]\r\n4"), 10, "[Power]\r\n4x");
    in.close();
    // Written in binary to keep the line ends as they are. The unnamed stream is closed at the end
    // of this statement, so the file is complete before the train is chosen.
    std::ofstream(dir / "701_train.txt", std::ios::binary) << text;
    const auto files = [&] {
        return std::distance(std::filesystem::directory_iterator(drives.path().toStdString()),
                             std::filesystem::directory_iterator());
    };
    // Counted after the good drive, so that whatever it left in the folder is part of the starting
    // number.
    const auto before = files();
    boxes.clear();
    bool shown = false;
    // Not expected to run. It closes the window all the same, so that a failure here ends the test
    // instead of leaving a drive open.
    whenDriving([&](DrivingWindow& form1) {
        shown = true;
        form1.close();
    });
    title->Train2Click();
    pump(100);
    EXPECT_FALSE(shown) << "a driving window whose preparation failed was shown";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes.front().find("'4x'"), std::string::npos) << boxes.front();
    // The message has to name the file and the line of the bad value as well as the value itself.
    EXPECT_NE(boxes.front().find("701_train.txt:8"), std::string::npos) << boxes.front();
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->size(), QSize(640, 480));
    // The window object was made before the preparation failed, so it exists; its form must be
    // closed and its fast timer stopped, or the drive would go on unseen.
    EXPECT_TRUE(title->drivingWindow()->form().closed());
    EXPECT_FALSE(title->drivingWindow()->timers().fastRunning());
    EXPECT_EQ(files(), before);
    EXPECT_EQ(title->reportWindow(), nullptr);
}

// The train buttons are named as the trains' route files name them; a train whose name cannot
// be read is named by its prefix.
TEST_F(TitleWindowTest, TrainButtonsCarryTheirTrainsNames) {
    // "みどり台線 普通" in Shift-JIS.
    std::ofstream(dir / "789_line.txt", std::ios::binary)
        << "[LineName]\r\n\x82\xdd\x82\xc7\x82\xe8\x91\xe4\x90\xfc \x95\x81\x92\xca\r\n";
    // Without its route file the 701 train has no name to read and falls back to its prefix.
    std::filesystem::remove(dir / "701_line.txt");
    open();
    title->Panel1Click();
    EXPECT_EQ(title->Train1()->accessibleName(), QStringLiteral("みどり台線 普通"));
    EXPECT_EQ(title->Train2()->accessibleName(), QStringLiteral("Train 701"));
    const QImage named = title->Train1()->grab().toImage();
    const QImage plain = title->Train2()->grab().toImage();
    EXPECT_NE(named, plain);

    // At rest the buttons stand whole inside the window, their right border too.
    for (int i = 0; i < 20; ++i) {
        // One tick more than the 19 that the slide takes.
        title->MMTimer1Timer();
    }
    const QImage window = title->grab().toImage();
    for (PictureButton* b : {title->Train1(), title->Train2()}) {
        ASSERT_EQ(b->x(), 330);
        const QImage art =
            titleButtonPicture(b == title->Train1() ? TitleButton::Train1 : TitleButton::Train2,
                               640 - 330, b->height(), b->accessibleName());
        const int y = b->height() / 2;
        const QRgb key = art.pixel(0, art.height() - 1); // the transparent colour
        // Walks left from the right edge at half height, past the transparent colour, to the first
        // drawn pixel. The picture is 640 - 330 = 310 wide, so a border in its last column, 309,
        // lands on window column 639, the last one inside.
        int border = art.width() - 1;
        while (border > 0 && art.pixel(border, y) == key) {
            --border;
        }
        ASSERT_LT(b->x() + border, 640) << "the button's right border is cut";
        EXPECT_EQ(window.pixel(b->x() + border, b->y() + y), art.pixel(border, y));
    }
}

TEST_F(TitleWindowTest, StatusLineShowsThePreparationTexts) {
    open();
    title->Panel1Click();
    std::vector<std::string> seen;
    // Takes the place of the host's own status function, so it must pass each text on to the title
    // as well as record it, or the label checked at the end would stay unchanged.
    host.statusLine = [&](const std::string& text) {
        seen.push_back(text);
        title->setStatus(text);
    };
    whenDriving([](DrivingWindow& form1) { form1.close(); });
    title->Train1Click();
    // The whole list is compared in order, so a preparation step that is added, renamed or moved
    // has to be changed here too. The last text stays on the label after the drive.
    const std::vector<std::string> expected = {"Making the window", "Reading the settings files",
                                               "Drawing the cab", "Making the sound output",
                                               "Loading the sounds"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(title->label1()->text().toStdString(), expected.back());
}

TEST_F(TitleWindowTest, QuitBeforeAnyTrainClosesTheWindow) {
    open();
    title->Panel1Click();
    // No driving window has been made at this point, so Quit has to work without one.
    title->Quit()->click();
    EXPECT_FALSE(title->isVisible());
}

} // namespace

} // namespace evo
