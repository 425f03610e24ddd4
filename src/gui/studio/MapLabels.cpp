/*
 * Places names greedily in the order of the marks: the squares of the marks are taken before the
 * first name is tried, and a name that finds a place joins them, so an earlier mark wins the room.
 */
#include "gui/studio/MapLabels.h"

#include <algorithm>

namespace evo {

std::vector<QRectF> layOutLabels(const std::vector<QPointF>& marks,
                                 const std::vector<QSizeF>& sizes, const QRectF& bounds,
                                 double markHalf) {
    constexpr double Gap = 3; // pixels between a mark and its name
    std::vector<QRectF> taken;
    for (const QPointF& m : marks) {
        taken.push_back(QRectF(m.x() - markHalf, m.y() - markHalf, 2 * markHalf, 2 * markHalf));
    }
    // Stays parallel to `marks`: a name without a place keeps its null rectangle.
    std::vector<QRectF> out(marks.size());
    for (std::size_t i = 0; i < marks.size() && i < sizes.size(); ++i) {
        const QPointF m = marks[i];
        // With a markHalf of 4, r is 7, so a try starts 3 pixels outside its own mark's square and
        // does not intersect it.
        const double w = sizes[i].width(), h = sizes[i].height(), r = markHalf + Gap;
        const QRectF tries[] = {
            {m.x() + r, m.y() - h / 2, w, h},     // right
            {m.x() - r - w, m.y() - h / 2, w, h}, // left
            {m.x() - w / 2, m.y() - r - h, w, h}, // above
            {m.x() - w / 2, m.y() + r, w, h},     // below
        };
        for (const QRectF& t : tries) {
            const bool free = bounds.contains(t) &&
                              std::none_of(taken.begin(), taken.end(),
                                           [&](const QRectF& o) { return o.intersects(t); });
            if (free) {
                out[i] = t;
                taken.push_back(t);
                break;
            }
        }
    }
    return out;
}

} // namespace evo
