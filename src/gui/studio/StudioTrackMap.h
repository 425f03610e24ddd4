#pragma once

#include <QWidget>

#include <vector>

namespace evo {

// A point of the track as the map draws it.
struct MapPoint {
    double latitude = 0;  // degrees
    double longitude = 0; // degrees
};

// The GPS track drawn as a line on a plain background (no map tiles), north up, with the
// point of the current frame marked and the sync point ringed. A click picks the nearest
// track point.
class StudioTrackMap : public QWidget {
    Q_OBJECT
public:
    explicit StudioTrackMap(QWidget* parent = nullptr);

    void setTrack(std::vector<MapPoint> points);
    const std::vector<MapPoint>& track() const { return points_; }
    // The point of the current frame (-1: none, the frame lies outside the track).
    void setCurrentPoint(int index);
    int currentPoint() const { return current_; }
    // The track point of the sync pair (-1: none).
    void setSyncPoint(int index);

    // Where a track point is drawn, and the point nearest a place of the widget (-1: none).
    QPointF placeOf(int index) const;
    int nearestPoint(QPointF at) const;

    QSize sizeHint() const override { return {260, 220}; }
    QSize minimumSizeHint() const override { return {160, 200}; }

Q_SIGNALS:
    void pointPicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointF project(const MapPoint& p) const;

    std::vector<MapPoint> points_;
    int current_ = -1;
    int sync_ = -1;
    // The bounds of the track, in projected units (degrees of longitude at the mean latitude).
    double minX_ = 0, maxX_ = 1, minY_ = 0, maxY_ = 1;
    double cosLat_ = 1;
};

} // namespace evo
