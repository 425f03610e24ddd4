#pragma once

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QPainter;

namespace evo {

struct Image;
struct ProgramState;

// Where the wide view shows things in a window of a given size: the route video at its own
// aspect, as large as the window allows (black bars beside or above it), and the cab's
// instruments over its lower part: the gauges below the classic video area centred at the
// bottom, the column beside it (boards, texts, the timetable card) at the bottom right, both
// at `scale` model pixels to window pixels.
struct WideLayout {
    QRect video;
    double scale = 1;
    struct Region {
        QRect model; // the part of the 640 x 440 cab
        QPointF at;  // the window point of its top-left corner
    };
    std::array<Region, 2> regions;

    // The cab's model point under a window point, when it falls on one of the regions.
    std::optional<QPointF> toModel(QPointF widget) const;
    // The window rectangle covering a region (rounded outwards).
    QRect regionRect(const Region& region) const;
};

// `frame` is the route video's stored size (16:9 when not known); `client` the cab's size.
WideLayout wideLayout(QSize window, QSize frame, QSize client = QSize(640, 440));

// What the wide view's notch indicator says and in which colour: the power label's words while
// the power handle is out of neutral or both are in it, else the brake label's, as the cab's
// labels name them ("P2", "B3", the scenario's texts for neutral, hold and emergency); forced
// braking as its segments show it. The caller holds ps.lock whenever the steps may run.
struct NotchCaption {
    std::string text;
    QColor colour;
};
NotchCaption notchCaption(const ProgramState& ps);

// The panel's opacities offered, in percent; the default.
constexpr std::array<int, 5> PanelOpacities{100, 85, 70, 50, 30};
constexpr int DefaultPanelOpacity = 85;

// Paints the driving window's wide view: the presented frame (converted to the layout's video
// size by the decoder, painted 1:1; any other size is scaled smoothly), then the instruments:
// needles as shapes of the needle's colour, texts and the notch indicator drawn at the
// window's scale, the cab's pictures scaled smoothly once per scale and kept, the panel's
// background and pictures at `opacity` (0..1) over the video. One per window; window thread.
class WidePainter {
public:
    WidePainter();
    ~WidePainter();
    WidePainter(const WidePainter&) = delete;
    WidePainter& operator=(const WidePainter&) = delete;

    // The video layer needs no lock; the instruments are painted with ps.lock held.
    void paintVideo(QPainter& painter, const Image* frame, const WideLayout& layout, QSize window);
    void paintInstruments(QPainter& painter, const ProgramState& ps, const WideLayout& layout,
                          double opacity);

private:
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

// The size of the headless runner's wide screenshots.
constexpr int WideShotWidth = 1920;
constexpr int WideShotHeight = 1080;

// Paints the wide view of a window of `window` size into PNG bytes, `frame` being the shown
// picture at the layout's video size. False when it cannot be encoded.
bool paintWidePng(const ProgramState& ps, const Image* frame, QSize videoFrame, QSize window,
                  double opacity, std::string& png);

} // namespace evo
