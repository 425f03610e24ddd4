#pragma once

#include <QString>
#include <QWidget>

#include <vector>

namespace evo {

// A point of the track as the map draws it.
struct MapPoint {
    double latitude = 0;  // degrees
    double longitude = 0; // degrees
};

// A named place drawn on the map (a station).
struct MapPlace {
    MapPoint at;
    QString name;
};

// The GPS track drawn as a line on a plain background (no map tiles), north up, over the
// railway lines of an OpenStreetMap extract when one is given, with the stations and their
// names, the point of the current frame marked and the sync point ringed. The wheel zooms
// about the pointer, a drag moves the map; a click
// picks the nearest track point.
class StudioTrackMap : public QWidget {
    Q_OBJECT
public:
    explicit StudioTrackMap(QWidget* parent = nullptr);

    void setTrack(std::vector<MapPoint> points);
    const std::vector<MapPoint>& track() const { return points_; }
    // The railway lines under the track (each a polyline) and the named places over it.
    void setRailways(std::vector<std::vector<MapPoint>> lines);
    void setPlaces(std::vector<MapPlace> places);
    const std::vector<std::vector<MapPoint>>& railways() const { return railways_; }
    // The point of the current frame (-1: none, the frame lies outside the track).
    void setCurrentPoint(int index);
    int currentPoint() const { return current_; }
    // The track point of the sync pair (-1: none).
    void setSyncPoint(int index);

    // Where a track point is drawn, and the point nearest a place of the widget (-1: none).
    QPointF placeOf(int index) const;
    int nearestPoint(QPointF at) const;

    // The view: 1 shows the whole track; larger zooms in about the centre of the view.
    double zoom() const { return zoom_; }
    void zoomAbout(QPointF at, double factor);
    void panBy(QPointF pixels);
    void showWhole();

    // How many station names the last painting had room for.
    int shownLabels() const { return shownLabels_; }

    QSize sizeHint() const override { return {260, 220}; }
    QSize minimumSizeHint() const override { return {160, 200}; }

Q_SIGNALS:
    void pointPicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointF project(const MapPoint& p) const;
    void fitBounds();

    std::vector<MapPoint> points_;
    std::vector<std::vector<MapPoint>> railways_;
    std::vector<MapPlace> places_;
    int shownLabels_ = 0;
    int current_ = -1;
    int sync_ = -1;
    // The bounds of the track (or, without one, of the railways), in projected units (degrees
    // of longitude at the mean latitude).
    double minX_ = 0, maxX_ = 1, minY_ = 0, maxY_ = 1;
    double cosLat_ = 1;
    double zoom_ = 1;
    QPointF pan_; // pixels the view is moved by
    QPointF pressAt_;
    QPointF lastDrag_;
    bool pressed_ = false;
    bool dragged_ = false;
};

} // namespace evo
