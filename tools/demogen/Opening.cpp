/*
 * Draws one title scene, a train on a track under a graded sky, and writes it out both as a movie
 * and as a still picture. A phase from 0 to 1 brings the train from far off to close up. The movie
 * renders 150 phases, converts each picture to YUV planes and hands it to the AVI writer with its
 * slice of sound; the still uses phase 0.7 and goes through libjpeg. Drawing the text needs an
 * existing QGuiApplication.
 */
#include "Opening.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "AviWriter.h"
#include "Text.h"
#include "Waves.h"

namespace demogen {
namespace {

QFont font(int px) {
    QFont f("IPAGothic");
    f.setPixelSize(px);
    f.setBold(true);
    return f;
}

// A train front: body, windows, lights, number.
void trainFront(QPainter& p, QPointF c, double size) {
    // c is not the middle of the body: at size 100 it reaches 60 above c and 30 below.
    const QRectF body(c.x() - size / 2, c.y() - size * 0.6, size, size * 0.9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(225, 228, 232));
    p.drawRoundedRect(body, size * 0.08, size * 0.08);
    p.setBrush(QColor(40, 140, 80));
    p.drawRect(QRectF(body.left(), body.top() + size * 0.55, size, size * 0.1));
    p.setBrush(QColor(30, 40, 60));
    p.drawRect(QRectF(body.left() + size * 0.08, body.top() + size * 0.1, size * 0.36, size * 0.3));
    p.drawRect(QRectF(body.left() + size * 0.56, body.top() + size * 0.1, size * 0.36, size * 0.3));
    p.setBrush(QColor(255, 250, 200));
    p.drawEllipse(QPointF(body.left() + size * 0.18, body.top() + size * 0.75), size * 0.06,
                  size * 0.06);
    p.drawEllipse(QPointF(body.right() - size * 0.18, body.top() + size * 0.75), size * 0.06,
                  size * 0.06);
}

// At h = 240 the train grows from 20 to 152 pixels while its point moves from y = 132 to 192, so
// at phase 1 the body ends near 237.6, just inside the picture.
QImage titleImage(int w, int h, double phase) {
    QImage img(w, h, QImage::Format_RGB888);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(30, 60, 120));
    sky.setColorAt(0.6, QColor(240, 160, 90));
    sky.setColorAt(1, QColor(60, 50, 50));
    // Covers every pixel, which matters because a new QImage starts uninitialised.
    p.fillRect(0, 0, w, h, sky);
    p.setBrush(QColor(40, 45, 50));
    p.setPen(Qt::NoPen);
    QPolygonF track;
    track << QPointF(w * 0.46, h * 0.55) << QPointF(w * 0.54, h * 0.55) << QPointF(w * 0.9, h)
          << QPointF(w * 0.1, h);
    p.drawPolygon(track);
    trainFront(p, QPointF(w / 2.0, h * 0.55 + phase * h * 0.25), 20 + phase * h * 0.55);
    p.setPen(QColor(255, 255, 255));
    p.setFont(font(w / 12));
    p.drawText(QRect(0, h / 20, w, h / 6), Qt::AlignCenter, "Viziz Evoruvozu");
    p.setFont(font(w / 28));
    p.drawText(QRect(0, h / 20 + h / 6, w, h / 12), Qt::AlignCenter,
               QString::fromUtf8("運転シミュレータ デモ路線"));
    return img;
}

} // namespace

void writeOpeningMovie(const std::string& root) {
    const int w = 352;
    const int h = 240;
    const int frames = 150;
    AviWriter avi(outPath(root, "move\\opening.avi"), w, h, 15, 4, WaveRate);
    const std::vector<float> sound = openingJingle(frames / 30.0);
    const std::size_t perFrame = WaveRate / 30;
    Frame f(w, h);
    for (int i = 0; i < frames; ++i) {
        // The train arrives at frame 120 and the last 30 frames hold still; squaring makes it
        // speed up, e.g. frame 60 gives 0.25.
        const double phase = std::min(1.0, i / 120.0);
        const QImage img = titleImage(w, h, phase * phase);
        for (int y = 0; y < h; ++y) {
            const uchar* line = img.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                const Yuv c = yuvOf(line[3 * x], line[3 * x + 1], line[3 * x + 2]);
                f.Y[static_cast<std::size_t>(y * w + x)] = c.y;
                // Chroma is kept at half size both ways, taken from the top left pixel of each 2 x
                // 2 block, so w and h must be even.
                if ((x & 1) == 0 && (y & 1) == 0) {
                    f.U[static_cast<std::size_t>(y / 2 * (w / 2) + x / 2)] = c.u;
                    f.V[static_cast<std::size_t>(y / 2 * (w / 2) + x / 2)] = c.v;
                }
            }
        }
        avi.addFrame(f);
        std::vector<std::int16_t> chunk(perFrame);
        for (std::size_t s = 0; s < perFrame; ++s) {
            // Unchecked index: the jingle must hold at least frames * perFrame samples.
            const float v = sound[static_cast<std::size_t>(i) * perFrame + s];
            chunk[s] = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32000));
        }
        avi.addAudio(chunk);
    }
    avi.finish();
}

void writeTitlePicture(const std::string& root) {
    const QImage img = titleImage(640, 480, 0.7);
    const std::string path = outPath(root, "image\\title\\title.jpg");
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        throw std::runtime_error("cannot write " + path);
    }
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = 640;
    cinfo.image_height = 480;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Defaults depend on the input colour space set above and would overwrite a quality set
    // earlier.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(img.constScanLine(static_cast<int>(cinfo.next_scanline)));
        // Advances next_scanline, which ends the loop.
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Flushes the remaining data, so it must come before fclose; libjpeg leaves closing the file
    // to the caller.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

} // namespace demogen
