#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Desktop.h"
#include "media/FFmpegVideoReader.h"
#include "support/CameraClip.h"

namespace evo::desktop {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int ScreenWidth = 1920;
constexpr int ScreenHeight = 1080;
constexpr int StandFrame = 30; // where the train stands: [StartPos] of the changed route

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

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the value line after `key` in a data file (its bytes otherwise kept).
bool setValue(const fs::path& file, const std::string& key, const std::string& value) {
    std::string text = readAll(file);
    const std::size_t at = text.find(key);
    if (at == std::string::npos) {
        return false;
    }
    const std::size_t begin = text.find('\n', at) + 1;
    const std::size_t end = text.find_first_of("\r\n", begin);
    text.replace(begin, end - begin, value);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return true;
}

double luminance(QRgb p) {
    return 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
}

// Detail: the mean magnitude of the luminance's Laplacian over an area.
double detail(const QImage& image, const QRect& area) {
    double sum = 0;
    long long n = 0;
    for (int y = area.top() + 1; y < area.bottom(); ++y) {
        for (int x = area.left() + 1; x < area.right(); ++x) {
            const double c = luminance(image.pixel(x, y));
            sum += std::abs(4 * c - luminance(image.pixel(x - 1, y)) -
                            luminance(image.pixel(x + 1, y)) - luminance(image.pixel(x, y - 1)) -
                            luminance(image.pixel(x, y + 1)));
            ++n;
        }
    }
    return n > 0 ? sum / static_cast<double>(n) : 0;
}

// Peak signal-to-noise ratio of the luminance of `a` against `b` over an area, in dB.
double psnr(const QImage& a, const QImage& b, const QRect& area) {
    double squares = 0;
    long long n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double d = luminance(a.pixel(x, y)) - luminance(b.pixel(x, y));
            squares += d * d;
            ++n;
        }
    }
    const double mse = squares / static_cast<double>(std::max(n, 1LL));
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
}

// Peak signal-to-noise ratio of the red, green and blue of `a` against `b` over an area, in
// dB; with `block` > 1, of the means of block x block squares (edges smoothed otherwise alike
// count less than shapes).
double colourPsnr(const QImage& a, const QImage& b, const QRect& area, int block = 1) {
    double squares = 0;
    long long n = 0;
    for (int y = area.top(); y + block - 1 <= area.bottom(); y += block) {
        for (int x = area.left(); x + block - 1 <= area.right(); x += block) {
            std::array<double, 3> d{};
            for (int v = y; v < y + block; ++v) {
                for (int u = x; u < x + block; ++u) {
                    const QRgb p = a.pixel(u, v);
                    const QRgb q = b.pixel(u, v);
                    d[0] += qRed(p) - qRed(q);
                    d[1] += qGreen(p) - qGreen(q);
                    d[2] += qBlue(p) - qBlue(q);
                }
            }
            for (double c : d) {
                squares += (c / (block * block)) * (c / (block * block));
                ++n;
            }
        }
    }
    const double mse = squares / static_cast<double>(std::max(n, 1LL));
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
}

// The wide view full screen on a 1920 x 1080 desktop with a route video made from a camera's
// 1080p clip by --convert-video --size 1920x1080: the picture shows the camera's detail, the
// instruments stand readable over it. The settings have it drawn with OpenGL (Mesa's llvmpipe
// here, chosen by hand: on its own the program converts on the processor where OpenGL has no
// graphics card); then, switched from the View menu, converted by swscale: the same picture.
class WideViewDesktopTest : public ::testing::Test {
protected:
    Desktop desktop{QSize(ScreenWidth, ScreenHeight)};
    fs::path shots;
    fs::path log;
    fs::path clip;
    int program = 0;

    void SetUp() override {
        if (!desktop.ready()) {
            GTEST_SKIP() << desktop.error();
        }
        shots = fs::path(EVO_SHOTS_DIR) / "WideViewFullScreen";
        fs::remove_all(shots);
        fs::create_directories(shots);
        log = shots / "program.log";
        // Two seconds of a camera's cab view, made once per build folder.
        fs::create_directories(EVO_CLIPS_DIR);
        clip = bench::cameraClip(EVO_CLIPS_DIR, 2);
        ASSERT_FALSE(clip.empty()) << "the camera clip could not be written";
        const fs::path folder = scenario();
        ASSERT_FALSE(folder.empty());
        fs::create_directories(shots / "config" / "evoruvozu");
        std::ofstream(shots / "config" / "evoruvozu" / "evoruvozu.conf")
            << "[view]\nvideoConversion=gpu\n";
        program = fork();
        if (program == 0) {
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || chdir(folder.c_str()) != 0) {
                _exit(127);
            }
            dup2(out, 1);
            dup2(out, 2);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            setenv("XDG_CONFIG_HOME", (shots / "config").c_str(), 1);
            setenv("XDG_DATA_HOME", (shots / "data").c_str(), 1);
            execl(EVO_PROGRAM, EVO_PROGRAM, folder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    void TearDown() override {
        if (program > 0) {
            kill(program, SIGTERM);
            waitpid(program, nullptr, 0);
        }
        if (!HasFailure() && qgetenv("EVO_KEEP_SHOTS") != "1") {
            fs::remove_all(shots);
        }
    }

    // The demo with train 789's route video replaced by the HD route video, standing at
    // StandFrame.
    fs::path scenario() {
        const fs::path copy = shots / "scenario";
        const fs::path demo = EVO_DEMO_DIR;
        fs::create_directories(copy / "video");
        for (const fs::directory_entry& e : fs::directory_iterator(demo)) {
            if (e.path().filename() != "video") {
                fs::copy(e.path(), copy / e.path().filename(), fs::copy_options::recursive);
            }
        }
        const std::string convert = std::string("'") + EVO_PROGRAM + "' --convert-video '" +
                                    clip.string() + "' '" + (copy / "video" / "hd.avi").string() +
                                    "' --size 1920x1080 2>'" + (shots / "convert.log").string() +
                                    "'";
        if (std::system(convert.c_str()) != 0) {
            ADD_FAILURE() << "--convert-video failed: " << readAll(shots / "convert.log");
            return {};
        }
        if (!setValue(copy / "789_line.txt", "[Path]", "video\\hd.avi") ||
            !setValue(copy / "789_line.txt", "[StartPos]", std::to_string(StandFrame))) {
            ADD_FAILURE() << "the route file has no [Path] or [StartPos]";
            return {};
        }
        return copy;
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

    QImage shot(const std::string& name) {
        QImage image = desktop.screenshot();
        image.save(QString::fromStdString((shots / (name + ".png")).string()));
        return image;
    }
};

} // namespace

TEST_F(WideViewDesktopTest, FullScreenShowsTheCamerasDetailWithReadableInstruments) {
    const std::optional<XWindow> movie = waitForWindow(QSize(352, 240));
    ASSERT_TRUE(movie) << readAll(log);
    sh("xdotool mousemove " + std::to_string(movie->rect.center().x()) + " " +
       std::to_string(movie->rect.center().y()) + " sleep 0.1 click 1");
    const std::optional<XWindow> title = waitForWindow(QSize(640, 480));
    ASSERT_TRUE(title) << readAll(log);
    std::this_thread::sleep_for(2500ms); // the buttons slide in
    const QPoint train = title->rect.topLeft() + QPoint(480, 372);
    sh("xdotool mousemove " + std::to_string(train.x()) + " " + std::to_string(train.y()) +
       " sleep 0.1 click 1");
    const std::optional<XWindow> form1 = waitForWindow(QSize(640, 459));
    ASSERT_TRUE(form1) << readAll(log);
    // Start, then the wide view and full screen by their keys.
    sh("xdotool windowactivate --sync " + std::to_string(form1->id));
    sh("xdotool mousemove " + std::to_string(form1->rect.left() + 20) + " " +
       std::to_string(form1->rect.top() + 9) + " sleep 0.1 click 1");
    std::this_thread::sleep_for(500ms);
    sh("xdotool key ctrl+shift+v");
    std::optional<QRect> windowed;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const XWindow& w : desktop.stacking()) {
                if (w.id == form1->id && w.rect.width() > 640) {
                    windowed = w.rect;
                }
            }
            return windowed.has_value();
        },
        5s))
        << "the wide view did not widen the window";
    sh("xdotool key alt+Return");
    std::optional<XWindow> full;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const XWindow& w : desktop.stacking()) {
                if (w.id == form1->id && w.rect == QRect(0, 0, ScreenWidth, ScreenHeight)) {
                    full = w;
                }
            }
            return full.has_value();
        },
        5s))
        << "the driving window did not fill the screen";
    std::this_thread::sleep_for(1500ms);
    const QImage screen = shot("wide-full-screen");

    // The source's own frame, whole, as the camera filmed it.
    FFmpegVideoReader source;
    ASSERT_TRUE(source.open(clip.string()));
    source.setPictureSize(ScreenWidth, ScreenHeight);
    const std::shared_ptr<const Image> frame = source.frameHandle(StandFrame);
    ASSERT_NE(frame, nullptr);
    const QImage original(reinterpret_cast<const uchar*>(frame->pixels.data()), frame->width,
                          frame->height, frame->width * 4, QImage::Format_RGB32);
    original.save(QString::fromStdString((shots / "source-frame.png").string()));
    // What a 480 x 240 route video shown at this size would give, for comparison.
    const QImage classic =
        original.scaled(480, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .scaled(ScreenWidth, ScreenHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    // The video above the instruments, pixel for pixel where the source has it.
    const QRect open(40, 40, 1560, 700);
    const double shown = detail(screen, open);
    const double filmed = detail(original, open);
    const double small = detail(classic, open);
    const double db = psnr(screen, original, open);
    std::printf("wide view: detail %.2f of the source's %.2f (a 480 x 240 video: %.2f), "
                "PSNR %.1f dB\n",
                shown, filmed, small, db);
    EXPECT_GT(shown, 0.75 * filmed) << "the picture is blurred";
    EXPECT_GT(shown, 2 * small) << "no sharper than a 480 x 240 video";
    EXPECT_GT(db, 30) << "the picture is not the source's";

    // The instruments: the gauges at the bottom centre, the texts at the bottom right, each
    // light on dark and of many colours (texts and needles drawn at the window's scale).
    for (const QRect& area : {QRect(600, 780, 720, 300), QRect(1680, 870, 240, 210)}) {
        const Look l = look(screen, area);
        EXPECT_GT(l.colours, 50) << "flat instruments at " << area.x() << "," << area.y();
        EXPECT_GT(l.brightest - l.darkest, 150) << "no contrast at " << area.x() << "," << area.y();
    }

    // The pointer at the top edge shows the menu bar over the picture: the picture neither
    // moves nor shrinks under it.
    sh("xdotool mousemove 800 300 sleep 0.1 mousemove 800 0");
    std::this_thread::sleep_for(700ms);
    const QImage menu = shot("wide-menu-bar");
    const QRect below(40, 60, 1560, 680);
    long long same = 0;
    for (int y = below.top(); y <= below.bottom(); ++y) {
        for (int x = below.left(); x <= below.right(); ++x) {
            same += menu.pixel(x, y) == screen.pixel(x, y) ? 1 : 0;
        }
    }
    const double kept = static_cast<double>(same) / (below.width() * below.height());
    EXPECT_GT(kept, 0.98) << "the picture moved when the menu bar showed (" << kept << " kept)";
    const Look bar = look(menu, QRect(0, 0, 400, 16));
    EXPECT_GT(bar.brightest, 200) << "no menu bar at the top edge";

    // View (right of Controller, whose second entry opens no list) > Video conversion (second
    // from the end) > On the processor (the third).
    sh("xdotool key alt+c sleep 0.3 key Down Right sleep 0.3 key Up Up Right sleep 0.3 key Down "
       "Down Return");
    sh("xdotool sleep 0.3 mousemove 800 300");
    std::this_thread::sleep_for(1500ms);
    const QImage processor = shot("wide-processor");
    // Measured: 45.7 dB between the two; the shader with BT.601 instead of the frame's BT.709
    // gives 40.6, limited range taken as full 28.8, half a pixel off 32.6.
    const double paths = colourPsnr(screen, processor, open);
    std::printf("OpenGL against swscale: PSNR %.1f dB\n", paths);
    EXPECT_GT(paths, 43) << "the two conversions show different pictures";
    EXPECT_LT(paths, 60) << "one conversion both times: the setting or the menu did nothing";
    EXPECT_GT(detail(processor, open), 0.75 * filmed) << "swscale's picture is blurred";
    // The texts that stand still (direction, station, cars, speed) alike on both: measured
    // 27.3 dB over 4 x 4 squares; glyphs that OpenGL uploaded with the video's row alignment
    // left in place, slanted into stripes, gave 21.4.
    const QRect texts(1700, 885, 210, 140);
    const double textsDb = colourPsnr(screen, processor, texts, 4);
    std::printf("texts on OpenGL against the processor: PSNR %.1f dB over 4 x 4\n", textsDb);
    EXPECT_GT(textsDb, 24.5) << "the texts differ on OpenGL";

    // Back from full screen, the window stands where it stood, frame and all.
    sh("xdotool mousemove 800 300 key alt+Return");
    std::optional<QRect> back;
    waitFor(
        [&] {
            for (const XWindow& w : desktop.stacking()) {
                if (w.id == form1->id && w.rect != QRect(0, 0, ScreenWidth, ScreenHeight)) {
                    back = w.rect;
                }
            }
            return back.has_value() && *back == *windowed;
        },
        3s);
    ASSERT_TRUE(back) << "the window stayed full screen";
    EXPECT_EQ(back->topLeft(), windowed->topLeft()) << "the window did not come back to its place";
    EXPECT_EQ(back->size(), windowed->size());
}

} // namespace evo::desktop
