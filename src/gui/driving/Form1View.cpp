#include "gui/driving/Form1View.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QHashFunctions>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "common/ProgramState.h"
#include "gui/ButtonArt.h"
#include "gui/CabFont.h"
#include "gui/OffscreenApp.h"
#include "platform/OutputFile.h"

namespace evo {

namespace {

constexpr int VideoWidth = 480;
constexpr int VideoHeight = 240;

// A running 64-bit content hash (Qt's fast byte hash, chained through its seed).
class Hasher {
public:
    void bytes(const void* data, std::size_t size) {
        value_ = qHashBits(data, size, static_cast<std::size_t>(value_) ^ size);
    }
    // Plain values without padding: ints, Place, Line.
    template <typename T> void value(const T& v) {
        static_assert(std::has_unique_object_representations_v<T>);
        bytes(&v, sizeof v);
    }
    void text(std::string_view s) { bytes(s.data(), s.size()); }
    // By version, not by pixels: reading every picture's pixels ten times a second cost as
    // much as the painting.
    void image(const Image& image) {
        value(image.width);
        value(image.height);
        value(image.pixels.size());
        const Image::Version v = image.version();
        value(v.identity);
        value(v.writes);
    }
    std::uint64_t result() const { return value_; }

private:
    std::uint64_t value_ = 0x9E3779B97F4A7C15ull;
};

// Everything a picture's prepared canvas depends on.
std::uint64_t canvasHash(const Picture& picture) {
    Hasher h;
    h.value(picture.place);
    h.value(static_cast<int>(picture.transparent));
    h.image(picture.image);
    h.value(picture.draws.size());
    for (const PictureDraw& d : picture.draws) {
        h.value(d.x);
        h.value(d.y);
        h.image(d.image);
    }
    h.value(picture.lines.size());
    for (const Picture::Line& l : picture.lines) {
        h.value(l);
    }
    return h.result();
}

std::uint64_t bitmapHash(const Image& bitmap) {
    Hasher h;
    h.image(bitmap);
    return h.result();
}

void addLabel(Hasher& h, const Label& label) {
    h.value(static_cast<int>(label.visible));
    if (!label.visible) {
        return; // a hidden label's caption does not show
    }
    h.value(label.place);
    h.value(static_cast<int>(label.autoSize));
    h.value(static_cast<int>(label.align));
    h.value(label.fontPx);
    h.value(label.colour);
    h.value(label.caption.size());
    h.text(label.caption);
}

// Wraps an Image's 0xAARRGGBB pixels without copying; valid while the Image lives.
QImage wrap(const Image& image) {
    return QImage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                  image.width * 4, QImage::Format_ARGB32);
}

// Makes every pixel of the given colour fully transparent.
void keyOut(QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((row[x] | 0xFF000000u) == (colour | 0xFF000000u)) {
                row[x] = 0;
            }
        }
    }
}

// The route video area: black, then the presented frame 1:1 at (0, 0), a larger one clipped.
bool videoCovered(const Image* frame) {
    return frame != nullptr && frame->width >= VideoWidth && frame->height >= VideoHeight;
}

void paintVideo(QPainter& painter, const Image* frame) {
    if (!videoCovered(frame)) {
        painter.fillRect(0, 0, VideoWidth, VideoHeight, Qt::black);
    }
    if (frame == nullptr || frame->empty()) {
        return;
    }
    // Painted straight from the decoder's buffer: the opaque format needs no alpha pass.
    const QImage picture(reinterpret_cast<const uchar*>(frame->pixels.data()), frame->width,
                         frame->height, frame->width * 4, QImage::Format_RGB32);
    painter.save();
    painter.setClipRect(0, 0, VideoWidth, VideoHeight, Qt::IntersectClip);
    painter.drawImage(0, 0, picture);
    painter.restore();
}

void paintLabel(QPainter& painter, const Label& label, int clientWidth) {
    if (!label.visible) {
        return;
    }
    const QFont font = cabFont(label.fontPx);
    painter.setFont(font);
    paintLabelCaption(painter, label, labelRect(label, font, clientWidth), Qt::black);
}

} // namespace

// A label that is not of fixed size grows with its caption from its left edge; one that would
// run past the window's right edge moves left so that its caption stays readable.
QRect labelRect(const Label& label, const QFont& font, int clientWidth) {
    const Place& p = label.place;
    const int width =
        label.autoSize ? QFontMetrics(font).horizontalAdvance(QString::fromStdString(label.caption))
                       : p.width;
    int left = p.left;
    if (label.autoSize && left + width > clientWidth) {
        left = std::max(0, clientWidth - width);
    }
    return QRect(left, p.top, width, p.height);
}

void paintLabelCaption(QPainter& painter, const Label& label, const QRect& rect,
                       const QColor& background) {
    painter.fillRect(rect, background);
    painter.setPen(QColor::fromRgba(label.colour));
    const int flags = Qt::AlignTop | Qt::TextSingleLine |
                      (label.align == Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawText(rect, flags, QString::fromStdString(label.caption));
    painter.restore();
}

namespace {

// A picture's canvas: its bitmap with every draw and line on top. An empty bitmap that is
// drawn on gets a white canvas of the control's size, as a fresh canvas has.
QImage pictureCanvas(const Picture& picture) {
    QImage canvas;
    if (!picture.image.empty()) {
        canvas = wrap(picture.image).copy();
    } else {
        canvas = QImage(std::max(picture.place.width, 1), std::max(picture.place.height, 1),
                        QImage::Format_ARGB32);
        canvas.fill(Qt::white);
    }
    if (picture.draws.empty() && picture.lines.empty()) {
        return canvas;
    }
    QPainter p(&canvas);
    for (const PictureDraw& d : picture.draws) {
        if (!d.image.empty()) {
            p.drawImage(d.x, d.y, wrap(d.image));
        }
    }
    for (const Picture::Line& l : picture.lines) {
        p.setPen(QPen(QColor::fromRgba(l.colour), l.width));
        p.drawLine(l.x1, l.y1, l.x2, l.y2);
    }
    return canvas;
}

// A prepared image in the format that paints fastest: a plain copy when every pixel is
// opaque, else premultiplied alpha (Qt's blend of plain alpha converts every pixel of every
// paint, on its thread pool). Both paint the same pixels.
QImage forPainting(QImage image) {
    bool opaque = true;
    for (int y = 0; opaque && y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        opaque = std::all_of(row, row + image.width(), [](QRgb c) { return qAlpha(c) == 255; });
    }
    return std::move(image).convertToFormat(opaque ? QImage::Format_RGB32
                                                   : QImage::Format_ARGB32_Premultiplied);
}

// The canvas as the window shows it: the transparent colour (bottom-left) keyed out.
QImage preparedCanvas(const Picture& picture) {
    QImage canvas = pictureCanvas(picture);
    if (picture.transparent && canvas.height() > 0) {
        keyOut(canvas, canvas.pixel(0, canvas.height() - 1));
    }
    return forPainting(std::move(canvas));
}

// Turned when painted: premultiplied, so that the turn needs no conversion.
QImage preparedNeedle(const Image& bitmap) {
    QImage image = wrap(bitmap).copy();
    keyOut(image, image.pixel(0, image.height() - 1));
    return std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool paintsNothing(const Picture& picture) {
    return !picture.visible ||
           (picture.image.empty() && picture.draws.empty() && picture.lines.empty());
}

// A control's clip rectangle. Places from the data files may lie anywhere in 32 bits; far
// outside the window they are clamped, so that no corner overflows.
QRect clipRect(long long left, long long top, long long w, long long h) {
    auto at = [](long long v) { return static_cast<int>(std::clamp(v, -(1LL << 24), 1LL << 24)); };
    auto size = [](long long v) { return static_cast<int>(std::clamp(v, 0LL, 1LL << 24)); };
    return QRect(at(left), at(top), size(w), size(h));
}

void paintPicture(QPainter& painter, const Picture& picture, const QImage& canvas) {
    const Place& p = picture.place;
    const int w = p.width > 0 ? p.width : canvas.width();
    const int h = p.height > 0 ? p.height : canvas.height();
    painter.save();
    painter.setClipRect(clipRect(p.left, p.top, w, h), Qt::IntersectClip);
    painter.drawImage(p.left, p.top, canvas);
    painter.restore();
}

// A needle: its bitmap turned about the control's centre, anticlockwise for a positive
// angle, with the bitmap's background colour and the uncovered corners transparent.
void paintRotate(QPainter& painter, const RotateImage& needle, const QImage& bitmap) {
    const Place& p = needle.place;
    const int w = p.width > 0 ? p.width : bitmap.width();
    const int h = p.height > 0 ? p.height : bitmap.height();
    painter.save();
    painter.setClipRect(clipRect(p.left, p.top, w, h), Qt::IntersectClip);
    painter.translate(p.left + w / 2.0, p.top + h / 2.0);
    painter.rotate(-static_cast<double>(needle.angle));
    painter.drawImage(QPointF(-bitmap.width() / 2.0, -bitmap.height() / 2.0), bitmap);
    painter.restore();
}

// Where a control may paint, in wide values, so that no place or size overflows.
struct Extent {
    long long left = 0;
    long long top = 0;
    long long width = 0;
    long long height = 0;
};

// A picture paints its place's size, or its canvas's where the place has none.
Extent extentOf(const Picture& picture) {
    const Place& p = picture.place;
    const int canvasW = picture.image.empty() ? 1 : picture.image.width;
    const int canvasH = picture.image.empty() ? 1 : picture.image.height;
    return {p.left, p.top, p.width > 0 ? p.width : canvasW, p.height > 0 ? p.height : canvasH};
}

Extent extentOf(const RotateImage& needle) {
    const Place& p = needle.place;
    return {p.left, p.top, p.width > 0 ? p.width : needle.bitmap.width,
            p.height > 0 ? p.height : needle.bitmap.height};
}

// A label that grows with its caption may reach any place right of its left edge, or of
// the window's left edge when it moves left to stay inside the window.
Extent extentOf(const Label& label) {
    const Place& p = label.place;
    if (label.autoSize) {
        return {std::min(p.left, 0), p.top, 1LL << 40, p.height};
    }
    return {p.left, p.top, p.width, p.height};
}

// True when a control reaches into `area` (an empty area: the whole client area).
template <typename Control> bool reaches(const QRect& area, const Control& control) {
    if (area.isEmpty()) {
        return true;
    }
    const Extent e = extentOf(control);
    return e.left < static_cast<long long>(area.x()) + area.width() &&
           e.left + e.width > area.x() &&
           e.top < static_cast<long long>(area.y()) + area.height() && e.top + e.height > area.y();
}

} // namespace

// Prepared images by control. The control's address only finds the entry; whether it is
// still good is decided by the content hash, so a reused address or buffer is harmless.
struct Form1Painter::Cache {
    struct Entry {
        std::uint64_t hash = 0;
        QImage image;
        std::uint64_t usedIn = 0; // the paint that last used it
    };
    std::unordered_map<const void*, Entry> entries;
    std::uint64_t paints = 0;

    template <typename Prepare>
    const QImage& get(const void* control, std::uint64_t hash, Prepare prepare) {
        auto [it, added] = entries.try_emplace(control);
        Entry& e = it->second;
        if (added || e.hash != hash) {
            e.image = prepare();
            e.hash = hash;
        }
        e.usedIn = paints;
        return e.image;
    }
    // A control that this paint leaves out keeps its entry (a partial paint skips most).
    void keep(const void* control) {
        auto it = entries.find(control);
        if (it != entries.end()) {
            it->second.usedIn = paints;
        }
    }
    // Drops the entries of controls that this paint did not show.
    void dropUnused() {
        std::erase_if(entries, [this](const auto& kv) { return kv.second.usedIn != paints; });
    }
};

Form1Painter::Form1Painter() : cache_(std::make_unique<Cache>()) {}

Form1Painter::~Form1Painter() = default;

void Form1Painter::paint(QPainter& painter, const ProgramState& ps) {
    paint(painter, ps, QRect());
}

void Form1Painter::paint(QPainter& painter, const ProgramState& ps, const QRect& area) {
    painter.save();
    paintVideoLayer(painter, ps.presentation.FrameSurface.get(), area);
    painter.restore();
    paintOverVideo(painter, ps, area);
}

void Form1Painter::paintVideoLayer(QPainter& painter, const Image* frame, const QRect& area) {
    if (!area.isEmpty() && !area.intersects(QRect(0, 0, VideoWidth, VideoHeight))) {
        return;
    }
    if (!area.isEmpty()) {
        painter.setClipRect(area, Qt::IntersectClip);
    }
    paintVideo(painter, frame);
}

void Form1Painter::paintOverVideo(QPainter& painter, const ProgramState& ps, const QRect& area) {
    const int width = ps.form1 ? ps.form1->clientWidth : 640;
    const int height = ps.form1 ? ps.form1->clientHeight : 440;
    if (!area.isEmpty()) {
        painter.setClipRect(area, Qt::IntersectClip); // fills too stay inside the area
    }
    // The black background around the video area.
    painter.fillRect(VideoWidth, 0, std::max(0, width - VideoWidth), VideoHeight, Qt::black);
    painter.fillRect(0, VideoHeight, width, std::max(0, height - VideoHeight), Qt::black);
    ++cache_->paints;
    auto keep = [this](const void* control) { cache_->keep(control); };
    if (ps.form1) {
        for (const ControlRef& ref : ps.form1->zorder) {
            switch (ref.kind) {
            case ControlRef::Kind::Label: {
                const auto& label = *static_cast<const Label*>(ref.control);
                if (reaches(area, label)) {
                    paintLabel(painter, label, width);
                }
                break;
            }
            case ControlRef::Kind::Picture: {
                const auto& picture = *static_cast<const Picture*>(ref.control);
                if (&picture == &ps.form1->back && picture.visible && paintsNothing(picture)) {
                    const QImage& art = cache_->get(&picture, 1, [&] {
                        return backButtonPicture(picture.place.width, picture.place.height);
                    });
                    paintPicture(painter, picture, art);
                    break;
                }
                if (paintsNothing(picture)) {
                    break;
                }
                if (!reaches(area, picture)) {
                    keep(&picture);
                    break;
                }
                const QImage& canvas = cache_->get(&picture, canvasHash(picture),
                                                   [&] { return preparedCanvas(picture); });
                paintPicture(painter, picture, canvas);
                break;
            }
            case ControlRef::Kind::Rotate: {
                const auto& needle = *static_cast<const RotateImage*>(ref.control);
                if (!needle.visible || needle.bitmap.empty()) {
                    break;
                }
                if (!reaches(area, needle)) {
                    keep(&needle);
                    break;
                }
                const QImage& bitmap = cache_->get(&needle, bitmapHash(needle.bitmap),
                                                   [&] { return preparedNeedle(needle.bitmap); });
                paintRotate(painter, needle, bitmap);
                break;
            }
            }
        }
    }
    cache_->dropUnused();
}

QImage preparedPictureCanvas(const Picture& picture) {
    return preparedCanvas(picture);
}

QImage preparedNeedleBitmap(const Image& bitmap) {
    return preparedNeedle(bitmap);
}

std::uint64_t pictureContentHash(const Picture& picture) {
    return canvasHash(picture);
}

std::uint64_t imageContentHash(const Image& image) {
    return bitmapHash(image);
}

void paintForm1(QPainter& painter, const ProgramState& ps) {
    Form1Painter().paint(painter, ps);
}

namespace {

// A control's content and its extent, clamped to the client area.
ControlMark markOf(std::uint64_t content, const Extent& e, int clientWidth, int clientHeight) {
    const auto right = static_cast<long long>(clientWidth);
    const auto bottom = static_cast<long long>(clientHeight);
    const long long x0 = std::clamp(e.left, 0LL, right);
    const long long y0 = std::clamp(e.top, 0LL, bottom);
    const long long x1 = std::clamp(e.left + std::max(e.width, 0LL), x0, right);
    const long long y1 = std::clamp(e.top + std::max(e.height, 0LL), y0, bottom);
    return ControlMark{content, static_cast<int>(x0), static_cast<int>(y0),
                       static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

// The same extents as `reaches` tests when painting part of the window.
ControlMark controlMark(const ControlRef& ref, int clientWidth, int clientHeight) {
    Hasher h;
    h.value(static_cast<int>(ref.kind));
    switch (ref.kind) {
    case ControlRef::Kind::Label: {
        const auto& label = *static_cast<const Label*>(ref.control);
        addLabel(h, label);
        return markOf(h.result(), extentOf(label), clientWidth, clientHeight);
    }
    case ControlRef::Kind::Picture: {
        const auto& picture = *static_cast<const Picture*>(ref.control);
        h.value(static_cast<int>(picture.visible));
        // A hidden picture's content does not show.
        h.value(picture.visible ? canvasHash(picture) : std::uint64_t{0});
        return markOf(h.result(), extentOf(picture), clientWidth, clientHeight);
    }
    case ControlRef::Kind::Rotate: {
        const auto& needle = *static_cast<const RotateImage*>(ref.control);
        h.value(static_cast<int>(needle.visible));
        h.value(needle.place);
        h.value(needle.angle);
        h.value(needle.visible ? bitmapHash(needle.bitmap) : std::uint64_t{0});
        return markOf(h.result(), extentOf(needle), clientWidth, clientHeight);
    }
    }
    return ControlMark{};
}

} // namespace

Form1Signature form1Signature(const ProgramState& ps) {
    Form1Signature sig;
    sig.frame = videoSignature(ps);
    Hasher client;
    client.value(static_cast<int>(ps.form1 != nullptr));
    const int width = ps.form1 ? ps.form1->clientWidth : 640;
    const int height = ps.form1 ? ps.form1->clientHeight : 440;
    client.value(width);
    client.value(height);
    sig.marks.push_back(
        ControlMark{client.result(), 0, 0, std::max(width, 0), std::max(height, 0)});
    if (ps.form1) {
        sig.marks.reserve(ps.form1->zorder.size() + 1);
        for (const ControlRef& ref : ps.form1->zorder) {
            sig.marks.push_back(controlMark(ref, width, height));
        }
    }
    Hasher all;
    for (const ControlMark& m : sig.marks) {
        all.value(m.content);
    }
    sig.controls = all.result();
    return sig;
}

std::uint64_t videoSignature(const ProgramState& ps) {
    // A presented picture is never changed in place: its count tells a new one.
    return ps.presentation.FrameGeneration;
}

bool paintForm1Png(const ProgramState& ps, std::string& png) {
    // Fonts need a GUI application; a headless run may not have made one yet.
    ensureOffscreenApplication();
    const int width = ps.form1 ? ps.form1->clientWidth : 640;
    const int height = ps.form1 ? ps.form1->clientHeight : 440;
    QImage image(width, height, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        paintForm1(painter, ps);
    }
    return pngBytes(image, png);
}

bool pngBytes(const QImage& image, std::string& png) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        return false;
    }
    png.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

bool paintForm1ToPng(const ProgramState& ps, const std::string& path) {
    std::string png;
    std::string why;
    return paintForm1Png(ps, png) && writeWholeFile(path, png, why);
}

} // namespace evo
