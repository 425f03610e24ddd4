/*
 * Draws the route's entries as spans in lanes under a time ruler and turns mouse input into
 * signals. The first shown frame and the frames per pixel define the view; painting, hit testing
 * and scrolling all go through the same two conversions between frames and pixels. A drag never
 * alters the stored lanes: it keeps a frame offset that is applied while painting and reported on
 * release. Whoever receives that signal makes the edit and hands in new lanes, which ends any drag
 * still running. While the whole film is fitted, the scale follows changes of width, lanes and
 * frame count.
 */
#include "gui/studio/StudioTimeline.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace evo {

namespace {

// Below this limit an entry has no edges to take; hit() wants more than twice this width before it
// offers them.
constexpr int GripPixels = 4;         // how near an edge a press takes the edge instead of the span
// At 1/16 a frame is 16 pixels wide. fitScale() never goes below this, which keeps the bounds of
// the clamp in setScale() in order.
constexpr double MinScale = 1.0 / 16; // frames per pixel at the closest zoom

// A colour per lane, the same on every run so that a lane is known by its colour.
QColor laneColour(int lane) {
    static const QColor colours[] = {QColor(0x2e, 0x7d, 0x32), QColor(0xc6, 0x28, 0x28),
                                     QColor(0xef, 0x6c, 0x00), QColor(0x6a, 0x1b, 0x9a),
                                     QColor(0x45, 0x5a, 0x64), QColor(0x00, 0x83, 0x8f),
                                     QColor(0x28, 0x35, 0x93), QColor(0x8d, 0x6e, 0x63),
                                     QColor(0xad, 0x14, 0x57), QColor(0x15, 0x65, 0xc0)};
    // The colours repeat after ten lanes: lane 10 looks like lane 0.
    return colours[lane % static_cast<int>(std::size(colours))];
}

// The ruler's step: the smallest of 1, 2, 5, 10 ... seconds that leaves 80 pixels a label.
double rulerStepSeconds(double framesPerPixel, double fps) {
    // At 10 frames a pixel and 25 frames a second, 80 pixels are 32 seconds, so the step becomes
    // 60.
    const double wanted = 80 * framesPerPixel / fps;
    for (double step : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0,
                        900.0, 1800.0, 3600.0}) {
        if (step >= wanted) {
            return step;
        }
    }
    return 7200;
}

// Hours appear only when there are some: 65 gives 1:05, and 3725 gives 1:02:05.
QString clockText(double seconds) {
    const int whole = static_cast<int>(seconds);
    const int h = whole / 3600;
    const int m = whole / 60 % 60;
    const int s = whole % 60;
    return h > 0 ? QStringLiteral("%1:%2:%3")
                       .arg(h)
                       .arg(m, 2, 10, QLatin1Char('0'))
                       .arg(s, 2, 10, QLatin1Char('0'))
                 : QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

} // namespace

// Applies a drag of `delta` frames while keeping lead <= start <= end; a negative lead means the
// span has none. For lead 10, start 20, end 30: Lead by +15 stops at 20, End by -15 stops at 20,
// and Start by -15 gives start 5 and pulls the lead down to 5.
TimelineSpan movedSpan(const TimelineSpan& span, TimelineGrip grip, int delta) {
    TimelineSpan out = span;
    switch (grip) {
    case TimelineGrip::Lead:
        out.lead = std::min(span.lead + delta, span.start);
        break;
    case TimelineGrip::Start:
        out.start = std::min(span.start + delta, span.end);
        if (span.lead >= 0) {
            out.lead = std::min(out.lead, out.start);
        }
        break;
    case TimelineGrip::End:
        out.end = std::max(span.end + delta, span.start);
        break;
    case TimelineGrip::Whole:
        out.start += delta;
        out.end += delta;
        if (span.lead >= 0) {
            out.lead += delta;
        }
        break;
    case TimelineGrip::None:
        break;
    }
    return out;
}

StudioTimeline::StudioTimeline(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Timeline"));
    // Without tracking, move events come only with a button held, and the cursor could not change
    // over an edge.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // The height comes from sizeHint() alone, which is why setLanes() calls updateGeometry() when
    // the lanes change.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StudioTimeline::setLanes(std::vector<TimelineLane> lanes) {
    lanes_ = std::move(lanes);
    // The selection is kept by position, not by entry, so it is dropped only when that position no
    // longer exists.
    if (selLane_ >= static_cast<int>(lanes_.size()) ||
        (selLane_ >= 0 &&
         selIndex_ >= static_cast<int>(lanes_[static_cast<std::size_t>(selLane_)].spans.size()))) {
        selLane_ = selIndex_ = -1;
    }
    // The drag refers to the old lanes by index. Ending it here means the later release reports no
    // move.
    if (dragging_) {
        dragging_ = false;
        drag_ = {};
    }
    // The name column comes and goes with the lanes: the track's width changes with it.
    if (fitted_) {
        scale_ = fitScale();
    }
    keepInRange();
    updateGeometry();
    update();
}

void StudioTimeline::setFrameCount(int frames) {
    // At least one frame, so that the scale is never zero and the last frame used to clamp clicks
    // is not negative.
    frameCount_ = std::max(frames, 1);
    if (fitted_) {
        scale_ = fitScale();
    }
    keepInRange();
    update();
}

void StudioTimeline::setCurrentFrame(int frame) {
    if (frame == current_) {
        return;
    }
    const int oldX = xOfFrame(current_);
    current_ = frame;
    // Keep the mark in view when it leaves the shown stretch.
    const int x = xOfFrame(frame);
    if (x < nameWidth() || x >= width()) {
        // Puts the mark a quarter of the way into the track: 800 pixels at 2 frames each show 1600
        // frames, so the view starts 400 before it. Near the ends of the film keepInRange() shifts
        // this.
        scrollTo(frame - static_cast<int>(trackWidth() * scale_ / 4));
        return;
    }
    // Only the strips around the old and new mark are repainted, which keeps playback cheap; each
    // is wider than the 2-pixel line.
    update(QRect(oldX - 2, 0, 5, height()));
    update(QRect(x - 2, 0, 5, height()));
}

// Sets the selection from outside without a signal. Indexes that match no entry select nothing,
// and an entry whose start is out of view is scrolled to.
void StudioTimeline::setSelection(int lane, int index) {
    selLane_ = lane;
    selIndex_ = index;
    if (lane >= 0 && lane < static_cast<int>(lanes_.size()) && index >= 0 &&
        index < static_cast<int>(lanes_[static_cast<std::size_t>(lane)].spans.size())) {
        const TimelineSpan& s =
            lanes_[static_cast<std::size_t>(lane)].spans[static_cast<std::size_t>(index)];
        const int x = xOfFrame(s.start);
        if (x < nameWidth() || x >= width()) {
            scrollTo(s.start - static_cast<int>(trackWidth() * scale_ / 4));
        }
    }
    update();
}

int StudioTimeline::trackWidth() const {
    // Never zero, since fitScale() divides by it.
    return std::max(width() - nameWidth(), 1);
}

double StudioTimeline::fitScale() const {
    // 9000 frames on 900 pixels give 10 frames a pixel. A film of 30 frames would need less than
    // MinScale, so it stays at 1/16 and fills only part of the track.
    return std::max(static_cast<double>(frameCount_) / trackWidth(), MinScale);
}

void StudioTimeline::setScale(double framesPerPixel) {
    const double fit = fitScale();
    scale_ = std::clamp(framesPerPixel, MinScale, fit);
    // Zooming out to the limit counts as fitted again, so the scale follows the width from then
    // on.
    fitted_ = scale_ >= fit;
    keepInRange();
    update();
}

// Zooming keeps the current frame where it stands on the screen.
void StudioTimeline::zoomIn() {
    // Must be read before the scale changes. With the mark 300 pixels into the track, going from 4
    // to 2 frames a pixel starts the view 600 frames before it.
    const int x = xOfFrame(current_);
    setScale(scale_ / 2);
    scrollTo(current_ - static_cast<int>((x - nameWidth()) * scale_));
}

void StudioTimeline::zoomOut() {
    const int x = xOfFrame(current_);
    setScale(scale_ * 2);
    scrollTo(current_ - static_cast<int>((x - nameWidth()) * scale_));
}

void StudioTimeline::zoomToFit() {
    setScale(fitScale());
}

void StudioTimeline::scrollTo(int firstFrame) {
    first_ = firstFrame;
    keepInRange();
    update();
}

void StudioTimeline::keepInRange() {
    const int shownFrames = static_cast<int>(trackWidth() * scale_);
    // The last frame stops at the right edge: 1000 frames with 800 shown allow a start of 0 to
    // 200. When everything fits, the start is 0.
    first_ = std::clamp(first_, 0, std::max(frameCount_ - shownFrames, 0));
}

int StudioTimeline::xOfFrame(int frame) const {
    // Rounding down, not towards zero, matters left of the view: 5 frames before the start at 10
    // frames a pixel gives -1, outside the track, where a cast alone would give 0.
    return nameWidth() + static_cast<int>(std::floor((frame - first_) / scale_));
}

int StudioTimeline::frameAtX(int x) const {
    return first_ + static_cast<int>(std::floor((x - nameWidth()) * scale_));
}

// Gives -1 on the ruler and below the last lane, which hit() answers with no entry.
int StudioTimeline::laneAtY(int y) const {
    if (y < RulerHeight) {
        return -1;
    }
    const int lane = (y - RulerHeight) / LaneHeight;
    return lane < static_cast<int>(lanes_.size()) ? lane : -1;
}

TimelineSpan StudioTimeline::shown(int lane, int index) const {
    const TimelineSpan& s =
        lanes_[static_cast<std::size_t>(lane)].spans[static_cast<std::size_t>(index)];
    // The dragged entry is shown where it would land; its stored span stays as it was.
    if (dragging_ && drag_.lane == lane && drag_.index == index) {
        return movedSpan(s, drag_.grip, drag_.delta);
    }
    return s;
}

// Finds the entry under the pointer and the part a drag would take, using the stored spans. An
// index of -1 means empty track or the name column.
std::pair<int, TimelineGrip> StudioTimeline::hit(int lane, QPoint at) const {
    if (lane < 0 || lane >= static_cast<int>(lanes_.size()) || at.x() < nameWidth()) {
        return {-1, TimelineGrip::None};
    }
    const auto& spans = lanes_[static_cast<std::size_t>(lane)].spans;
    // The selected entry first, then the topmost (last drawn) one.
    std::vector<int> order;
    // Tried first so that a selected entry lying under others can still be dragged. It comes up
    // again in the loop below, which does no harm.
    if (selLane_ == lane && selIndex_ >= 0 && selIndex_ < static_cast<int>(spans.size())) {
        order.push_back(selIndex_);
    }
    for (int i = static_cast<int>(spans.size()) - 1; i >= 0; --i) {
        order.push_back(i);
    }
    for (int i : order) {
        const TimelineSpan& s = spans[static_cast<std::size_t>(i)];
        const int x0 = xOfFrame(s.start);
        // The end frame belongs to the span, so its right edge is the last pixel before the next
        // frame, and never left of the start.
        const int x1 = std::max(xOfFrame(s.end + 1) - 1, x0);
        const int xl = s.lead >= 0 ? xOfFrame(s.lead) : x0;
        const int x = at.x();
        if (x < std::min(xl, x0) - GripPixels || x > x1 + GripPixels) {
            continue;
        }
        if (s.start == s.end && s.lead < 0) {
            return {i, TimelineGrip::Whole}; // a point moves as a whole
        }
        if (s.lead >= 0 && std::abs(x - xl) <= GripPixels && xl < x0) {
            return {i, TimelineGrip::Lead};
        }
        // A body too narrow for two edges and a middle moves as a whole instead.
        if (std::abs(x - x0) <= GripPixels && x1 - x0 > 2 * GripPixels) {
            return {i, TimelineGrip::Start};
        }
        if (std::abs(x - x1) <= GripPixels && x1 - x0 > 2 * GripPixels) {
            return {i, TimelineGrip::End};
        }
        if (x >= x0 - GripPixels) {
            return {i, TimelineGrip::Whole};
        }
        // What remains lies left of the body, on the lead-in stretch, and drags the lead.
        return {i, TimelineGrip::Lead};
    }
    return {-1, TimelineGrip::None};
}

QSize StudioTimeline::sizeHint() const {
    return {800, RulerHeight + LaneHeight * std::max(static_cast<int>(lanes_.size()), 1) + 1};
}

QSize StudioTimeline::minimumSizeHint() const {
    return {NameWidth + 100, sizeHint().height()};
}

void StudioTimeline::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect dirty = event->rect();
    const QPalette& pal = palette();
    p.fillRect(dirty, pal.base());

    // The ruler: times of the video.
    p.fillRect(QRect(0, 0, width(), RulerHeight), pal.window());
    p.setPen(pal.color(QPalette::WindowText));
    QFont small = font();
    // The floor also covers a font sized in pixels, for which pointSizeF() gives -1.
    small.setPointSizeF(std::max(small.pointSizeF() * 0.85, 6.0));
    p.setFont(small);
    const double step = rulerStepSeconds(scale_, fps_);
    // With a single frame there is no film to measure; -1 ends the loop before its first tick.
    const int lastFrame = std::min(frameAtX(width()), frameCount_ > 1 ? frameCount_ : -1);
    // Starts at the step at or before the left edge, so ticks stay on round times while scrolling:
    // a view from 40 s with a step of 15 starts at 30, which is skipped when it falls under the
    // names.
    for (double t = std::floor(first_ / fps_ / step) * step; t * fps_ <= lastFrame; t += step) {
        const int x = xOfFrame(static_cast<int>(std::lround(t * fps_)));
        if (x < nameWidth()) {
            continue;
        }
        p.drawLine(x, RulerHeight - 5, x, RulerHeight - 1);
        p.drawText(x + 2, RulerHeight - 5, clockText(t));
    }

    // The lanes: a name column, then the entries from the first shown frame on.
    const int lastX = width();
    for (int lane = 0; lane < static_cast<int>(lanes_.size()); ++lane) {
        const int y = RulerHeight + lane * LaneHeight;
        const QRect row(0, y, width(), LaneHeight);
        if (!row.intersects(dirty)) {
            continue;
        }
        if (lane % 2 == 1) {
            p.fillRect(row, pal.alternateBase());
        }
        const QColor own = lanes_[static_cast<std::size_t>(lane)].colour;
        const QColor colour = own.isValid() ? own : laneColour(lane);
        QColor lead = colour;
        lead.setAlpha(70);
        const auto& spans = lanes_[static_cast<std::size_t>(lane)].spans;
        // Keeps entries that begin before the view from painting over the names.
        p.setClipRect(QRect(nameWidth(), y, width() - nameWidth(), LaneHeight));
        for (int i = 0; i < static_cast<int>(spans.size()); ++i) {
            const TimelineSpan s = shown(lane, i);
            const int x0 = xOfFrame(s.start);
            const int x1 = std::max(xOfFrame(s.end + 1) - 1, x0);
            const int xl = s.lead >= 0 ? std::min(xOfFrame(s.lead), x0) : x0;
            if (x1 < nameWidth() || xl > lastX) {
                continue;
            }
            if (xl < x0) {
                p.fillRect(QRect(xl, y + 7, x0 - xl, LaneHeight - 14), lead);
            }
            const bool selected = lane == selLane_ && i == selIndex_;
            // Entries that meet (film-speed stretches) keep a gap of a pixel between them.
            const int w = x1 - x0 + 1;
            // A body of 10 pixels is drawn 9 wide, while one of 1 pixel is widened to 3 so that it
            // stays visible.
            const QRect body(x0, y + 3, w > 6 ? w - 1 : std::max(w, 3), LaneHeight - 6);
            p.fillRect(body, selected ? colour.lighter(140) : colour);
            if (selected) {
                p.setPen(QPen(pal.color(QPalette::Highlight), 2));
                p.drawRect(body.adjusted(-1, -1, 0, 0));
            }
            if (!s.label.isEmpty() && body.width() > 30) {
                p.setPen(Qt::white);
                p.drawText(body.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, s.label);
            }
        }
        p.setClipping(false);
        p.fillRect(QRect(0, y, nameWidth(), LaneHeight), pal.window());
        p.setPen(pal.color(QPalette::WindowText));
        p.setFont(font());
        p.drawText(QRect(4, y, nameWidth() - 8, LaneHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   lanes_[static_cast<std::size_t>(lane)].name);
        // Back to the small font, which the entry labels of the next lane use.
        p.setFont(small);
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(0, y + LaneHeight - 1, width(), y + LaneHeight - 1);
    }
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(nameWidth() - 1, 0, nameWidth() - 1, height());

    // The current frame.
    const int cx = xOfFrame(current_);
    if (cx >= nameWidth()) {
        // The 2-pixel line lies wholly right of the names' edge (at frame 0 it starts there).
        const int x = std::max(cx, nameWidth() + 1);
        p.setPen(QPen(QColor(0xd0, 0x00, 0x00), 2));
        p.drawLine(x, 0, x, height());
    }
}

void StudioTimeline::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    if (at.x() < nameWidth()) {
        return;
    }
    const int lane = laneAtY(at.y());
    const auto [index, grip] = hit(lane, at);
    if (index < 0) {
        // Empty track and ruler both lead here; right of a short film the click counts as its last
        // frame.
        Q_EMIT frameClicked(std::clamp(frameAtX(at.x()), 0, frameCount_ - 1));
        return;
    }
    selLane_ = lane;
    selIndex_ = index;
    drag_ = {lane, index, grip, 0};
    dragFromFrame_ = frameAtX(at.x());
    dragging_ = true;
    update();
    // Sent last, so that a slot calling back into the timeline finds the selection and the drag
    // already set.
    Q_EMIT entryClicked(lane, index);
}

void StudioTimeline::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (dragging_) {
        // Measured from the press, not added up move by move, so going back to the starting frame
        // gives 0 again.
        drag_.delta = frameAtX(at.x()) - dragFromFrame_;
        update();
        return;
    }
    const auto [index, grip] = hit(laneAtY(at.y()), at);
    if (index >= 0 &&
        (grip == TimelineGrip::Start || grip == TimelineGrip::End || grip == TimelineGrip::Lead)) {
        setCursor(Qt::SizeHorCursor);
    } else if (index >= 0) {
        setCursor(Qt::OpenHandCursor);
    } else {
        unsetCursor();
    }
}

void StudioTimeline::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        return;
    }
    // The drag is copied and cleared before the signal, because the receiver may replace the lanes
    // at once. The offset is the raw distance; the limits of movedSpan() are not yet applied to
    // it.
    const TimelineMove move = drag_;
    dragging_ = false;
    drag_ = {};
    update();
    // A press released on the same frame was only a click, already reported by entryClicked.
    if (move.delta != 0) {
        Q_EMIT entryMoved(move);
    }
}

void StudioTimeline::wheelEvent(QWheelEvent* event) {
    // One notch is 120 units; anything smaller gives 0 and is left to the parent widget.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->ignore();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        for (int i = 0; i < std::abs(steps); ++i) {
            steps > 0 ? zoomIn() : zoomOut();
        }
    } else {
        // Each notch scrolls an eighth of the shown frames, towards the start when the wheel turns
        // up: 1600 shown frames move by 200.
        scrollTo(first_ - static_cast<int>(steps * trackWidth() * scale_ / 8));
    }
    event->accept();
}

void StudioTimeline::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A scale the user chose is kept on resizing; only the first frame may have to move.
    if (fitted_) {
        scale_ = fitScale();
    }
    keepInRange();
}

} // namespace evo
