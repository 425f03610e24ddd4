/*
 * Drives a throwaway X desktop through command-line tools and measures what its screenshots show.
 * The constructor starts the X server, waits for its display number, exports it as DISPLAY and
 * then starts the window manager; ready_ becomes true only when that whole chain succeeds,
 * otherwise error_ says where it stopped. The queries afterwards go through sh, whose child
 * processes inherit DISPLAY, and turn the tools' text into XWindow values. look and readable work
 * on the image alone and need no display.
 */
#include "Desktop.h"

#include <QColor>
#include <QSet>

#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace evo::desktop {

namespace {

using namespace std::chrono_literals;

// A file that does not exist yet reads as "", which lets the constructor poll for the display file
// before the server has created it.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Parses the number at the start of the text: "4242\n" gives 4242, and empty or non-numeric text
// gives 0, which the destructor takes as no process.
int lastNumber(const std::string& text) {
    int value = 0;
    std::istringstream(text) >> value;
    return value;
}

} // namespace

// Reads until every holder of the pipe's write end has closed it, so a command left running with &
// must redirect its output or this call blocks until that command exits. The exit status is
// dropped; a failed command shows only through its output.
std::string sh(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        pclose(pipe);
    }
    return out;
}

Desktop::Desktop(QSize screen) {
    // command -v prints one line for each tool found, so anything but 7 lines means one is absent.
    if (sh("for t in Xvfb openbox xdotool xwininfo xprop wmctrl import; do command -v $t; done "
           "| wc -l") != "7\n") {
        error_ = "Xvfb, openbox, xdotool, x11-utils, wmctrl or imagemagick is not installed";
        return;
    }
    char pattern[] = "/tmp/evo-desktop-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        error_ = "no temporary folder";
        return;
    }
    const std::filesystem::path dir = pattern;
    // The server writes the display number it chose once it accepts clients.
    const std::string size =
        std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
    xvfbPid_ = lastNumber(sh("Xvfb -displayfd 3 -screen 0 " + size + " -nolisten tcp 3>'" +
                             (dir / "display").string() + "' >'" + (dir / "xvfb.log").string() +
                             "' 2>&1 & echo $!"));
    std::string display;
    for (int i = 0; i < 100 && display.empty(); ++i) {
        std::this_thread::sleep_for(50ms);
        const std::string text = readFile(dir / "display");
        // The trailing newline proves the number was written completely; "99\n" becomes ":99".
        if (!text.empty() && text.back() == '\n') {
            display = ":" + text.substr(0, text.size() - 1);
        }
    }
    if (display.empty()) {
        error_ = "Xvfb did not start: " + readFile(dir / "xvfb.log");
        return;
    }
    // Must come before openbox starts, since it and every later tool find the server through this
    // variable.
    setenv("DISPLAY", display.c_str(), 1);
    openboxPid_ = lastNumber(
        sh("openbox --sm-disable >'" + (dir / "openbox.log").string() + "' 2>&1 & echo $!"));
    for (int i = 0; i < 100 && !ready_; ++i) {
        std::this_thread::sleep_for(50ms);
        ready_ = sh("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
    }
    if (!ready_) {
        error_ = "openbox did not start: " + readFile(dir / "openbox.log");
    }
    std::filesystem::remove_all(dir);
}

Desktop::~Desktop() {
    // The window manager goes first, while its server still runs. The check for a positive pid
    // matters because kill with 0 would signal the test's own process group.
    for (int pid : {openboxPid_, xvfbPid_}) {
        if (pid > 0) {
            kill(pid, SIGTERM);
        }
    }
}

// For a window that has already gone, the patterns match nothing and the result keeps the id with
// an empty rectangle and name.
XWindow windowInfo(unsigned long id) {
    XWindow w;
    w.id = id;
    const std::string info = sh("xwininfo -id " + std::to_string(id) + " 2>/dev/null");
    std::smatch m;
    int x = 0, y = 0, width = 0, height = 0;
    if (std::regex_search(info, m, std::regex("Absolute upper-left X: +(-?\\d+)"))) {
        x = std::stoi(m[1]);
    }
    if (std::regex_search(info, m, std::regex("Absolute upper-left Y: +(-?\\d+)"))) {
        y = std::stoi(m[1]);
    }
    if (std::regex_search(info, m, std::regex("Width: +(\\d+)"))) {
        width = std::stoi(m[1]);
    }
    if (std::regex_search(info, m, std::regex("Height: +(\\d+)"))) {
        height = std::stoi(m[1]);
    }
    w.rect = QRect(x, y, width, height);
    const std::string name = sh("xdotool getwindowname " + std::to_string(id) + " 2>/dev/null");
    w.name = name.empty() ? name : name.substr(0, name.size() - 1);
    return w;
}

std::vector<XWindow> Desktop::stacking() const {
    std::vector<XWindow> windows;
    const std::string list = sh("xprop -root _NET_CLIENT_LIST_STACKING");
    const std::regex hex("0x[0-9a-fA-F]+");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), hex);
         it != std::sregex_iterator(); ++it) {
        windows.push_back(windowInfo(std::stoul(it->str(), nullptr, 16)));
    }
    return windows;
}

std::vector<XWindow> Desktop::popups() const {
    const std::vector<XWindow> managed = stacking();
    std::vector<XWindow> found;
    std::istringstream ids(sh("xdotool search --onlyvisible --classname evoruvozu 2>/dev/null"));
    unsigned long id = 0;
    while (ids >> id) {
        bool isManaged = false;
        for (const XWindow& w : managed) {
            isManaged = isManaged || w.id == id;
        }
        if (!isManaged) {
            const XWindow w = windowInfo(id);
            // Leaves out windows 8 pixels or less in either direction, which are too small to be
            // menus.
            if (w.rect.width() > 8 && w.rect.height() > 8) {
                found.push_back(w);
            }
        }
    }
    return found;
}

QImage Desktop::screenshot() const {
    char name[] = "/tmp/evo-shot-XXXXXX";
    // mkstemp reserves a unique name; the picture goes beside it with .png added, as import picks
    // the format from the extension. Both files are removed once loaded.
    const int fd = mkstemp(name);
    if (fd < 0) {
        return {};
    }
    close(fd);
    const std::string path = std::string(name) + ".png";
    sh("import -window root '" + path + "' 2>/dev/null");
    QImage image(QString::fromStdString(path));
    std::filesystem::remove(name);
    std::filesystem::remove(path);
    return image.convertToFormat(QImage::Format_RGB32);
}

Look look(const QImage& image, const QRect& area) {
    Look l;
    QSet<QRgb> colours;
    double sum = 0;
    int count = 0;
    // An area wholly off the image leaves nothing to visit: colours and mean stay 0, which
    // readable rejects.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            colours.insert(p);
            const int lum = qGray(p);
            sum += lum;
            l.darkest = std::min(l.darkest, lum);
            l.brightest = std::max(l.brightest, lum);
            ++count;
        }
    }
    l.colours = static_cast<int>(colours.size());
    l.mean = count > 0 ? sum / count : 0;
    return l;
}

// The mean guards against dark areas: white text over a fifth of a black area has a spread of 255
// but a mean of 51, and fails.
bool readable(const Look& l) {
    return l.colours >= 2 && l.brightest - l.darkest >= 100 && l.mean >= 90;
}

} // namespace evo::desktop
