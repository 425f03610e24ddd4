#include <gtest/gtest.h>

#include <vector>

#include "gui/studio/MapLabels.h"

namespace evo {
namespace {

// Station names on the small map never overlap one another or a station's mark: each takes the
// first free side of its mark, and one with no free side is left out until the map is zoomed in.
TEST(MapLabelsTest, NamesTakeAFreeSideOrStayOut) {
    const QRectF map(0, 0, 260, 200);
    const QSizeF name(40, 12);
    struct Case {
        const char* what;
        std::vector<QPointF> marks;
        int shown;
    };
    const Case cases[] = {
        {"apart", {{50, 50}, {50, 150}, {180, 100}}, 3},
        {"two on one place", {{100, 100}, {100, 100}}, 2},
        {"five on one place", std::vector<QPointF>(5, QPointF(100, 100)), 4},
        {"close together", {{100, 100}, {104, 103}, {108, 100}}, 3},
        {"at the right edge", {{250, 100}}, 1},
        {"a row 10 px apart", {{60, 100}, {70, 100}, {80, 100}, {90, 100}, {100, 100}}, 4},
        {"zoomed in: the row 60 px apart", {{30, 100}, {90, 100}, {150, 100}, {210, 100}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<QRectF> at =
            layOutLabels(c.marks, std::vector<QSizeF>(c.marks.size(), name), map, 4);
        ASSERT_EQ(at.size(), c.marks.size());
        int shown = 0;
        for (std::size_t i = 0; i < at.size(); ++i) {
            if (at[i].isEmpty()) {
                continue;
            }
            ++shown;
            EXPECT_TRUE(map.contains(at[i]));
            EXPECT_EQ(at[i].size(), name);
            // Beside its own mark: within a few pixels of it.
            const QRectF near = at[i].adjusted(-8, -8, 8, 8);
            EXPECT_TRUE(near.contains(c.marks[i])) << i;
            for (std::size_t j = 0; j < at.size(); ++j) {
                const QRectF mark(c.marks[j].x() - 4, c.marks[j].y() - 4, 8, 8);
                EXPECT_FALSE(at[i].intersects(mark)) << i << " covers mark " << j;
                if (j != i && !at[j].isEmpty()) {
                    EXPECT_FALSE(at[i].intersects(at[j])) << i << " and " << j;
                }
            }
        }
        EXPECT_EQ(shown, c.shown);
    }
}

} // namespace
} // namespace evo
