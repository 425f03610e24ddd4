/*
 * Paints the button pictures in memory with QPainter, so these buttons need no image files. A
 * title button is a shaded, rounded face on a key colour with a caption fitted to its width; the
 * back button is a plain opaque key. Each call returns a new image and keeps no state.
 */
#include "gui/ButtonArt.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "gui/CabFont.h"

namespace evo {

namespace {

struct ButtonLook {
    const char* text;
    QColor top;
    QColor bottom;
};

ButtonLook look(TitleButton which) {
    switch (which) {
    case TitleButton::Train1:
        return {"Train 789", QColor(40, 110, 200), QColor(10, 40, 110)};
    case TitleButton::Train2:
        return {"Train 701", QColor(60, 160, 90), QColor(15, 70, 35)};
    case TitleButton::Quit:
        return {"Quit", QColor(190, 60, 50), QColor(90, 20, 15)};
    case TitleButton::Help:
        return {"HELP", QColor(200, 160, 40), QColor(110, 80, 10)};
    }
    // Reached only by a value outside the enumeration; it gives a grey face without a caption.
    return {"", Qt::gray, Qt::darkGray};
}

} // namespace

QImage titleButtonPicture(TitleButton which, int width, int height, const QString& text) {
    const ButtonLook l = look(which);
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 255)); // the key colour, hidden by the transparent button
    QPainter p(&image);
    // Smoothed edges would mix the face with the key colour and leave a magenta fringe that the
    // transparency does not hide.
    p.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient fill(0, 0, 0, height);
    fill.setColorAt(0, l.top);
    fill.setColorAt(1, l.bottom);
    QPainterPath face;
    // The inset leaves a border one pixel wide in the key colour, which keeps the bottom-left
    // pixel free to define the transparent colour.
    face.addRoundedRect(QRectF(1, 1, width - 3, height - 3), 6, 6);
    p.fillPath(face, fill);
    p.setPen(QPen(Qt::white, 1));
    p.drawPath(face);
    const QString caption = text.isEmpty() ? QString::fromUtf8(l.text) : text;
    // The 16 pixels leave 8 on each side. Shrinking stops at 10 px, so a very long name can still
    // be wider than the face.
    QFont font = cabFont(height > 30 ? 20 : 14);
    // A long name is set smaller until it fits the face.
    while (font.pixelSize() > 10 && QFontMetrics(font).horizontalAdvance(caption) > width - 16) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    p.setFont(font);
    p.drawText(QRect(0, 0, width, height), Qt::AlignCenter, caption);
    return image;
}

// A grey key with a white cross on it: the driving window's back button when the data give
// it no picture.
QImage backButtonPicture(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(96, 96, 104));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(200, 200, 208), 1));
    p.drawRect(0, 0, width - 1, height - 1);
    p.setPen(QPen(Qt::white, 2));
    // The margin is a quarter of the shorter side, at least 4: a 40 x 24 key gets 6, and its first
    // stroke runs from (6, 6) to (33, 17).
    const int m = std::max(4, std::min(width, height) / 4);
    p.drawLine(m, m, width - 1 - m, height - 1 - m);
    p.drawLine(width - 1 - m, m, m, height - 1 - m);
    return image;
}

} // namespace evo
