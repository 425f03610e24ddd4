#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QWheelEvent>

#include "gui/DesktopSettings.h"
#include "gui/GuiFixture.h"
#include "gui/driving/OtherWindows.h"
#include "gui/driving/QtStepTimers.h"

// Qt's own first step of a key press from the window system (QTest takes it too): the
// window's shortcuts and its menu bar's Alt keys see the key before the focused widget.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods,
                                               const QString& text = QString(),
                                               bool autorep = false, ushort count = 1);

namespace evo {

namespace {

// The driving window's view scaled by the zoom and full screen; the models stay 640 x 440.
class ScaledViewTest : public GuiFixture {
protected:
    std::unique_ptr<DesktopSettings> settings;
    std::unique_ptr<DrivingWindow> window;

    void SetUp() override {
        GuiFixture::SetUp();
        settings =
            std::make_unique<DesktopSettings>(QString::fromStdString((dir / "evo.conf").string()));
    }
    void TearDown() override {
        window.reset();
        GuiFixture::TearDown();
    }
    void open() {
        ps->train.TrainPrefix = "789";
        window =
            std::make_unique<DrivingWindow>(*ps, host, nullptr, nullptr, nullptr, settings.get());
        window->show();
    }
    QImage shot() const {
        return window->canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    void click(QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(window->canvas(), &press);
    }
};

// The window has the size of its zoom: a maximise asked of the window manager chooses the
// zoom that fits the screen, and another one the zoom before it.
TEST_F(ScaledViewTest, MaximiseIsTheZoomThatFits) {
    open();
    window->setZoom("1.5");
    window->setWindowState(Qt::WindowMaximized);
    pump(50);
    EXPECT_EQ(window->zoom(), "fit");
    EXPECT_FALSE(window->isMaximized());
    window->setWindowState(Qt::WindowMaximized);
    pump(50);
    EXPECT_EQ(window->zoom(), "1.5");
    EXPECT_FALSE(window->isMaximized());
}

TEST_F(ScaledViewTest, WholeFactorsRepeatEachPixel) {
    open();
    const QImage one = shot();
    ASSERT_EQ(one.size(), QSize(640, 440));
    for (const auto& [zoom, factor] : {std::pair{"2", 2}, std::pair{"3", 3}}) {
        window->setZoom(zoom);
        EXPECT_EQ(window->canvas()->size(), QSize(640 * factor, 440 * factor)) << zoom;
        EXPECT_EQ(ps->form1->clientWidth, 640); // the models keep their size
        const QImage scaled = shot();
        EXPECT_EQ(scaled, one.scaled(640 * factor, 440 * factor, Qt::IgnoreAspectRatio,
                                     Qt::FastTransformation))
            << zoom;
    }
    window->setZoom("1");
    EXPECT_EQ(shot(), one);
    EXPECT_EQ(window->minimumSize(), window->maximumSize()); // the window fits its view
}

TEST_F(ScaledViewTest, OtherFactorsAreSmoothed) {
    open();
    const QImage one = shot();
    window->setZoom("1.5");
    const QImage scaled = shot();
    ASSERT_EQ(scaled.size(), QSize(960, 660));
    // The cab panel inside, and at least one blended pixel at the edge of the video area.
    EXPECT_EQ(QColor(scaled.pixel(30, 450)), QColor(0, 0, 200));
    QSet<QRgb> original;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            original.insert(one.pixel(x, y));
        }
    }
    int blended = 0;
    for (int y = 0; y < scaled.height(); ++y) {
        for (int x = 0; x < scaled.width(); ++x) {
            blended += original.contains(scaled.pixel(x, y)) ? 0 : 1;
        }
    }
    EXPECT_GT(blended, 0);
}

// A click lands on the model's point under the mouse, at every zoom and with black bars.
TEST_F(ScaledViewTest, ClicksMapToTheModels) {
    open();
    window->setZoom("3");
    click(QPointF(625, 425)); // the model's (208, 141): not the back picture
    EXPECT_TRUE(window->isVisible());
    click(QPointF(625 * 3 + 1, 425 * 3 + 2));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ScaledViewTest, FullScreenFitsAndKeepsTheAspect) {
    open();
    window->setFullScreen(true);
    pump(50);
    EXPECT_TRUE(window->isFullScreen());
    const ViewScale view = window->canvas()->view();
    const QSize area = window->canvas()->size();
    EXPECT_GT(area.width(), 640);
    EXPECT_NEAR(view.scale, std::min(area.width() / 640.0, area.height() / 440.0), 1e-9);
    // The wheel still drives the handle.
    const int eb = ps->train.BrakeNotch;
    QWheelEvent e(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.get(), &e);
    EXPECT_EQ(ps->train.BrakeNotch, eb + 1);
    // The back picture's corner, through the bars and the scale.
    click(view.offset + QPointF(626, 426) * view.scale);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(settings->values().fullScreen);
}

// Only the factors at which the window fits its screen are offered (the offscreen screen is
// 800 x 600: 1x and "fit"); back at 1x after "fit", the window stands where it stood.
TEST_F(ScaledViewTest, OnlyFittingZoomsAreOfferedAndOneXComesBackInPlace) {
    open();
    const QRect area = window->screen()->availableGeometry();
    ASSERT_LT(area.width(), 960) << "a screen this large offers 1.5x";
    pump(200);
    for (const auto& [name, offered] :
         {std::pair{"Zoom1", true}, std::pair{"Zoom15", false}, std::pair{"Zoom2", false},
          std::pair{"Zoom3", false}, std::pair{"ZoomFit", true}}) {
        QAction* a = window->findChild<QAction*>(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->isEnabled(), offered) << name;
    }
    window->move(area.topLeft() + QPoint(30, 40));
    pump(50);
    const QPoint place = window->pos();
    window->findChild<QAction*>("ZoomFit")->trigger();
    pump(200);
    EXPECT_TRUE(area.contains(window->frameGeometry())) << "the fitted window is off the screen";
    EXPECT_NE(window->pos(), place);
    window->findChild<QAction*>("Zoom1")->trigger();
    pump(200);
    EXPECT_EQ(window->canvas()->size(), QSize(640, 440));
    EXPECT_EQ(window->pos(), place);
}

// Full screen in the wide view the menu bar is hidden; the menus' Alt keys and shortcuts still
// act as they do with the bar shown.
TEST_F(ScaledViewTest, FullScreenWideViewKeepsTheMenuKeys) {
    open();
    window->setWideView(true);
    window->setFullScreen(true);
    QApplication::setActiveWindow(window.get());
    pump(50);
    ASSERT_TRUE(window->isActiveWindow());
    ASSERT_FALSE(window->menuBar()->isVisible());
    const auto press = [this](int key, Qt::KeyboardModifiers mods) {
        if (!qt_sendShortcutOverrideEvent(window.get(), 0, key, mods)) {
            QKeyEvent event(QEvent::KeyPress, key, mods);
            QApplication::sendEvent(window.get(), &event);
        }
    };
    press(Qt::Key_S, Qt::AltModifier); // Start
    EXPECT_TRUE(window->timers().fastRunning());
    EXPECT_EQ(ps->train.WaitingForStart, 0);
    press(Qt::Key_P, Qt::AltModifier); // Pause
    EXPECT_TRUE(window->paused());
    press(Qt::Key_M, Qt::ControlModifier); // the Sound menu's Mute
    EXPECT_TRUE(settings->values().muted);
    press(Qt::Key_V, Qt::AltModifier); // the View menu opens on the bar, shown for it
    pump(50);
    EXPECT_TRUE(window->menuBar()->isVisible());
    auto* view = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->objectName(), "ViewMenu");
    view->close();
    press(Qt::Key_Return, Qt::AltModifier); // leaves full screen
    pump(50);
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_TRUE(window->menuBar()->isVisible());
}

// A new panel opacity is kept and shades the panel; the wide window keeps the size the user
// dragged it to.
TEST_F(ScaledViewTest, PanelOpacityKeepsTheWideWindowsSize) {
    open();
    window->setWideView(true);
    pump(50);
    window->resize(900, 560);
    pump(50);
    const QSize dragged = window->size();
    ASSERT_EQ(dragged, QSize(900, 560));
    window->setPanelOpacity(50);
    pump(50);
    EXPECT_EQ(window->size(), dragged);
    EXPECT_EQ(settings->values().panelOpacity, 50);
}

// The zoom and full screen stay in the settings and the next window starts with them.
TEST_F(ScaledViewTest, TheNextWindowStartsAtTheSavedZoom) {
    open();
    window->setZoom("2");
    window->close();
    QSettings file(QString::fromStdString((dir / "evo.conf").string()), QSettings::IniFormat);
    EXPECT_EQ(file.value("view/zoom").toString(), "2");
    open();
    EXPECT_EQ(window->canvas()->size(), QSize(1280, 880));
    EXPECT_EQ(window->zoom(), "2");
}

TEST(ViewScale, MapsBetweenModelAndWidget) {
    const ViewScale fit = fitView(QSize(640, 440), QSize(1920, 1080));
    EXPECT_NEAR(fit.scale, 1080.0 / 440, 1e-12);
    EXPECT_EQ(fit.offset, QPointF(174, 0)); // (1920 - 640 * 2.4545...) / 2, whole pixels
    EXPECT_EQ(fit.toModel(fit.offset), QPointF(0, 0));
    const ViewScale two{2, QPointF()};
    EXPECT_EQ(two.toWidget(QRect(0, 0, 480, 240)), QRect(0, 0, 960, 480));
    EXPECT_EQ(ViewScale({1.5, QPointF()}).toWidget(QRect(1, 1, 3, 3)), QRect(1, 1, 5, 5));
    EXPECT_TRUE(two.wholeOn(1));
    EXPECT_TRUE(ViewScale({1.5, QPointF()}).wholeOn(2)); // 3 device pixels a model pixel
    EXPECT_FALSE(ViewScale({1.5, QPointF()}).wholeOn(1));
    EXPECT_FALSE(two.wholeOn(1.25));
}

} // namespace

} // namespace evo
