// The studio's GPS track: reading it, the map beside the timeline, the sync pair "frame F is
// track time T" picked on the map, and putting the fit into the route as one undoable edit,
// with the places where the filming train stood offered as stations.
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/DataError.h"
#include "gui/studio/StudioTrackMap.h"
#include "gui/studio/StudioWindow.h"
#include "studio/EntryFields.h"
#include "studio/RouteDocument.h"
#include "studio/RouteEdits.h"
#include "studio/TrackFit.h"
#include "track/GeographicGeodesy.h"
#include "track/TrackFile.h"

namespace evo {

namespace {

// Takes seconds since the Unix epoch, rounded to milliseconds, which is the unit Qt expects. The
// text shows whole seconds.
QString utcText(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000)),
                                          Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss 'UTC'"));
}

} // namespace

// A click on the map arrives at syncToPoint() and changes the sync pair, while the button calls
// applyTrack(), which uses that pair. The button starts disabled and showSync() decides when it
// can be pressed.
QWidget* StudioWindow::buildTrackPanel() {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 2, 2, 2);
    map_ = new StudioTrackMap(panel);
    column->addWidget(map_, 1);
    syncLabel_ = new QLabel(panel);
    syncLabel_->setObjectName(QStringLiteral("SyncLabel"));
    syncLabel_->setWordWrap(true);
    column->addWidget(syncLabel_);
    applyTrack_ = new QPushButton(QStringLiteral("Put the track into the route"), panel);
    applyTrack_->setObjectName(QStringLiteral("ApplyTrack"));
    applyTrack_->setToolTip(QStringLiteral("Film speeds, slopes and the distances between stops "
                                           "from the track; one step to undo"));
    applyTrack_->setEnabled(false);
    column->addWidget(applyTrack_);
    connect(applyTrack_, &QPushButton::clicked, this, [this] { applyTrack(); });
    connect(map_, &StudioTrackMap::pointPicked, this, &StudioWindow::syncToPoint);
    // Must come after the label and the button are made, since it writes to both.
    showSync();
    return panel;
}

bool StudioWindow::importTrack(const std::string& file) {
    try {
        // A failed read throws before the assignment, so a track read earlier stays in place.
        track_ = readTrackFile(file);
    } catch (const DataError& e) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("%1:%2: %3\nThe track was not read.")
                                 .arg(QString::fromStdString(e.file().empty() ? file : e.file()))
                                 .arg(e.line())
                                 .arg(QString::fromStdString(e.text())));
        return false;
    }
    if (track_.points.size() < 2) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("%1: the track has fewer than two points with a time.")
                                 .arg(QString::fromStdString(file)));
        track_ = {};
        return false;
    }
    std::vector<MapPoint> points;
    points.reserve(track_.points.size());
    for (const TrackPoint& p : track_.points) {
        points.push_back({p.latitude, p.longitude});
    }
    map_->setTrack(std::move(points));
    // Until the user picks a point: the video's first frame was filmed when the video says it
    // was recorded, or else at the track's first point.
    const bool recorded =
        videoRecorded_ >= track_.points.front().time && videoRecorded_ <= track_.points.back().time;
    sync_ = TrackSync{0, recorded ? videoRecorded_ : track_.points.front().time};
    // Has to be set before showSync(), which otherwise shows the prompt to import a track.
    haveTrack_ = true;
    showSync();
    statusBar()->showMessage(QStringLiteral("%1: %2 points from %3 to %4%5")
                                 .arg(QFileInfo(QString::fromStdString(file)).fileName())
                                 .arg(track_.points.size())
                                 .arg(utcText(track_.points.front().time))
                                 .arg(utcText(track_.points.back().time))
                                 .arg(track_.skipped > 0
                                          ? QStringLiteral(" (%1 left out)").arg(track_.skipped)
                                          : QString()));
    return true;
}

// Pairs the frame now shown with the picked point's time and replaces the earlier pair. An index
// outside the track is ignored, and a negative current frame counts as frame 0.
void StudioWindow::syncToPoint(int index) {
    if (!haveTrack_ || index < 0 || index >= static_cast<int>(track_.points.size())) {
        return;
    }
    sync_ = TrackSync{std::max(frame_, 0), track_.points[static_cast<std::size_t>(index)].time};
    map_->setSyncPoint(index);
    showSync();
    statusBar()->showMessage(
        QStringLiteral("Frame %1 is now track time %2").arg(sync_.frame).arg(utcText(sync_.time)));
}

void StudioWindow::setSync(const TrackSync& sync) {
    sync_ = sync;
    showSync();
}

// Brings the label, the button and the map's current point in line with the sync state, so it has
// to run after the pair or the track changes.
void StudioWindow::showSync() {
    if (!haveTrack_) {
        syncLabel_->setText(QStringLiteral("Import a GPS track (Route menu), then go to a frame "
                                           "you can recognise and click its place on the map."));
        applyTrack_->setEnabled(false);
        return;
    }
    syncLabel_->setText(QStringLiteral("Frame %1 is track time %2. Go to a recognisable frame "
                                       "and click its place on the map to change it.")
                            .arg(sync_.frame)
                            .arg(utcText(sync_.time)));
    // A track alone is not enough: applyTrack() also needs an open route to edit.
    applyTrack_->setEnabled(editor_ != nullptr);
    showTrackPosition();
}

// The track point of the current frame, by the sync pair's time.
void StudioWindow::showTrackPosition() {
    if (!haveTrack_ || !map_) {
        return;
    }
    // Frames are turned into seconds from the sync pair, in either direction. If frame 300 is time
    // 1000 at 30 fps, frame 600 is 1010 and frame 0 is 990.
    const double t = sync_.time + (std::max(frame_, 0) - sync_.frame) / frameRate();
    const auto& p = track_.points;
    // Outside the track's times no point fits, so -1 is passed instead of the nearer end.
    if (t < p.front().time || t > p.back().time) {
        map_->setCurrentPoint(-1);
        return;
    }
    // The search relies on points in time order and gives the first one at or after t; the check
    // above guarantees that there is one. With points at 1000 and 1005, time 1002 gives the
    // second.
    const auto it = std::lower_bound(p.begin(), p.end(), t,
                                     [](const TrackPoint& a, double v) { return a.time < v; });
    map_->setCurrentPoint(static_cast<int>(it - p.begin()));
}

// The whole fit is computed before the route is touched, so a track that cannot be fitted changes
// nothing. False means that there was no track or route, the fit failed or the edit was not made;
// what the user answers about stations does not alter the result.
bool StudioWindow::applyTrack() {
    if (!haveTrack_ || !editor_) {
        return false;
    }
    TrackFit fit;
    try {
        const GeographicGeodesy geodesy;
        fit = fitTrack(track_, geodesy, sync_, VideoTiming{frameRate(), frameCount()},
                       stationsOf(editor_->document()));
    } catch (const DataError& e) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("%1:%2: %3\nThe route was not changed.")
                                 .arg(QString::fromStdString(e.file()))
                                 .arg(e.line())
                                 .arg(QString::fromStdString(e.text())));
        return false;
    }
    // When the edit is not made, the method ends here, with no summary, notes or offer of
    // stations.
    if (!edit(trackImportEdit(editor_->document(), fit, "Import track " + track_.fileName))) {
        return false;
    }
    QString notes;
    for (const std::string& n : fit.notes) {
        notes += QStringLiteral("\n") + QString::fromStdString(n);
    }
    statusBar()->showMessage(
        QStringLiteral("From the track: %1 film-speed stretches, %2 slopes, %3 distances between "
                       "stops")
            .arg(fit.speedUnits.size())
            .arg(fit.hasElevation ? QString::number(fit.slopes.size())
                                  : QStringLiteral("no (no elevations)"))
            .arg(fit.nextStopDistances.size()));
    if (!notes.isEmpty()) {
        QMessageBox::information(this, windowTitle(),
                                 QStringLiteral("The track is in the route.%1").arg(notes));
    }
    // The stations are a separate edit after the track's own, so undoing them leaves the track's
    // data in the route.
    offerCandidates(fit);
    return true;
}

// The places where the filming train stood for more than 10 s and no station stands yet.
void StudioWindow::offerCandidates(const TrackFit& fit) {
    std::vector<CandidateStation> fresh;
    for (const CandidateStation& c : fit.candidates) {
        bool known = false;
        for (const RouteEntry& e : editor_->document().entries(RouteList::Station)) {
            const auto& s = std::get<StationData>(e);
            // Both ends of the station's span count. With a station from 900 to 1200, a stop at
            // 1200 is known and one at 1201 is offered.
            known = known || (c.stopFrame >= s.StartFrame && c.stopFrame <= s.EndFrame);
        }
        if (!known) {
            fresh.push_back(c);
        }
    }
    // With nothing new to offer, the user is not asked.
    if (fresh.empty()) {
        return;
    }
    QString list;
    for (const CandidateStation& c : fresh) {
        list += QStringLiteral("\n  frame %1, %2 s").arg(c.stopFrame).arg(std::lround(c.seconds));
    }
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Stops on the track"),
        QStringLiteral("The filming train stood still at %1 places where the route has no "
                       "station:%2\nAdd them as stations?")
            .arg(fresh.size())
            .arg(list));
    if (answer != QMessageBox::Yes) {
        return;
    }
    edit(stationsFromStops(fresh));
}

// Only builds the edit; the caller applies it. The group makes all the new stations one step to
// undo.
std::unique_ptr<RouteEdit>
StudioWindow::stationsFromStops(const std::vector<CandidateStation>& stops) const {
    // In frame order, so that each one's times follow those of the stop before.
    std::vector<CandidateStation> fresh = stops;
    std::sort(fresh.begin(), fresh.end(), [](const CandidateStation& a, const CandidateStation& b) {
        return a.stopFrame < b.stopFrame;
    });
    auto group = std::make_unique<EditGroup>("Add the track's stops as stations");
    // Each goes to its place in frame order among the stations already there.
    std::vector<RouteEntry> stations = editor_->document().entries(RouteList::Station);
    int n = 0;
    for (const CandidateStation& c : fresh) {
        // The third argument is one second in frames, at least 1. The name, frames and times of
        // the new entry are replaced below.
        StationData s = std::get<StationData>(
            newEntryAt(RouteList::Station, c.stopFrame,
                       std::max(static_cast<int>(std::lround(frameRate())), 1)));
        // Numbers start at 1 in each call and follow frame order, whatever the stations already
        // there are called.
        s.Name = "Stop " + std::to_string(++n);
        s.StartFrame = c.startFrame;
        s.EndFrame = c.endFrame;
        const int index = orderedIndex(RouteList::Station, stations, s);
        // The timetable of the filming train: the video's time from the station before, then
        // as long at the platform as the camera stood there.
        if (index > 0) {
            const auto& before =
                std::get<StationData>(stations[static_cast<std::size_t>(index - 1)]);
            // Times count 30 to the second whatever the film's rate. From a station ending at
            // frame 1000 to a stop at 4000 at 60 fps is 50 s, so 1500 is added to its departure. A
            // stop before that station's end adds 0.
            const double seconds = std::max(c.stopFrame - before.EndFrame, 0) / frameRate();
            s.AnnounceTime = before.DepartTime + static_cast<int>(std::lround(seconds * 30));
        } else {
            // Without a station before it, the time runs from the route's start time, or 0 when
            // that has no value. Frame 900 at 60 fps is 15 s, which adds 450.
            s.AnnounceTime = editor_->document().settingInt(RouteSetting::StartTime).value_or(0) +
                             static_cast<int>(std::lround(c.stopFrame / frameRate() * 30));
        }
        // A stop lasts at least 20 s in the timetable: 12 s at the platform gives 600, and 45 s
        // gives 1350.
        s.DepartTime =
            s.AnnounceTime + static_cast<int>(std::lround(std::max(c.seconds, 20.0) * 30));
        // The local list grows along with the group, so the next stop sees this station when its
        // place and times are worked out. The stored indexes therefore hold only if the inserts
        // are applied in this order.
        stations.insert(stations.begin() + index, s);
        group->add(std::make_unique<InsertEntry>(RouteList::Station, index, s));
    }
    return group;
}

} // namespace evo
