#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <string>
#include <vector>

namespace evo::desktop {

// Runs a shell command with the test's DISPLAY and returns its standard output.
std::string sh(const std::string& command);

// One top-level window as the X server and the window manager see it.
struct XWindow {
    unsigned long id = 0;
    QRect rect; // absolute place of the client area (without the window manager's frame)
    std::string name;
};

// A private Xvfb (1280 x 1024 unless told, on the display number it picks itself) with
// openbox on it. The test process's DISPLAY points at it while it lives.
class Desktop {
public:
    explicit Desktop(QSize screen = QSize(1280, 1024));
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }

    // The managed windows, bottom to top (_NET_CLIENT_LIST_STACKING).
    std::vector<XWindow> stacking() const;
    // Visible windows of the program that the window manager does not manage (menus).
    std::vector<XWindow> popups() const;
    // The whole screen.
    QImage screenshot() const;

private:
    int xvfbPid_ = 0;
    int openboxPid_ = 0;
    bool ready_ = false;
    std::string error_;
};

XWindow windowInfo(unsigned long id);

// Picture statistics over a rectangle of a screenshot.
struct Look {
    int colours = 0;   // distinct colours
    double mean = 0;   // mean luminance 0..255
    int darkest = 255; // lowest luminance
    int brightest = 0; // highest luminance
};
Look look(const QImage& image, const QRect& area);

// Readable: not one flat colour, text and background far apart, and not a black area.
bool readable(const Look& l);

} // namespace evo::desktop
