/*
 * Converts between model and widget coordinates with widget = offset + model * scale, and picks
 * the scale and offset that fit a model into an area. Both rectangle conversions round outwards,
 * so a repaint area converted either way loses no edge pixel.
 */
#include "gui/driving/ViewScale.h"

#include <algorithm>
#include <cmath>

namespace evo {

QRect ViewScale::toWidget(const QRect& model) const {
    const double left = std::floor(offset.x() + model.left() * scale);
    const double top = std::floor(offset.y() + model.top() * scale);
    // Uses left + width because QRect::right() is one less than the true edge.
    const double right = std::ceil(offset.x() + (model.left() + model.width()) * scale);
    const double bottom = std::ceil(offset.y() + (model.top() + model.height()) * scale);
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top));
}

QRect ViewScale::toModelArea(const QRect& widget) const {
    const QPointF from = toModel(QPointF(widget.topLeft()));
    const QPointF to =
        toModel(QPointF(widget.left() + widget.width(), widget.top() + widget.height()));
    const int left = static_cast<int>(std::floor(from.x()));
    const int top = static_cast<int>(std::floor(from.y()));
    return QRect(left, top, static_cast<int>(std::ceil(to.x())) - left,
                 static_cast<int>(std::ceil(to.y())) - top);
}

QPointF ViewScale::toModel(QPointF widget) const {
    return (widget - offset) / scale;
}

bool ViewScale::wholeOn(double devicePixelRatio) const {
    // A scale of 1.5 on a display of ratio 2 gives 3 device pixels per model pixel, which is
    // whole.
    const double device = scale * devicePixelRatio;
    return std::abs(device - std::round(device)) < 1e-6;
}

ViewScale fitView(QSize model, QSize area) {
    ViewScale view;
    // An empty size keeps scale 1 and no offset, and avoids a division by zero.
    if (model.isEmpty() || area.isEmpty()) {
        return view;
    }
    // For 640 x 440 in 1280 x 800 the height decides: min(2, 1.818) = 1.818, with side bars of 58.
    view.scale = std::min(static_cast<double>(area.width()) / model.width(),
                          static_cast<double>(area.height()) / model.height());
    // Whole-pixel bars keep repeated pixels on the device's pixel grid.
    view.offset = QPointF(std::floor((area.width() - model.width() * view.scale) / 2),
                          std::floor((area.height() - model.height() * view.scale) / 2));
    return view;
}

} // namespace evo
