/*
 * Lays out and paints the wide view: the video fitted into the window, with the classic cab's
 * instruments over it in two blocks, a strip of gauges and a side column. wideLayout derives all
 * places from sizes alone; WidePainter paints the video first, then walks the form's z-order once
 * for each block. Pictures are scaled as bitmaps and cached, while needles, picture lines and the
 * notch indicator are drawn as shapes that stay sharp at any scale. Cache entries are keyed by the
 * control's address and dropped after a paint that did not use them. paintWidePng runs the same
 * steps into an image.
 */
#include "gui/driving/WideView.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "common/ProgramState.h"
#include "gui/ButtonArt.h"
#include "gui/CabFont.h"
#include "gui/OffscreenApp.h"
#include "gui/driving/Form1View.h"
#include "platform/Host.h"

namespace evo {

namespace {

// The model's top left part, which the classic cab gives to the video. wideLayout cuts its two
// regions from what lies below and to the right of it.
constexpr int ClassicVideoWidth = 480;
constexpr int ClassicVideoHeight = 240;
// The instruments stand at 1.5 times their own size on a 1080-line window.
constexpr double LinesPerModelPixel = 720.0;

// A needle as a shape: from its tail through the turning point to its tip, in the bitmap's
// pixels about its centre, with its width and colour.
struct NeedleShape {
    QPointF tip;
    QPointF tail;
    double width = 2;
    QColor colour = Qt::white;
    // Stays false when the bitmap gives no direction; paintInstruments then draws no needle.
    bool valid = false;
};

// Read from the keyed-out needle bitmap: the tip is its farthest visible pixel from the
// centre, the tail the farthest the other way; the width its visible pixels per unit of
// length; the colour the commonest one.
NeedleShape needleShape(const QImage& bitmap) {
    NeedleShape shape;
    // Pixels are measured at their centres, hence the 0.5 below: in a bitmap 40 wide the centre is
    // 20 and the last pixel lies at 39 + 0.5 - 20 = 19.5.
    const double cx = bitmap.width() / 2.0;
    const double cy = bitmap.height() / 2.0;
    double far = 0;
    long long visible = 0;
    std::unordered_map<QRgb, int> colours;
    for (int y = 0; y < bitmap.height(); ++y) {
        // Each row is read as 32-bit pixels, so the bitmap must be in a 32-bit format with alpha.
        const auto* row = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            if (qAlpha(row[x]) == 0) {
                continue;
            }
            ++visible;
            // The alpha is forced to full so that pixels differing only in transparency count as
            // one colour.
            ++colours[row[x] | 0xFF000000u];
            const QPointF d(x + 0.5 - cx, y + 0.5 - cy);
            const double r = std::hypot(d.x(), d.y());
            if (r > far) {
                far = r;
                shape.tip = d;
            }
        }
    }
    // With nothing visible, or nothing a full pixel away from the centre, there is no direction to
    // divide out, and the shape is returned as not valid.
    if (visible == 0 || far < 1) {
        return shape;
    }
    const QPointF dir = shape.tip / far;
    // The second pass needs the direction found by the first. Each pixel is projected on the line
    // opposite to the tip; starting from 0 keeps the tail at the centre when nothing lies behind
    // it.
    double back = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            if (qAlpha(row[x]) != 0) {
                const double along = -((x + 0.5 - cx) * dir.x() + (y + 0.5 - cy) * dir.y());
                back = std::max(back, along);
            }
        }
    }
    shape.tail = -dir * back;
    // Area divided by length: 120 visible pixels with the tip at 30 and the tail at 10 give 120 /
    // 40 = 3. The limits keep odd bitmaps from yielding a hairline or a slab.
    shape.width = std::clamp(static_cast<double>(visible) / (far + back), 1.0, 8.0);
    // The map cannot be empty here, as at least one visible pixel was counted.
    const auto commonest =
        std::max_element(colours.begin(), colours.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    shape.colour = QColor::fromRgb(commonest->first);
    shape.valid = true;
    return shape;
}

void paintNeedleShape(QPainter& painter, const RotateImage& needle, const NeedleShape& shape) {
    const Place& p = needle.place;
    // A place without a size takes that of the bitmap, so the turning point is the middle of what
    // is shown.
    const int w = p.width > 0 ? p.width : needle.bitmap.width;
    const int h = p.height > 0 ? p.height : needle.bitmap.height;
    painter.save();
    // The clip is set before the rotation so that it stays the upright box of the control and does
    // not turn with the needle.
    painter.setClipRect(QRect(p.left, p.top, w, h), Qt::IntersectClip);
    painter.translate(p.left + w / 2.0, p.top + h / 2.0);
    // QPainter turns clockwise for positive degrees, so with the sign changed a growing angle
    // turns the needle anticlockwise.
    painter.rotate(-static_cast<double>(needle.angle));
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF along = shape.tip - shape.tail;
    const double length = std::hypot(along.x(), along.y());
    // The unit vector at right angles to the needle. If tip and tail coincide, a fixed direction
    // avoids a division by zero.
    const QPointF across = length > 0 ? QPointF(-along.y(), along.x()) / length : QPointF(0, 1);
    const double half = shape.width / 2;
    // Full width at the tail, 35 percent at the tip: a width of 4 gives 2 either side at the tail
    // and 0.7 at the tip.
    const QPolygonF body{shape.tail + across * half, shape.tip + across * half * 0.35,
                         shape.tip - across * half * 0.35, shape.tail - across * half};
    painter.setPen(Qt::NoPen);
    painter.setBrush(shape.colour);
    painter.drawPolygon(body);
    painter.drawEllipse(QPointF(0, 0), half * 1.6, half * 1.6);
    painter.restore();
}

const QColor NotchEb(255, 48, 48);
const QColor NotchBrake(255, 160, 48);
const QColor NotchHold(120, 220, 120);
const QColor NotchNeutral(240, 240, 240);
const QColor NotchPower(64, 180, 255);

} // namespace

// The first case that applies wins: forced emergency, forced brake, power, hold, brake, neutral.
// The forced cases make up their own text, because the labels' captions are not used for them.
// ps.form1 is dereferenced without a test and must be set; paintInstruments returns early when it
// is not.
NotchCaption notchCaption(const ProgramState& ps) {
    const TrainState& t = ps.train;
    const Form1Model& form = *ps.form1;
    const int brake = ps.trainFile.Brake;
    if (t.ForcedEB == 1) {
        const std::string eb = ps.strings.EBText;
        return {ps.host ? ps.host->toDisplay(eb) : eb, NotchEb};
    }
    if (t.ForcedBrake == 1) {
        // The highest service position, named as the brake label names it.
        if (ps.trainFile.BrakeType == 0) {
            const std::string apply = ps.strings.ApplyText;
            return {ps.host ? ps.host->toDisplay(apply) : apply, NotchBrake};
        }
        // Brake counts the emergency position too, so the highest service one is a step below:
        // Brake = 9 gives "B8". The result is never below "B1".
        return {"B" + std::to_string(std::max(brake - 1, 1)), NotchBrake};
    }
    if (t.PowerNotch > 0) {
        return {form.PowerLabel.caption, NotchPower};
    }
    if (t.HoldPosition == 1) {
        return {form.BrakeLabel.caption, NotchHold};
    }
    // Brake notches are negative: with Brake = 9, -1 to -8 are service positions and -9 or lower
    // is the emergency one.
    if (t.BrakeNotch < 0) {
        return {form.BrakeLabel.caption, t.BrakeNotch <= -brake ? NotchEb : NotchBrake};
    }
    return {form.PowerLabel.caption, NotchNeutral};
}

namespace {

// The notch indicator as its caption at the left, then a row of segments: the brake positions
// (the emergency one at the left), hold, neutral, then the power notches; those in effect lit.
void paintNotchShapes(QPainter& painter, const ProgramState& ps, const QRectF& area) {
    const TrainState& t = ps.train;
    // The limits bound the number of segments drawn, whatever the train's data says.
    const int power = std::clamp(ps.trainFile.Power, 0, 64);
    const int brake = std::clamp(ps.trainFile.Brake, 0, 64);
    const bool hold = ps.trainFile.Hold == 1;
    // One segment per brake position, one for hold if the train has it, one for neutral and one
    // per power notch: 9 + 1 + 1 + 5 = 16.
    const int count = brake + (hold ? 1 : 0) + 1 + power;
    if (count <= 0 || area.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillRect(area, QColor(0, 0, 0, 200));
    // The caption takes the left part, at most two fifths of the area.
    const QRectF captionBox(area.left(), area.top(),
                            std::min(area.width() * 0.4, area.height() * 2.4), area.height());
    const NotchCaption caption = notchCaption(ps);
    if (!caption.text.empty()) {
        const QString text = QString::fromStdString(caption.text);
        QFont font = cabFont(std::max(1, static_cast<int>(std::lround(area.height() * 0.8))));
        const double wide = QFontMetricsF(font).horizontalAdvance(text);
        const double room = captionBox.width() - area.height() * 0.2;
        // The text is shrunk in proportion when too wide. In an area 30 high and 300 wide the box
        // is 72 wide, the room 72 - 6 = 66 and the font 24 pixels; a text 88 wide gets 24 * 66 /
        // 88 = 18.
        if (wide > room && room > 0) {
            font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * room / wide)));
        }
        painter.setFont(font);
        painter.setPen(caption.colour);
        painter.drawText(captionBox, Qt::AlignCenter | Qt::TextSingleLine, text);
        // The pen set for the text would otherwise outline each segment.
        painter.setPen(Qt::NoPen);
    }
    const QRectF row = area.adjusted(captionBox.width(), 0, 0, 0);
    // The row is shared out evenly: 228 pixels for 16 segments give a step of 14.25 and a gap of
    // 1.71.
    const double step = row.width() / count;
    const double gap = std::max(step * 0.12, 0.5);
    int i = 0;
    // Draws the next segment from the left and moves on, so the order of the calls below is the
    // order on screen. An unlit segment keeps its hue at a fifth of the brightness.
    auto segment = [&](bool lit, QColor colour) {
        QColor c = colour;
        if (!lit) {
            c = QColor(colour.red() / 5, colour.green() / 5, colour.blue() / 5);
        }
        const QRectF r(row.left() + i * step + gap / 2, row.top() + row.height() * 0.15, step - gap,
                       row.height() * 0.7);
        painter.setBrush(c);
        painter.drawRoundedRect(r, gap, gap);
        ++i;
    };
    // Forced braking overrides the handles: none of the hold, neutral and power segments is lit
    // while it lasts.
    const bool forced = t.ForcedEB == 1 || t.ForcedBrake == 1;
    for (int k = brake; k >= 1; --k) {
        const bool eb = k == brake;
        // A forced emergency lights only the leftmost segment, a forced brake all the others.
        // Otherwise the row fills from the right: BrakeNotch = -3 lights positions 3, 2 and 1.
        const bool lit = t.ForcedEB == 1 ? eb : t.ForcedBrake == 1 ? !eb : t.BrakeNotch <= -k;
        segment(lit, eb ? NotchEb : NotchBrake);
    }
    if (hold) {
        segment(!forced && t.HoldPosition == 1, NotchHold);
    }
    segment(!forced && t.PowerNotch == 0 && t.BrakeNotch == 0 && t.HoldPosition == 0, NotchNeutral);
    for (int k = 1; k <= power; ++k) {
        segment(!forced && t.PowerNotch >= k, NotchPower);
    }
    painter.restore();
}

bool paintsNothing(const Picture& picture) {
    return !picture.visible ||
           (picture.image.empty() && picture.draws.empty() && picture.lines.empty());
}

// A pilot lamp (the cab's lamps and the train's other lamps): shown lit, hidden unlit over
// the panel's own unlit picture of it.
bool isLamp(const Form1Model& form, const Picture& picture) {
    // A lamp is recognised by its address, so the picture must be the form's own object; a copy of
    // it would never match.
    const auto in = [&picture](const auto& lamps) {
        return std::any_of(lamps.begin(), lamps.end(),
                           [&picture](const Picture& lamp) { return &lamp == &picture; });
    };
    return in(form.Lamps) || in(form.OtherImages);
}

QRect placeRect(const Place& p, int w, int h) {
    // Coordinates are held within 2^24 either way and sizes within 2^24, so that QRect's int sums
    // of position and size cannot overflow.
    auto at = [](long long v) { return static_cast<int>(std::clamp(v, -(1LL << 24), 1LL << 24)); };
    return QRect(at(p.left), at(p.top), std::clamp(w, 0, 1 << 24), std::clamp(h, 0, 1 << 24));
}

} // namespace

std::optional<QPointF> WideLayout::toModel(QPointF widget) const {
    for (const Region& r : regions) {
        // Undoes the painting's transform. With scale 1.5, the strip at (600, 780) and its model
        // corner at (0, 240), the widget point (750, 930) becomes (100, 100) + (0, 240) = (100,
        // 340).
        const QPointF m = (widget - r.at) / scale + QPointF(r.model.topLeft());
        if (QRectF(r.model).contains(m)) {
            return m;
        }
    }
    // The point is over neither block, so no model point lies under it.
    return std::nullopt;
}

QRect WideLayout::regionRect(const Region& region) const {
    const QRectF r(region.at, QSizeF(region.model.size()) * scale);
    // Rounded outwards, so that the rectangle covers partly touched pixels at the edges too.
    return r.toAlignedRect();
}

WideLayout wideLayout(QSize window, QSize frame, QSize client) {
    WideLayout layout;
    if (window.isEmpty()) {
        return layout;
    }
    // Without a known frame size the video's place is laid out as 16:9, which also avoids dividing
    // by zero below.
    if (frame.isEmpty()) {
        frame = QSize(16, 9);
    }
    // The smaller ratio wins, so the whole frame fits: 1280 x 720 in a window of 1920 x 1200 gives
    // min(1.5, 1.67) = 1.5, a video of 1920 x 1080 with bars of 60 above and below.
    const double fit = std::min(static_cast<double>(window.width()) / frame.width(),
                                static_cast<double>(window.height()) / frame.height());
    const int vw = std::max(1, static_cast<int>(std::lround(frame.width() * fit)));
    const int vh = std::max(1, static_cast<int>(std::lround(frame.height() * fit)));
    layout.video = QRect((window.width() - vw) / 2, (window.height() - vh) / 2, vw, vh);
    // At least one pixel more than the classic video each way, so neither region can end up empty.
    const int cw = std::max(client.width(), ClassicVideoWidth + 1);
    const int ch = std::max(client.height(), ClassicVideoHeight + 1);
    // A 1080-line window gives 1080 / 720 = 1.5, lowered if the client would be wider than the
    // window: 800 pixels for a client of 640 allow 1.25. Below 0.25 the instruments stop shrinking
    // and may overrun the window.
    layout.scale = std::max(0.25, std::min(window.height() / LinesPerModelPixel,
                                           static_cast<double>(window.width()) / cw));
    const double s = layout.scale;
    // The gauges below the classic video area, and the column of boards, texts and the
    // timetable card beside it, both standing on the window's bottom edge.
    const QRect strip(0, ClassicVideoHeight, ClassicVideoWidth, ch - ClassicVideoHeight);
    const QRect column(ClassicVideoWidth, 0, cw - ClassicVideoWidth, ch);
    const double columnLeft = std::floor(window.width() - column.width() * s);
    // The strip is centred unless that would run into the column. With a 640 x 440 client at scale
    // 1.5, a window 1920 wide puts the column at 1680 and the strip at 600. In one 960 wide the
    // column is at 720, so the strip moves from 120 to 0.
    const double stripLeft = std::min(std::floor((window.width() - strip.width() * s) / 2),
                                      columnLeft - std::ceil(strip.width() * s));
    layout.regions[0] = {
        strip, QPointF(std::max(0.0, stripLeft), std::floor(window.height() - strip.height() * s))};
    layout.regions[1] = {column, QPointF(columnLeft, std::floor(window.height() - ch * s))};
    return layout;
}

// Holds the scaled picture or the measured needle of each control between paints. The keys are
// addresses used only to tell controls apart; they are never followed.
struct WidePainter::Cache {
    struct Entry {
        std::uint64_t hash = 0;
        double scale = 0;
        QImage image;
        NeedleShape needle;
        std::uint64_t usedIn = 0;
    };
    std::unordered_map<const void*, Entry> entries;
    std::uint64_t paints = 0;

    // Makes an empty entry on first use and marks it as used in this paint. The reference stays
    // good while others are added, as unordered_map does not move its elements.
    Entry& at(const void* control) {
        Entry& e = entries[control];
        e.usedIn = paints;
        return e;
    }
    void dropUnused() {
        // A control that was hidden or is gone was not marked in this paint, so its entry goes. A
        // lamp that lights up again has its picture prepared anew.
        std::erase_if(entries, [this](const auto& kv) { return kv.second.usedIn != paints; });
    }
};

WidePainter::WidePainter() : cache_(std::make_unique<Cache>()) {}

// Defined here and not in the header because destroying the cache's unique_ptr needs the complete
// Cache type.
WidePainter::~WidePainter() = default;

void WidePainter::paintVideo(QPainter& painter, const Image* frame, const WideLayout& layout,
                             QSize window) {
    const QRect all(QPoint(0, 0), window);
    if (frame == nullptr || frame->empty()) {
        painter.fillRect(all, Qt::black);
        return;
    }
    // The image wraps the frame's own pixels without copying them, so the frame must live until
    // the drawing is done. Rows are packed at four bytes a pixel, and the alpha byte is ignored.
    const QImage picture(reinterpret_cast<const uchar*>(frame->pixels.data()), frame->width,
                         frame->height, frame->width * 4, QImage::Format_RGB32);
    if (picture.size() == layout.video.size()) {
        // Converted to this size already; only the bars beside or above it are black.
        for (const QRect& bar : QRegion(all).subtracted(QRegion(layout.video))) {
            painter.fillRect(bar, Qt::black);
        }
        painter.drawImage(layout.video.topLeft(), picture);
        return;
    }
    painter.fillRect(all, Qt::black);
    // A picture of another size (the window changed since): smoothed until the next one.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(layout.video), picture);
    painter.restore();
}

void WidePainter::paintInstruments(QPainter& painter, const ProgramState& ps,
                                   const WideLayout& layout, double opacity) {
    // Counted up before any entry is fetched, so that the marks set below belong to this paint.
    ++cache_->paints;
    if (!ps.form1) {
        return;
    }
    const Form1Model& form = *ps.form1;
    const double s = layout.scale;
    // The opacity as an alpha value for the labels: 0.85 gives 217 of 255.
    const QColor shade(0, 0, 0, static_cast<int>(std::lround(255 * opacity)));
    const Place& pl = form.Lamp_P.place;
    const Place& bl = form.Lamp_B.place;
    // The indicator takes the place of both notch lamps together. If their places are empty it is
    // not drawn, and the two pictures are painted like any others.
    const QRect notchArea = QRect(pl.left, pl.top, pl.width, pl.height)
                                .united(QRect(bl.left, bl.top, bl.width, bl.height));
    const bool notchShapes = !notchArea.isEmpty();
    // The whole z-order is walked for each region with the region as clip, so a control that
    // reaches into both shows its part in each.
    for (const WideLayout::Region& region : layout.regions) {
        if (region.model.isEmpty()) {
            continue;
        }
        painter.save();
        // The calls apply to a point in reverse order: the region's model corner is moved to the
        // origin, the result scaled, then moved to its place. Model (100, 340) in a strip at (600,
        // 780) with scale 1.5 lands on (750, 930).
        QTransform t;
        t.translate(region.at.x(), region.at.y());
        t.scale(s, s);
        t.translate(-region.model.x(), -region.model.y());
        painter.setTransform(t);
        painter.setClipRect(region.model);
        painter.setRenderHint(QPainter::TextAntialiasing);
        for (const ControlRef& ref : form.zorder) {
            switch (ref.kind) {
            case ControlRef::Kind::Label: {
                const auto& label = *static_cast<const Label*>(ref.control);
                if (!label.visible || label.caption.empty()) {
                    break; // an empty label is a black box on the classic cab's black
                }
                const QFont font = cabFont(label.fontPx);
                painter.setFont(font);
                const QRect rect = labelRect(label, font, form.clientWidth);
                if (rect.intersects(region.model)) {
                    paintLabelCaption(painter, label, rect, shade);
                }
                break;
            }
            case ControlRef::Kind::Picture: {
                // The cast relies on the kind matching the control's real type; nothing checks it.
                const auto& picture = *static_cast<const Picture*>(ref.control);
                if (notchShapes && (&picture == &form.Lamp_P || &picture == &form.Lamp_B)) {
                    break; // drawn as shapes below
                }
                // A visible back button without content of its own gets a generated picture. Other
                // pictures with nothing to paint are skipped before they reach the cache.
                const bool back =
                    &picture == &form.back && picture.visible && paintsNothing(picture);
                if (!back && paintsNothing(picture)) {
                    break;
                }
                const Place& p = picture.place;
                Cache::Entry& e = cache_->at(&picture);
                const std::uint64_t hash = back ? 1 : pictureContentHash(picture);
                // Preparing and smoothing a picture is costly, so it is done only when its content
                // or the scale changed.
                if (e.image.isNull() || e.hash != hash || e.scale != s) {
                    QImage canvas;
                    if (back) {
                        canvas = backButtonPicture(p.width, p.height);
                    } else if (picture.lines.empty()) {
                        canvas = preparedPictureCanvas(picture);
                    } else {
                        // The copy leaves the form's picture as it is. Without its lines the
                        // bitmap does not show them blurred under the sharp ones drawn later.
                        Picture plain = picture; // the lines are drawn as shapes
                        plain.lines.clear();
                        canvas = preparedPictureCanvas(plain);
                    }
                    const int w = std::max(1, static_cast<int>(std::lround(canvas.width() * s)));
                    const int h = std::max(1, static_cast<int>(std::lround(canvas.height() * s)));
                    e.image = canvas.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                    e.hash = hash;
                    e.scale = s;
                }
                // A place without a size takes that of the cached image, divided by the scale to
                // get back to model units.
                const int w = p.width > 0 ? p.width : static_cast<int>(e.image.width() / s);
                const int h = p.height > 0 ? p.height : static_cast<int>(e.image.height() / s);
                const QRect clip = placeRect(p, w, h);
                if (!clip.intersects(region.model)) {
                    break;
                }
                painter.save();
                painter.setClipRect(clip, Qt::IntersectClip);
                const QPointF at = t.map(QPointF(p.left, p.top));
                // The image is at its final size already, so it is drawn without a transform and
                // at a whole position; scaling it again would blur it. The clip set before the
                // reset stays in force.
                painter.resetTransform();
                // A lit lamp stays opaque, so that it reads lit at every opacity.
                painter.setOpacity(isLamp(form, picture) ? 1.0 : opacity);
                painter.drawImage(QPointF(std::round(at.x()), std::round(at.y())), e.image);
                painter.restore();
                // The lines go over the image and under the model transform, so their positions
                // count from the picture's corner and their widths grow with the scale.
                if (!picture.lines.empty()) {
                    painter.save();
                    painter.setClipRect(clip, Qt::IntersectClip);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.translate(p.left, p.top);
                    for (const Picture::Line& l : picture.lines) {
                        QPen pen(QColor::fromRgba(l.colour | 0xFF000000u), std::max(l.width, 1));
                        pen.setCapStyle(Qt::RoundCap);
                        painter.setPen(pen);
                        painter.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
                    }
                    painter.restore();
                }
                break;
            }
            case ControlRef::Kind::Rotate: {
                const auto& needle = *static_cast<const RotateImage*>(ref.control);
                if (!needle.visible || needle.bitmap.empty()) {
                    break;
                }
                Cache::Entry& e = cache_->at(&needle);
                const std::uint64_t hash = imageContentHash(needle.bitmap);
                // The scale is not compared, unlike for pictures: the shape is kept in the
                // bitmap's own pixels and the painter's transform scales it.
                if (e.hash != hash || !e.needle.valid) {
                    e.needle = needleShape(preparedNeedleBitmap(needle.bitmap));
                    e.hash = hash;
                }
                if (e.needle.valid) {
                    paintNeedleShape(painter, needle, e.needle);
                }
                break;
            }
            }
        }
        // After the whole z-order, so that the indicator lies over every control in its area.
        if (notchShapes && notchArea.intersects(region.model)) {
            paintNotchShapes(painter, ps, QRectF(notchArea));
        }
        painter.restore();
    }
    // Only after both regions, as an entry may have been used by just one of them.
    cache_->dropUnused();
}

bool paintWidePng(const ProgramState& ps, const Image* frame, QSize videoFrame, QSize window,
                  double opacity, std::string& png) {
    ensureOffscreenApplication();
    // Without a form the usual 640 x 440 is assumed for the layout; paintInstruments then draws
    // nothing.
    const QSize client =
        ps.form1 ? QSize(ps.form1->clientWidth, ps.form1->clientHeight) : QSize(640, 440);
    const WideLayout layout = wideLayout(window, videoFrame, client);
    // The new image's pixels are not initialised; this is fine because paintVideo covers the whole
    // window with picture and black.
    QImage image(window, QImage::Format_RGB32);
    {
        // The block ends the painter before the image is encoded, so that all drawing has reached
        // the pixels.
        QPainter painter(&image);
        WidePainter wide;
        wide.paintVideo(painter, frame, layout, window);
        wide.paintInstruments(painter, ps, layout, opacity);
    }
    return pngBytes(image, png);
}

} // namespace evo
