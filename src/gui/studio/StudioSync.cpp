// The studio's sync "frame F is track time T": picked on the map (the middle of a standstill
// when the pick lies on one), typed, nudged, and the preview that follows it at once: the
// marker of the current frame and the film speed the track gives under the playhead.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "common/DataError.h"
#include "gui/studio/StudioFrameSource.h"
#include "gui/studio/StudioTrackMap.h"
#include "gui/studio/StudioTrackMemory.h"
#include "gui/studio/StudioWindow.h"
#include "gui/studio/TrackClock.h"
#include "studio/RouteDocument.h"
#include "studio/TrackFit.h"
#include "studio/TrackSyncAids.h"
#include "track/GeographicGeodesy.h"

namespace evo {

// The track point at track time `t` (the first at or after it), -1 outside the track.
int StudioWindow::trackPointAt(double t) const {
    const auto& p = track_.points;
    if (!haveTrack_ || t < p.front().time || t > p.back().time) {
        return -1;
    }
    const auto it = std::lower_bound(p.begin(), p.end(), t,
                                     [](const TrackPoint& a, double v) { return a.time < v; });
    return static_cast<int>(it - p.begin());
}

void StudioWindow::syncToPoint(int index) {
    if (!haveTrack_ || index < 0 || index >= static_cast<int>(track_.points.size())) {
        return;
    }
    // A click on a standstill means "here it stood": every point of it lies at one place, so
    // the middle of the stand is taken, not whichever point happens to be nearest.
    const QPointF at = map_->placeOf(index);
    for (const TrackStand& s : stands_) {
        bool near = index >= s.first && index <= s.last;
        for (int i = s.first; i <= s.last && !near; ++i) {
            const QPointF d = map_->placeOf(i) - at;
            near = d.x() * d.x() + d.y() * d.y() <= 8 * 8;
        }
        if (near) {
            setSync(TrackSync{std::max(frame_, 0), s.middleTime()});
            statusBar()->showMessage(tr("Frame %1 is now the middle of the %2 s stand at %3")
                                         .arg(sync_.frame)
                                         .arg(std::lround(s.lastTime - s.firstTime))
                                         .arg(utcTenthsText(sync_.time)));
            return;
        }
    }
    setSync(TrackSync{std::max(frame_, 0), track_.points[static_cast<std::size_t>(index)].time});
    statusBar()->showMessage(
        tr("Frame %1 is now track time %2").arg(sync_.frame).arg(utcTenthsText(sync_.time)));
}

void StudioWindow::syncToStand() {
    if (!haveTrack_ || stands_.empty()) {
        statusBar()->showMessage(tr("The track has no standstill"));
        return;
    }
    // The stand nearest in time to the marker of the frame shown.
    const double t = sync_.time + (std::max(frame_, 0) - sync_.frame) / frameRate();
    const TrackStand* best = &stands_.front();
    auto away = [t](const TrackStand& s) {
        return t < s.firstTime ? s.firstTime - t : (t > s.lastTime ? t - s.lastTime : 0.0);
    };
    for (const TrackStand& s : stands_) {
        if (away(s) < away(*best)) {
            best = &s;
        }
    }
    setSync(TrackSync{std::max(frame_, 0), best->middleTime()});
    statusBar()->showMessage(tr("Frame %1 is now the middle of the %2 s stand at %3")
                                 .arg(sync_.frame)
                                 .arg(std::lround(best->lastTime - best->firstTime))
                                 .arg(utcTenthsText(sync_.time)));
}

void StudioWindow::nudgeSync(double seconds) {
    if (haveTrack_) {
        setSync(TrackSync{sync_.frame, sync_.time + seconds});
    }
}

void StudioWindow::syncTyped() {
    if (!haveTrack_ || !syncTime_->isModified()) {
        return;
    }
    const double now = sync_.time + (std::max(frame_, 0) - sync_.frame) / frameRate();
    int offset = 0;
    const std::optional<double> t = parseSyncTime(syncTime_->text().toStdString(), now, &offset);
    if (!t) {
        syncTime_->setStyleSheet(QStringLiteral("QLineEdit { background: #ffd8d8; }"));
        statusBar()->showMessage(
            tr("Not a time: type the track time as hh:mm:ss.s (or yyyy-mm-dd hh:mm:ss.s), in UTC "
               "or with its offset such as +09:00"));
        return;
    }
    // The field goes on showing times in the offset typed.
    syncOffset_ = offset;
    syncTime_->setStyleSheet({});
    syncTime_->setModified(false);
    setSync(TrackSync{std::max(frame_, 0), *t});
    statusBar()->showMessage(
        tr("Frame %1 is now track time %2").arg(sync_.frame).arg(utcTenthsText(sync_.time)));
}

void StudioWindow::setSync(const TrackSync& sync) {
    sync_ = sync;
    remember();
    refreshPreview();
    showSync();
    showMapPlaces();
}

// The fit the sync gives, for the film speed under the playhead; put into the route only when
// the user says so.
void StudioWindow::refreshPreview() {
    preview_.reset();
    previewProblem_.clear();
    if (!haveTrack_ || !source_->isOpen()) {
        return;
    }
    try {
        const GeographicGeodesy geodesy;
        preview_ =
            fitTrack(track_, geodesy, sync_, VideoTiming{frameRate(), frameCount()},
                     editor_ ? stationsOf(editor_->document()) : std::vector<StationData>{},
                     editor_ ? speedUnitsOf(editor_->document()) : std::vector<Speed_UnitData>{});
    } catch (const DataError& e) {
        previewProblem_ = QString::fromStdString(e.text());
    }
}

void StudioWindow::showSync() {
    for (QToolButton* b : syncButtons_) {
        b->setEnabled(haveTrack_);
    }
    syncTime_->setEnabled(haveTrack_);
    if (!haveTrack_) {
        syncLabel_->setText(QStringLiteral("Import a GPS track (Route menu), then go to a frame "
                                           "you can recognise and click its place on the map."));
        syncTime_->clear();
        filmPreview_->clear();
        map_->setSyncPoint(-1);
        applyTrack_->setEnabled(false);
        openData_->setEnabled(false);
        return;
    }
    syncLabel_->setText(tr("Frame %1 is track time %2. Go to a recognisable frame and click its "
                           "place on the map, type its time or nudge it.")
                            .arg(sync_.frame)
                            .arg(utcTenthsText(sync_.time)));
    map_->setSyncPoint(trackPointAt(sync_.time));
    applyTrack_->setEnabled(editor_ != nullptr);
    openData_->setEnabled(editor_ != nullptr);
    showTrackPosition();
}

// The track point of the current frame by the sync pair's time, its time in the field (unless
// it is being typed) and the film speed the track gives there.
void StudioWindow::showTrackPosition() {
    if (!haveTrack_ || !map_) {
        return;
    }
    const int frame = std::max(frame_, 0);
    const double t = sync_.time + (frame - sync_.frame) / frameRate();
    map_->setCurrentPoint(trackPointAt(t));
    if (!syncTime_->hasFocus() || !syncTime_->isModified()) {
        syncTime_->setText(QString::fromStdString(syncTimeText(t, syncOffset_)));
        syncTime_->setModified(false);
        syncTime_->setStyleSheet({});
    }
    if (!previewProblem_.isEmpty()) {
        filmPreview_->setText(tr("No film speeds with this sync: %1").arg(previewProblem_));
        return;
    }
    if (!preview_) {
        filmPreview_->clear();
        return;
    }
    std::optional<double> track = filmSpeedAt(preview_->speedUnits, frame);
    // Where the track has no points, the fit only carries the route's entries or the nearest
    // fitted speed on: nothing the track measured.
    const bool covered = frame >= preview_->coveredFirst && frame <= preview_->coveredLast;
    if (!covered) {
        track.reset();
    }
    std::optional<double> route;
    if (editor_) {
        std::vector<Speed_UnitData> units;
        for (const RouteEntry& e : editor_->document().entries(RouteList::SpeedUnit)) {
            units.push_back(std::get<Speed_UnitData>(e));
        }
        route = filmSpeedAt(units, frame);
    }
    // In a gap of the track (a tunnel) the speed is bridged from either side: an estimate.
    if (frameCover(*preview_, frame) == FrameCover::Gap) {
        const double bridged = filmSpeedAt(preview_->speedUnits, frame).value_or(0);
        filmPreview_->setText(tr("The track has no points at this frame: film speed here "
                                 "estimated from either side, %1 km/h (the route now: %2)")
                                  .arg(bridged, 0, 'f', 1)
                                  .arg(route ? tr("%1 km/h").arg(*route, 0, 'f', 1) : tr("none")));
        return;
    }
    filmPreview_->setText(
        track ? tr("Film speed here from the track: %1 km/h (the route now: %2)")
                    .arg(*track, 0, 'f', 1)
                    .arg(route ? tr("%1 km/h").arg(*route, 0, 'f', 1) : tr("none"))
        : covered ? tr("The track gives no film speed at this frame")
                  : tr("The track covers frames %1 to %2: no film speed "
                       "from it at this frame (the route now: %3)")
                        .arg(preview_->coveredFirst)
                        .arg(preview_->coveredLast)
                        .arg(route ? tr("%1 km/h").arg(*route, 0, 'f', 1) : tr("none")));
}

} // namespace evo
