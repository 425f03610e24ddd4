/*
 * Draws a GPS track over railway lines and under named places, and turns the mouse into zooming,
 * moving and picking a point. New data passes through fitBounds(), which sets the bounds in
 * degrees; project() turns degrees into pixels from those bounds, the zoom and the pan. Painting
 * and nearestPoint() both go through project(), so a click is measured against what is on the
 * screen. The press, move and release handlers share a small drag state, and only a release
 * without a drag emits pointPicked.
 */
#include "gui/studio/StudioTrackMap.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "gui/studio/MapLabels.h"

namespace evo {

namespace {
constexpr int Margin = 10;
constexpr double MaxZoom = 2048;
constexpr double DragPixels = 4; // a press that moves less than this is a click
} // namespace

StudioTrackMap::StudioTrackMap(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TrackMap"));
    setToolTip(tr("The GPS track: click a point to tie the current frame to it; the wheel "
                  "zooms, a drag moves the map"));
}

void StudioTrackMap::fitBounds() {
    std::vector<const MapPoint*> all;
    for (const MapPoint& p : points_) {
        all.push_back(&p);
    }
    // The stations too: those before or after the track lie beyond its ends.
    for (const MapPlace& p : places_) {
        all.push_back(&p.at);
    }
    // Railways set the bounds only when there is no track; otherwise lines running far past the
    // track would make it small.
    if (points_.empty()) {
        for (const auto& line : railways_) {
            for (const MapPoint& p : line) {
                all.push_back(&p);
            }
        }
    }
    // With nothing to show, the old bounds stay, so project() never meets the reversed limits that
    // the search below starts from.
    if (all.empty()) {
        return;
    }
    // The mean latitude gives one factor for the whole map. At 60 degrees the cosine is 0.5, so 2
    // degrees of longitude are drawn as wide as 1 degree of latitude. The floor of 0.01 keeps the
    // width from vanishing near the poles.
    double lat = 0;
    for (const MapPoint* p : all) {
        lat += p->latitude;
    }
    // An even scale near the track: a degree of longitude is cos(latitude) of one of
    // latitude. Only for drawing; distances come from the geodesy library.
    cosLat_ =
        std::max(std::cos(lat / static_cast<double>(all.size()) * std::numbers::pi / 180), 0.01);
    minX_ = minY_ = std::numeric_limits<double>::max();
    // lowest(), not min(): for a double, min() is the smallest positive value, and western
    // longitudes and southern latitudes are negative.
    maxX_ = maxY_ = std::numeric_limits<double>::lowest();
    for (const MapPoint* p : all) {
        minX_ = std::min(minX_, p->longitude * cosLat_);
        maxX_ = std::max(maxX_, p->longitude * cosLat_);
        minY_ = std::min(minY_, p->latitude);
        maxY_ = std::max(maxY_, p->latitude);
    }
}

void StudioTrackMap::setTrack(std::vector<MapPoint> points) {
    points_ = std::move(points);
    // Both are indices into the old points and would mark wrong places on the new track.
    current_ = sync_ = -1;
    fitBounds();
    showWhole();
}

void StudioTrackMap::setRailways(std::vector<std::vector<MapPoint>> lines) {
    railways_ = std::move(lines);
    if (points_.empty()) {
        fitBounds();
    }
    update();
}

void StudioTrackMap::setPlaces(std::vector<MapPlace> places) {
    places_ = std::move(places);
    // Places count in the bounds even when there is a track, so the fit is made again each time.
    // Zoom and pan are kept, unlike in setTrack().
    fitBounds();
    update();
}

void StudioTrackMap::setCurrentPoint(int index) {
    if (index != current_) {
        current_ = index;
        update();
    }
}

void StudioTrackMap::setSyncPoint(int index) {
    sync_ = index;
    update();
}

void StudioTrackMap::showWhole() {
    zoom_ = 1;
    pan_ = {};
    update();
}

void StudioTrackMap::zoomAbout(QPointF at, double factor) {
    // Zooming out stops at 1, the whole track. At either limit the function returns early, so the
    // wheel does not shift the view there.
    const double next = std::clamp(zoom_ * factor, 1.0, MaxZoom);
    if (next == zoom_) {
        return;
    }
    // The place under `at` stays under it: the view scales about the widget's centre, then
    // moves by the difference.
    const QPointF centre(width() / 2.0, height() / 2.0);
    // With the centre at x = 100, the pointer at 150, no pan and zoom going from 1 to 2, k is 2
    // and the pan becomes (0 - 50) * 2 + 50 = -50. What was drawn at 150 is then at 100 + 50 * 2 -
    // 50 = 150 again.
    const double k = next / zoom_;
    pan_ = (pan_ - (at - centre)) * k + (at - centre);
    zoom_ = next;
    // Back at the whole view the pan is dropped, so the track is centred again. The exact
    // comparison works because clamp() returns the limit itself.
    if (zoom_ == 1) {
        pan_ = {};
    }
    update();
}

void StudioTrackMap::panBy(QPointF pixels) {
    pan_ += pixels;
    update();
}

QPointF StudioTrackMap::project(const MapPoint& p) const {
    // The floors keep the divisions below from dividing by zero when all points share a longitude
    // or a latitude.
    const double spanX = std::max(maxX_ - minX_, 1e-9);
    const double spanY = std::max(maxY_ - minY_, 1e-9);
    const double w = std::max(width() - 2 * Margin, 1);
    const double h = std::max(height() - 2 * Margin, 1);
    // The smaller scale lets both directions fit. In a widget of 260 by 220 with spans of 0.4 and
    // 0.1, w is 240 and h is 200, the scales are 600 and 2000, and 600 is taken; the map is then
    // 60 pixels high and offY is 10 + (200 - 60) / 2 = 80.
    const double scale = std::min(w / spanX, h / spanY);
    // Centred in the widget, north up; then zoomed about the centre and moved by the pan.
    const double offX = Margin + (w - spanX * scale) / 2;
    const double offY = Margin + (h - spanY * scale) / 2;
    // Latitude is taken from maxY_ downwards, because y grows down in a widget while north has to
    // be up.
    const QPointF whole(offX + (p.longitude * cosLat_ - minX_) * scale,
                        offY + (maxY_ - p.latitude) * scale);
    const QPointF centre(width() / 2.0, height() / 2.0);
    return centre + (whole - centre) * zoom_ + pan_;
}

// An index out of range gives the widget's origin, which looks like a real position, so a caller
// has to check the index itself.
QPointF StudioTrackMap::placeOf(int index) const {
    if (index < 0 || index >= static_cast<int>(points_.size())) {
        return {};
    }
    return project(points_[static_cast<std::size_t>(index)]);
}

// Looks at every point and compares squared pixel distances, which order the same as the
// distances. There is no limit on how far away a point may be, so a click anywhere finds one. Of
// equally near points the first wins.
int StudioTrackMap::nearestPoint(QPointF at) const {
    int best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < static_cast<int>(points_.size()); ++i) {
        const QPointF d = placeOf(i) - at;
        const double distance = d.x() * d.x() + d.y() * d.y();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void StudioTrackMap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (points_.empty() && railways_.empty()) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                   tr("No track. Route ▸ Import GPS track…"));
        return;
    }
    p.setClipRect(rect().adjusted(1, 1, -1, -1));
    // The railway lines: grey, under the track.
    p.setPen(QPen(QColor(0x9e, 0x9e, 0x9e), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const auto& line : railways_) {
        if (line.size() < 2) {
            continue;
        }
        QPainterPath path;
        path.moveTo(project(line.front()));
        for (std::size_t i = 1; i < line.size(); ++i) {
            path.lineTo(project(line[i]));
        }
        p.drawPath(path);
    }
    if (!points_.empty()) {
        QPainterPath line;
        line.moveTo(placeOf(0));
        for (int i = 1; i < static_cast<int>(points_.size()); ++i) {
            line.lineTo(placeOf(i));
        }
        p.setPen(QPen(QColor(0x15, 0x65, 0xc0), 2));
        p.drawPath(line);
        // Start and end.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2e, 0x7d, 0x32));
        p.drawEllipse(placeOf(0), 4, 4);
        p.setBrush(QColor(0x45, 0x5a, 0x64));
        p.drawEllipse(placeOf(static_cast<int>(points_.size()) - 1), 4, 4);
    }
    // Stations: a square and the name beside it where it has room (more of them zoomed in).
    std::vector<QPointF> marks;
    std::vector<QSizeF> sizes;
    const QFontMetricsF metrics(font());
    for (const MapPlace& place : places_) {
        marks.push_back(project(place.at));
        sizes.push_back(metrics.boundingRect(place.name).size());
    }
    const std::vector<QRectF> labels =
        layOutLabels(marks, sizes, QRectF(rect()).adjusted(2, 2, -2, -2), 4);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    for (const QPointF& at : marks) {
        p.drawRect(QRectF(at.x() - 4, at.y() - 4, 8, 8));
    }
    p.setPen(palette().color(QPalette::Text));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!labels[i].isEmpty()) {
            p.drawText(labels[i], Qt::AlignCenter, places_[i].name);
        }
    }
    shownLabels_ = static_cast<int>(
        std::count_if(labels.begin(), labels.end(), [](const QRectF& r) { return !r.isEmpty(); }));
    if (sync_ >= 0) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0xef, 0x6c, 0x00), 2));
        p.drawEllipse(placeOf(sync_), 8, 8);
        // Named, so that it is not taken for the train's marker where the track does not
        // cover the frame shown (and the train has none).
        p.drawText(placeOf(sync_) + QPointF(11, -4), tr("sync"));
    }
    // Drawn last, so the train's marker stays visible on top of the sync ring and the stations.
    if (current_ >= 0 && current_ < static_cast<int>(points_.size())) {
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(QColor(0xd0, 0x00, 0x00));
        p.drawEllipse(placeOf(current_), 6, 6);
    }
}

void StudioTrackMap::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    pressed_ = true;
    dragged_ = false;
    pressAt_ = lastDrag_ = event->position();
}

void StudioTrackMap::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) {
        return;
    }
    const QPointF d = event->position() - pressAt_;
    // Once a press has become a drag it stays one, even if the pointer comes back to where it
    // started. lastDrag_ still holds the press position at this moment, so the first move also
    // makes up for the pixels below the threshold.
    if (!dragged_ && std::hypot(d.x(), d.y()) >= DragPixels) {
        dragged_ = true;
        setCursor(Qt::ClosedHandCursor);
    }
    if (dragged_) {
        panBy(event->position() - lastDrag_);
        lastDrag_ = event->position();
    }
}

void StudioTrackMap::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        return;
    }
    pressed_ = false;
    // A drag ends here without picking a point, so moving the map cannot change the sync.
    if (dragged_) {
        unsetCursor();
        return;
    }
    const int index = nearestPoint(event->position());
    if (index >= 0) {
        Q_EMIT pointPicked(index);
    }
}

void StudioTrackMap::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch of a common wheel, and finer wheels give fractions. Two notches
    // up zoom by 1.25 * 1.25 = 1.5625, and one down by 0.8.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0) {
        zoomAbout(event->position(), std::pow(1.25, notches));
    }
    // Accepted even at a zoom limit, so that the wheel does not go on to scroll a parent widget.
    event->accept();
}

} // namespace evo
