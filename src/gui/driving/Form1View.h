#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QColor;
class QFont;
class QImage;
class QPainter;
class QRect;

namespace evo {

struct Image;
struct ProgramState;

// One control as painted: a hash of everything it paints and the client-area rectangle it
// may paint into (clamped to the client area).
struct ControlMark {
    std::uint64_t content = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ControlMark&) const = default;
};

// What the driving window's client area shows, by content: `frame` counts the presented
// video pictures, `controls` every control model (captions, places, visibility, pixels, draws,
// lines, angles), `marks` the same per control, the client area's size first, then the
// z-order. Equal signatures paint equal pixels; the window repaints only what changed.
struct Form1Signature {
    std::uint64_t frame = 0;
    std::uint64_t controls = 0;
    std::vector<ControlMark> marks;
    bool operator==(const Form1Signature&) const = default;
};

// The caller holds ps.lock whenever the steps may run.
Form1Signature form1Signature(const ProgramState& ps);

// The `frame` part alone, from the video display's count of presented pictures (no pixel is
// read). The caller holds ps.lock whenever the steps may run.
std::uint64_t videoSignature(const ProgramState& ps);

// Paints the driving window's client area (640 x 440) from ps.form1: black background, the
// video area, then every control model in z-order. Paints black alone when there is no form.
// Keeps each picture's prepared canvas (draws and lines on its bitmap, the transparent colour
// keyed out) and each needle's keyed-out bitmap, and prepares them again only when their
// content hash changes. One per window; used on the window thread only.
class Form1Painter {
public:
    Form1Painter();
    ~Form1Painter();
    Form1Painter(const Form1Painter&) = delete;
    Form1Painter& operator=(const Form1Painter&) = delete;

    // The caller holds ps.lock whenever the steps may run.
    void paint(QPainter& painter, const ProgramState& ps);
    // Paints only the controls that reach into `area`, and nothing outside it (a repaint of
    // part of the window; an empty area paints all): the others are neither prepared nor
    // hashed. Several areas may be painted one after another within one paint.
    void paint(QPainter& painter, const ProgramState& ps, const QRect& area);
    // The same paint in two layers, so that the video's pixels are copied without the lock:
    // the video area of `area` from `frame` (black where it does not reach), which reads
    // nothing else and needs no lock (the caller holds a handle to the frame), then under
    // ps.lock the background around it and every control of `area`.
    void paintVideoLayer(QPainter& painter, const Image* frame, const QRect& area);
    void paintOverVideo(QPainter& painter, const ProgramState& ps, const QRect& area);

private:
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

// The pieces the wide view paints the same way as the window: a picture's prepared canvas
// (bitmap, draws and lines, the transparent colour keyed out), a needle's keyed-out bitmap,
// and the content hashes that tell when to prepare them again.
struct Picture;
struct Label;
QImage preparedPictureCanvas(const Picture& picture);
// Where a label paints in the client area (an auto-size label as wide as its caption in
// `font`, kept inside `clientWidth`), and its caption painted there over `background`, with
// the font already set on the painter.
QRect labelRect(const Label& label, const QFont& font, int clientWidth);
void paintLabelCaption(QPainter& painter, const Label& label, const QRect& rect,
                       const QColor& background);
QImage preparedNeedleBitmap(const Image& bitmap);
std::uint64_t pictureContentHash(const Picture& picture);
std::uint64_t imageContentHash(const Image& image);

// Paints as a fresh Form1Painter does. The caller holds ps.lock whenever the steps may run.
void paintForm1(QPainter& painter, const ProgramState& ps);

// Paints the client area into a PNG file exactly as the window shows it. False when the file
// cannot be written. Makes an offscreen GUI application first when the program has none.
bool paintForm1ToPng(const ProgramState& ps, const std::string& path);
// The same picture as PNG bytes.
bool paintForm1Png(const ProgramState& ps, std::string& png);
// A picture as PNG bytes; false when it cannot be encoded.
bool pngBytes(const QImage& image, std::string& png);

} // namespace evo
