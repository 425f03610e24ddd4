#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>

namespace evo {

// How the driving window's 640 x 440 model is shown in its widget: scaled by `scale` (the
// same on both axes) and moved by `offset` (black bars around it when the widget is larger).
struct ViewScale {
    double scale = 1;
    QPointF offset;

    // The widget rectangle that covers a model rectangle (rounded outwards).
    QRect toWidget(const QRect& model) const;
    // The model rectangle whose pixels a widget rectangle shows (rounded outwards).
    QRect toModelArea(const QRect& widget) const;
    // The model point under a widget point.
    QPointF toModel(QPointF widget) const;
    // True when scale x device pixel ratio is a whole number: pixels are repeated
    // (nearest neighbour) instead of smoothed.
    bool wholeOn(double devicePixelRatio) const;
};

// The largest scale that shows the whole model in `area`, centred.
ViewScale fitView(QSize model, QSize area);

} // namespace evo
