#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

namespace evo {

// One entry of a timeline lane: a span of frames, with an optional lead-in before it (a
// signal's visible-from span, a speed limit's warning span). A point entry has start == end.
struct TimelineSpan {
    int start = 0;
    int end = 0;
    int lead = -1; // first frame of the lead-in, -1 for none
    QString label;
};

// One list of the route, drawn as a lane.
struct TimelineLane {
    QString name;
    std::vector<TimelineSpan> spans;
    QColor colour; // invalid: the lane's own colour by its place
};

// Which part of a span a drag takes: its lead-in edge, its start, its end, or all of it.
enum class TimelineGrip { None, Lead, Start, End, Whole };

// What a finished drag asks for: move that part of entry `index` of lane `lane` by `delta`
// frames.
struct TimelineMove {
    int lane = -1;
    int index = -1;
    TimelineGrip grip = TimelineGrip::None;
    int delta = 0;
};

// The timeline of the whole route: one lane per list, the current frame marked, zoomable
// (Ctrl+wheel, or the zoom functions) and scrolled with the wheel. A click on an entry selects
// it, a click elsewhere goes to that frame; a drag moves an edge or a whole span by frames and
// is reported once, when the button is let go.
class StudioTimeline : public QWidget {
    Q_OBJECT
public:
    static constexpr int LaneHeight = 22;
    // The lane names' column, left of the frames; without lanes there is none, and the
    // frames start at the left edge.
    static constexpr int NameWidth = 110;
    static constexpr int RulerHeight = 18;

    explicit StudioTimeline(QWidget* parent = nullptr);

    void setLanes(std::vector<TimelineLane> lanes);
    const std::vector<TimelineLane>& lanes() const { return lanes_; }
    void setFrameCount(int frames);
    int frameCount() const { return frameCount_; }
    void setFrameRate(double fps) { fps_ = fps > 0 ? fps : 30; }
    void setCurrentFrame(int frame);
    int currentFrame() const { return current_; }
    void setSelection(int lane, int index);
    int selectedLane() const { return selLane_; }
    int selectedIndex() const { return selIndex_; }

    // Frames per pixel; the whole route fits the width at the widest zoom.
    double scale() const { return scale_; }
    void setScale(double framesPerPixel);
    void zoomIn();
    void zoomOut();
    void zoomToFit();
    int firstFrame() const { return first_; }
    void scrollTo(int firstFrame);

    // Where a frame is drawn and which frame a pixel column shows.
    int xOfFrame(int frame) const;
    int frameAtX(int x) const;
    // The lane under a y coordinate (-1 for the ruler or below the lanes).
    int laneAtY(int y) const;
    // The entry and the part of it under a point (index -1 when none).
    std::pair<int, TimelineGrip> hit(int lane, QPoint at) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void frameClicked(int frame);
    void entryClicked(int lane, int index);
    void entryMoved(const TimelineMove& move);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int nameWidth() const { return lanes_.empty() ? 0 : NameWidth; }
    int trackWidth() const;
    double fitScale() const;
    void keepInRange();
    TimelineSpan shown(int lane, int index) const;

    std::vector<TimelineLane> lanes_;
    int frameCount_ = 1;
    double fps_ = 30;
    int current_ = 0;
    int selLane_ = -1;
    int selIndex_ = -1;
    double scale_ = 1;
    int first_ = 0;
    bool fitted_ = true;
    // The drag under way.
    TimelineMove drag_;
    int dragFromFrame_ = 0;
    bool dragging_ = false;
};

// The span that a move gives (the lead-in moves with the start when the whole span moves).
TimelineSpan movedSpan(const TimelineSpan& span, TimelineGrip grip, int delta);

} // namespace evo
