#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ProgramState.h"
#include "gui/QtHost.h"
#include "gui/driving/DrivingWindow.h"

namespace evo {

// One QApplication for the whole test program (offscreen).
inline QApplication& guiApp() {
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Viziz Evoruvozu"));
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}

// Writes a small scenario for train "789" (and "701") into `dir`: every data file the
// preparation reads, a cab panel picture, the title picture and, when asked, an opening movie.
void writeScenario(const std::filesystem::path& dir, bool withMovie);

// Writes an MJPEG AVI of `frames` frames of w x h at `fps`, frame i filled with grey level 20*i.
bool writeMovie(const std::string& path, int frames, int w, int h, int fps);

// A fresh program over a fresh scenario folder, with the real Qt host. Message boxes are
// closed as they appear and their texts kept in `boxes`.
class GuiFixture : public ::testing::Test {
protected:
    std::unique_ptr<ProgramState> ps = std::make_unique<ProgramState>();
    QtHost host;
    std::filesystem::path dir;
    std::vector<std::string> boxes;
    QTimer boxCloser;

    virtual bool withMovie() const { return true; }

    void SetUp() override {
        guiApp();
        std::string pattern = (std::filesystem::temp_directory_path() / "evo-gui-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        writeScenario(dir, withMovie());
        ps->dataDir = dir.string();
        ps->host = &host;
        QObject::connect(&boxCloser, &QTimer::timeout, [this] { closeBoxes(); });
        boxCloser.start(20);
    }

    void TearDown() override {
        boxCloser.stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void closeBoxes() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                boxes.push_back(box->text().toStdString());
                std::fprintf(stderr, "box: %s\n", boxes.back().c_str());
                box->done(0);
            }
        }
    }

    // Runs `action` on the window thread once a driving window is shown modally (a train
    // choice does not return until that window closes).
    static void whenDriving(std::function<void(DrivingWindow&)> action) {
        auto* poll = new QTimer();
        QObject::connect(poll, &QTimer::timeout, [poll, action] {
            auto* w = qobject_cast<DrivingWindow*>(QApplication::activeModalWidget());
            if (w && w->isVisible()) {
                poll->stop();
                poll->deleteLater();
                action(*w);
            }
        });
        poll->start(5);
    }

    // Lets the event loop run for `ms` milliseconds.
    static void pump(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

} // namespace evo
