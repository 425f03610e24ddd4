// The studio's timeline: where entries stand, what a press takes, and the moves that drags
// report.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include "gui/GuiFixture.h"
#include "gui/studio/StudioTimeline.h"

namespace evo {
namespace {

// One lane of spans, one of points; 1 frame a pixel over 1000 frames.
struct TimelineFixture {
    // Members are built in the order they are declared. Moved below timeline, this would leave a
    // widget built with no QApplication, and Qt aborts on that.
    QApplication& app = guiApp(); // before the widget
    StudioTimeline timeline;
    TimelineFixture() {
        // The name column takes NameWidth, so 1000 pixels are left for the lanes: at one frame a
        // pixel the 1000 frames fill them exactly. The zoom test's limit of 1.0 rests on this
        // width.
        timeline.resize(StudioTimeline::NameWidth + 1000, 200);
        timeline.setFrameCount(1000);
        timeline.setScale(1);
        std::vector<TimelineLane> lanes(2);
        lanes[0].name = QStringLiteral("Signals");
        // Start 200, end 300 and a lead-in that begins at 100, before the span itself.
        lanes[0].spans.push_back({200, 300, 100, QStringLiteral("S1")});
        lanes[1].name = QStringLiteral("Stop sounds");
        // A point has the same start and end, and -1 stands for no lead-in.
        lanes[1].spans.push_back({500, 500, -1, {}});
        timeline.setLanes(std::move(lanes));
    }
    // The last ten pixels step down from the lane's top edge into the lane.
    QPoint at(int frame, int lane) const {
        return {timeline.xOfFrame(frame),
                StudioTimeline::RulerHeight + lane * StudioTimeline::LaneHeight + 10};
    }
    // Sends a whole press, move and release straight to the widget, with no real pointer. The
    // buttons held are those after each event, so the release holds none. With both points equal
    // it serves as a click.
    void drag(QPoint from, QPoint to) {
        QMouseEvent press(QEvent::MouseButtonPress, from, timeline.mapToGlobal(from),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&timeline, &press);
        QMouseEvent move(QEvent::MouseMove, to, timeline.mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&timeline, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, timeline.mapToGlobal(to),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&timeline, &release);
    }
};

TEST(StudioTimeline, APressTakesTheEdgeOrTheSpanUnderIt) {
    TimelineFixture f;
    struct Case {
        int frame;
        int lane;
        int index;
        TimelineGrip grip;
    } cases[] = {
        {100, 0, 0, TimelineGrip::Lead},  {150, 0, 0, TimelineGrip::Lead},
        {200, 0, 0, TimelineGrip::Start}, {250, 0, 0, TimelineGrip::Whole},
        {300, 0, 0, TimelineGrip::End},   {400, 0, -1, TimelineGrip::None},
        {502, 1, 0, TimelineGrip::Whole}, {600, 1, -1, TimelineGrip::None},
    };
    // The lead-in answers along its whole length (100 and 150), while the start and the end answer
    // at their own frames. The point at 500 is still taken two pixels off, at 502, and as a whole,
    // since it has no separate edges.
    for (const Case& c : cases) {
        const auto [index, grip] = f.timeline.hit(c.lane, f.at(c.frame, c.lane));
        EXPECT_EQ(index, c.index) << c.frame;
        EXPECT_EQ(grip, c.grip) << c.frame;
    }
    EXPECT_EQ(f.timeline.laneAtY(5), -1); // the ruler
}

TEST(StudioTimeline, ADragIsOneMoveWhenLetGoAndAClickElsewhereGoesToItsFrame) {
    TimelineFixture f;
    std::vector<TimelineMove> moved;
    int clicked = 0;
    std::vector<int> frames;
    QObject::connect(&f.timeline, &StudioTimeline::entryMoved,
                     [&](const TimelineMove& m) { moved.push_back(m); });
    QObject::connect(&f.timeline, &StudioTimeline::entryClicked, [&](int, int) { ++clicked; });
    QObject::connect(&f.timeline, &StudioTimeline::frameClicked,
                     [&](int frame) { frames.push_back(frame); });

    // The press at 250 lies between the edges, so it grips the whole span; 290 - 250 gives a delta
    // of 40. The same press also counts as one click on the entry and selects its lane.
    f.drag(f.at(250, 0), f.at(290, 0));
    ASSERT_EQ(moved.size(), 1u);
    const TimelineMove move = moved.front();
    moved.clear();
    EXPECT_EQ(move.lane, 0);
    EXPECT_EQ(move.index, 0);
    EXPECT_EQ(move.grip, TimelineGrip::Whole);
    EXPECT_EQ(move.delta, 40);
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(f.timeline.selectedLane(), 0);

    // Nothing here applies the move reported above, so the span still ends at 300 and this press
    // takes its end. A drag to the left gives a negative delta, 280 - 300 = -20.
    f.drag(f.at(300, 0), f.at(280, 0));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved.front().grip, TimelineGrip::End);
    EXPECT_EQ(moved.front().delta, -20);
    moved.clear();

    // Frame 700 is clear of the point at 500. The single 700 in frames also shows that the two
    // drags on the span reported no frame click.
    f.drag(f.at(700, 1), f.at(700, 1));
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(frames, std::vector<int>{700});
}

TEST(StudioTimeline, AMovedEdgeNeverPassesTheOtherEdge) {
    const TimelineSpan span{200, 300, 100, {}};
    // Each edge stops at its neighbour: 300 - 500 is held at the start, 200; 200 + 500 at the end,
    // 300; and the lead-in's 100 + 500 at the start, 200.
    EXPECT_EQ(movedSpan(span, TimelineGrip::End, -500).end, 200);
    EXPECT_EQ(movedSpan(span, TimelineGrip::Start, 500).start, 300);
    EXPECT_EQ(movedSpan(span, TimelineGrip::Lead, 500).lead, 200);
    const TimelineSpan whole = movedSpan(span, TimelineGrip::Whole, 7);
    EXPECT_EQ(whole.lead, 107);
    EXPECT_EQ(whole.start, 207);
    EXPECT_EQ(whole.end, 307);
    // The start pushes the lead-in before it.
    EXPECT_EQ(movedSpan(span, TimelineGrip::Start, -150).lead, 50);
}

TEST(StudioTimeline, ZoomKeepsTheCurrentFrameInPlaceAndFitsTheWholeRouteAtMost) {
    TimelineFixture f;
    f.timeline.setCurrentFrame(600);
    const int x = f.timeline.xOfFrame(600);
    f.timeline.zoomIn();
    EXPECT_DOUBLE_EQ(f.timeline.scale(), 0.5);
    // Places are whole pixels, so the frame may stand one off after the scale changes.
    EXPECT_NEAR(f.timeline.xOfFrame(600), x, 1);
    // Far more steps out than the one step in, so the scale has to stop at its limit.
    for (int i = 0; i < 10; ++i) {
        f.timeline.zoomOut();
    }
    EXPECT_DOUBLE_EQ(f.timeline.scale(), 1.0); // 1000 frames over 1000 pixels
    EXPECT_EQ(f.timeline.firstFrame(), 0);
}

} // namespace
} // namespace evo
