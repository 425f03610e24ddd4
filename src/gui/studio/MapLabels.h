#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

namespace evo {

// Where the names of the map's stations go: each beside its mark (right, left, above or below
// it, the first of these that is free), overlapping no name placed before it and no mark, inside
// `bounds`. A name that finds no free place gets an empty rectangle and is not drawn; zoomed in,
// the marks lie farther apart and more names find room.
std::vector<QRectF> layOutLabels(const std::vector<QPointF>& marks,
                                 const std::vector<QSizeF>& sizes, const QRectF& bounds,
                                 double markHalf);

} // namespace evo
