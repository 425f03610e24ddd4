/*
 * Draws a list of latitude and longitude points as one line fitted to the widget, and turns a
 * mouse press into the index of the closest point. Setting a track works out its bounds and
 * longitude factor once; painting and hit testing then share one projection, so a press is matched
 * against what is on the screen. The marks are indexes into the point list, and a new track clears
 * them. A press only emits a signal and moves no mark itself.
 */
#include "gui/studio/StudioTrackMap.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace evo {

namespace {
// Pixels kept free on each side. The widest mark, the sync ring, reaches 9 pixels from its centre,
// so a ring at the edge of the track still fits.
constexpr int Margin = 10;
}

StudioTrackMap::StudioTrackMap(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TrackMap"));
    setToolTip(QStringLiteral("The GPS track; click a point to pick it for the sync pair"));
}

void StudioTrackMap::setTrack(std::vector<MapPoint> points) {
    points_ = std::move(points);
    current_ = sync_ = -1;
    if (!points_.empty()) {
        // The mean latitude sets the factor: at 60 degrees it is 0.5, so a degree of longitude is
        // drawn half as wide as one of latitude.
        double lat = 0;
        for (const MapPoint& p : points_) {
            lat += p.latitude;
        }
        // An even scale near the track: a degree of longitude is cos(latitude) of one of
        // latitude. Only for drawing; distances come from the geodesy library.
        cosLat_ = std::max(
            std::cos(lat / static_cast<double>(points_.size()) * std::numbers::pi / 180), 0.01);
        minX_ = minY_ = std::numeric_limits<double>::max();
        // lowest() and not min(), which is the smallest positive double and would spoil the bounds
        // where all coordinates are negative.
        maxX_ = maxY_ = std::numeric_limits<double>::lowest();
        for (const MapPoint& p : points_) {
            minX_ = std::min(minX_, p.longitude * cosLat_);
            maxX_ = std::max(maxX_, p.longitude * cosLat_);
            minY_ = std::min(minY_, p.latitude);
            maxY_ = std::max(maxY_, p.latitude);
        }
    }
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

QPointF StudioTrackMap::project(const MapPoint& p) const {
    // The floors keep a single point, or a track running straight along one axis, from dividing by
    // zero. The smaller scale wins so that both directions fit: in a 260 x 220 widget, spans of
    // 0.02 and 0.01 give min(12000, 20000), a drawing 240 pixels wide and 120 high.
    const double spanX = std::max(maxX_ - minX_, 1e-9);
    const double spanY = std::max(maxY_ - minY_, 1e-9);
    const double w = std::max(width() - 2 * Margin, 1);
    const double h = std::max(height() - 2 * Margin, 1);
    const double scale = std::min(w / spanX, h / spanY);
    // Centred in the widget, north up.
    const double offX = Margin + (w - spanX * scale) / 2;
    const double offY = Margin + (h - spanY * scale) / 2;
    return {offX + (p.longitude * cosLat_ - minX_) * scale, offY + (maxY_ - p.latitude) * scale};
}

QPointF StudioTrackMap::placeOf(int index) const {
    if (index < 0 || index >= static_cast<int>(points_.size())) {
        return {};
    }
    return project(points_[static_cast<std::size_t>(index)]);
}

int StudioTrackMap::nearestPoint(QPointF at) const {
    int best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < static_cast<int>(points_.size()); ++i) {
        const QPointF d = placeOf(i) - at;
        const double distance = d.x() * d.x() + d.y() * d.y();
        // Strictly less, so among points at the same distance the first one wins.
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
    if (points_.empty()) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("No track. Route ▸ Import GPS track…"));
        return;
    }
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
    if (sync_ >= 0) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0xef, 0x6c, 0x00), 2));
        p.drawEllipse(placeOf(sync_), 8, 8);
    }
    // Drawn last, over the other marks. With its outline it reaches 7 pixels out, where the sync
    // ring begins, so both show on one point.
    if (current_ >= 0 && current_ < static_cast<int>(points_.size())) {
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(QColor(0xd0, 0x00, 0x00));
        p.drawEllipse(placeOf(current_), 6, 6);
    }
}

void StudioTrackMap::mousePressEvent(QMouseEvent* event) {
    const int index = nearestPoint(event->position());
    if (index >= 0) {
        Q_EMIT pointPicked(index);
    }
}

} // namespace evo
