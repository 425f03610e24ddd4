#include "platform/native/Form1View.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>

#include "common/ProgramState.h"
#include "platform/native/CabFont.h"

namespace evo {

namespace {

constexpr int VideoWidth = 480;
constexpr int VideoHeight = 240;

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
void paintVideo(QPainter& painter, const ProgramState& ps) {
    painter.fillRect(0, 0, VideoWidth, VideoHeight, Qt::black);
    const Image& frame = ps.presentation.FrameSurface;
    if (frame.empty()) {
        return;
    }
    const QImage picture(reinterpret_cast<const uchar*>(frame.pixels.data()), frame.width,
                         frame.height, frame.width * 4, QImage::Format_RGB32);
    painter.save();
    painter.setClipRect(0, 0, VideoWidth, VideoHeight);
    painter.drawImage(0, 0, picture);
    painter.restore();
}

void paintLabel(QPainter& painter, const Label& label) {
    if (!label.visible) {
        return;
    }
    QFont font = cabFont(label.fontPx);
    painter.setFont(font);
    const QString text = QString::fromStdString(label.caption);
    const Place& p = label.place;
    // A label that is not of fixed size grows with its caption from its left edge.
    const int width = label.autoSize ? QFontMetrics(font).horizontalAdvance(text) : p.width;
    const QRect rect(p.left, p.top, width, p.height);
    painter.fillRect(rect, Qt::black);
    painter.setPen(QColor::fromRgba(label.colour));
    const int flags = Qt::AlignTop | Qt::TextSingleLine |
                      (label.align == Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft);
    painter.save();
    painter.setClipRect(rect);
    painter.drawText(rect, flags, text);
    painter.restore();
}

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

void paintPicture(QPainter& painter, const Picture& picture) {
    if (!picture.visible) {
        return;
    }
    if (picture.image.empty() && picture.draws.empty() && picture.lines.empty()) {
        return;
    }
    QImage canvas = pictureCanvas(picture);
    if (picture.transparent && canvas.height() > 0) {
        keyOut(canvas, canvas.pixel(0, canvas.height() - 1));
    }
    const Place& p = picture.place;
    const int w = p.width > 0 ? p.width : canvas.width();
    const int h = p.height > 0 ? p.height : canvas.height();
    painter.save();
    painter.setClipRect(p.left, p.top, w, h);
    painter.drawImage(p.left, p.top, canvas);
    painter.restore();
}

// A needle: its bitmap turned about the control's centre, anticlockwise for a positive
// angle, with the bitmap's background colour and the uncovered corners transparent.
void paintRotate(QPainter& painter, const RotateImage& needle) {
    if (!needle.visible || needle.bitmap.empty()) {
        return;
    }
    QImage bitmap = wrap(needle.bitmap).copy();
    keyOut(bitmap, bitmap.pixel(0, bitmap.height() - 1));
    const Place& p = needle.place;
    const int w = p.width > 0 ? p.width : bitmap.width();
    const int h = p.height > 0 ? p.height : bitmap.height();
    painter.save();
    painter.setClipRect(p.left, p.top, w, h);
    painter.translate(p.left + w / 2.0, p.top + h / 2.0);
    painter.rotate(-needle.angle);
    painter.drawImage(QPointF(-bitmap.width() / 2.0, -bitmap.height() / 2.0), bitmap);
    painter.restore();
}

} // namespace

void paintForm1(QPainter& painter, const ProgramState& ps) {
    const int width = ps.form1 ? ps.form1->clientWidth : 640;
    const int height = ps.form1 ? ps.form1->clientHeight : 440;
    painter.fillRect(0, 0, width, height, Qt::black);
    paintVideo(painter, ps);
    if (!ps.form1) {
        return;
    }
    for (const ControlRef& ref : ps.form1->zorder) {
        switch (ref.kind) {
        case ControlRef::Kind::Label:
            paintLabel(painter, *static_cast<const Label*>(ref.control));
            break;
        case ControlRef::Kind::Picture:
            paintPicture(painter, *static_cast<const Picture*>(ref.control));
            break;
        case ControlRef::Kind::Rotate:
            paintRotate(painter, *static_cast<const RotateImage*>(ref.control));
            break;
        }
    }
}

bool paintForm1ToPng(const ProgramState& ps, const std::string& path) {
    // Fonts need a GUI application; a headless run may not have made one yet.
    static int argc = 1;
    static char name[] = "evoruvozu";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static QGuiApplication app(argc, argv);
    }
    const int width = ps.form1 ? ps.form1->clientWidth : 640;
    const int height = ps.form1 ? ps.form1->clientHeight : 440;
    QImage image(width, height, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        paintForm1(painter, ps);
    }
    return image.save(QString::fromStdString(path), "PNG");
}

} // namespace evo
