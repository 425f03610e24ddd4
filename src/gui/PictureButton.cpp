/*
 * Shows a picture unscaled from the button's top-left corner. The key colour is cleared once, when
 * the picture is set, so that painting only draws the result.
 */
#include "gui/PictureButton.h"

#include <QPainter>

namespace evo {

PictureButton::PictureButton(QWidget* parent, const QImage& picture, bool transparent)
    : QAbstractButton(parent), transparent_(transparent) {
    setPicture(picture);
    setFocusPolicy(Qt::NoFocus);
}

void PictureButton::setPicture(const QImage& picture) {
    picture_ = picture.convertToFormat(QImage::Format_ARGB32);
    if (transparent_ && !picture_.isNull()) {
        // Read before the loop, which clears this corner pixel too.
        const QRgb key = picture_.pixel(0, picture_.height() - 1);
        for (int y = 0; y < picture_.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture_.scanLine(y));
            for (int x = 0; x < picture_.width(); ++x) {
                if (row[x] == key) {
                    // Alpha 0, so drawing leaves the background there.
                    row[x] = 0;
                }
            }
        }
    }
    update();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

} // namespace evo
