// The studio's GPS track: reading it, the map beside the timeline, its panel, and putting the
// fit into the route as one undoable edit, with the places where the filming train stood
// offered as stations. The sync is in StudioSync.cpp, open data in StudioOpenData.cpp.
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/DataError.h"
#include "gui/studio/StudioFrameSource.h"
#include "gui/studio/StudioTrackMap.h"
#include "gui/studio/StudioTrackMemory.h"
#include "gui/studio/StudioWindow.h"
#include "gui/studio/TrackClock.h"
#include "media/TextCodec.h"
#include "opendata/OpenDataFiles.h"
#include "studio/EntryFields.h"
#include "studio/RouteDocument.h"
#include "studio/RouteEdits.h"
#include "studio/StopDistances.h"
#include "studio/TrackFit.h"
#include "studio/TrackSyncAids.h"
#include "track/GeographicGeodesy.h"
#include "track/TrackFile.h"

namespace evo {

// Each widget is a child of the panel, and the panel a child of the window, so Qt deletes them
// with their parents. The map is made first because buttons further down connect to it, and
// showSync() runs last, when every member widget made here exists.
QWidget* StudioWindow::buildTrackPanel() {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 2, 2, 2);
    map_ = new StudioTrackMap(panel);
    column->addWidget(map_, 1);

    // The sync: the track time of the frame shown, typed or nudged, with the marker and the
    // film speed following at once.
    auto* timeRow = new QHBoxLayout;
    auto* timeLabel = new QLabel(tr("Track time of this frame:"), panel);
    timeRow->addWidget(timeLabel);
    syncTime_ = new QLineEdit(panel);
    syncTime_->setObjectName(QStringLiteral("SyncTime"));
    syncTime_->setToolTip(tr("The track time (UTC) the frame shown was filmed at: type it as "
                             "hh:mm:ss.s and press Enter (Ctrl+T comes here)"));
    syncTime_->setEnabled(false);
    timeLabel->setBuddy(syncTime_);
    timeRow->addWidget(syncTime_, 1);
    column->addLayout(timeRow);
    // editingFinished comes on Enter and also when the field loses focus, so syncTyped() can run
    // without the user having pressed Enter.
    connect(syncTime_, &QLineEdit::editingFinished, this, &StudioWindow::syncTyped);

    auto* nudgeRow = new QHBoxLayout;
    struct Nudge {
        const char* name;
        double seconds;
        const char* key;
    };
    // One table makes the four nudge buttons. The key is only text for the tooltip; this loop
    // binds no shortcut.
    for (const Nudge& n :
         {Nudge{"SyncMinus1", -1, "Alt+Left"}, Nudge{"SyncMinusTenth", -0.1, "Alt+,"},
          Nudge{"SyncPlusTenth", 0.1, "Alt+."}, Nudge{"SyncPlus1", 1, "Alt+Right"}}) {
        auto* b = new QToolButton(panel);
        b->setObjectName(QString::fromLatin1(n.name));
        // The sign is part of the text, so the number is passed without it: -0.1 becomes "−0.1 s"
        // and 1 becomes "+1 s".
        b->setText(n.seconds < 0 ? tr("−%1 s").arg(-n.seconds) : tr("+%1 s").arg(n.seconds));
        b->setToolTip((n.seconds < 0 ? tr("Tie the frame shown to a track time %1 s earlier (%2)")
                                     : tr("Tie the frame shown to a track time %1 s later (%2)"))
                          .arg(std::fabs(n.seconds))
                          .arg(QString::fromLatin1(n.key)));
        b->setEnabled(false);
        // The seconds are captured by value, because n refers to a temporary list that is gone
        // when the loop ends.
        connect(b, &QToolButton::clicked, this, [this, s = n.seconds] { nudgeSync(s); });
        nudgeRow->addWidget(b);
        syncButtons_.push_back(b);
    }
    auto* stood = new QToolButton(panel);
    stood->setObjectName(QStringLiteral("StoodHere"));
    stood->setText(tr("Stood here"));
    stood->setToolTip(tr("The frame shown is the middle of the stand nearest the marker: tie it "
                         "to the middle of that standstill on the track"));
    stood->setEnabled(false);
    connect(stood, &QToolButton::clicked, this, &StudioWindow::syncToStand);
    nudgeRow->addWidget(stood);
    syncButtons_.push_back(stood);
    // This button stays out of syncButtons_ and is not disabled at the start: it only resets the
    // map's view and touches no sync.
    auto* whole = new QToolButton(panel);
    whole->setObjectName(QStringLiteral("MapWhole"));
    whole->setText(tr("Whole"));
    whole->setToolTip(tr("Show the whole track on the map"));
    connect(whole, &QToolButton::clicked, map_, &StudioTrackMap::showWhole);
    nudgeRow->addWidget(whole);
    nudgeRow->addStretch(1);
    column->addLayout(nudgeRow);

    syncLabel_ = new QLabel(panel);
    syncLabel_->setObjectName(QStringLiteral("SyncLabel"));
    syncLabel_->setWordWrap(true);
    column->addWidget(syncLabel_);
    filmPreview_ = new QLabel(panel);
    filmPreview_->setObjectName(QStringLiteral("FilmPreview"));
    filmPreview_->setWordWrap(true);
    column->addWidget(filmPreview_);
    applyTrack_ = new QPushButton(tr("Put the track into the route"), panel);
    applyTrack_->setObjectName(QStringLiteral("ApplyTrack"));
    applyTrack_->setToolTip(QStringLiteral("Film speeds, slopes and the distances between stops "
                                           "from the track; one step to undo"));
    applyTrack_->setEnabled(false);
    auto* applyRow = new QHBoxLayout;
    applyRow->addWidget(applyTrack_, 1);
    openData_ = new QPushButton(tr("Open data…"), panel);
    openData_->setObjectName(QStringLiteral("OpenDataButton"));
    openData_->setToolTip(tr("Gradients, stations, times, limits and tunnels from an elevation "
                             "model, a GTFS feed and an OpenStreetMap extract"));
    openData_->setEnabled(false);
    applyRow->addWidget(openData_);
    column->addLayout(applyRow);
    connect(applyTrack_, &QPushButton::clicked, this, [this] { applyTrack(); });
    connect(openData_, &QPushButton::clicked, this, &StudioWindow::openData);
    connect(map_, &StudioTrackMap::pointPicked, this, &StudioWindow::syncToPoint);
    showSync();
    return panel;
}

// Reads with the warnings switched on. When it returns false, the track read before is still in
// place.
bool StudioWindow::importTrack(const std::string& file) {
    return readTrack(file, true);
}

// Reads into a local track and moves it into track_ only after both checks, so a failure leaves
// the former track, its stands and its sync as they were. `tell` silences just the warnings; the
// status line is written on success either way.
bool StudioWindow::readTrack(const std::string& file, bool tell) {
    Track track;
    try {
        track = readTrackFile(file);
    } catch (const DataError& e) {
        if (tell) {
            // The error names its own file when it has one; otherwise the path asked for stands
            // in, so that the message does not begin with an empty name.
            QMessageBox::warning(
                this, windowTitle(),
                tr("%1:%2: %3\nThe track was not read.")
                    .arg(QString::fromStdString(e.file().empty() ? file : e.file()))
                    .arg(e.line())
                    .arg(QString::fromStdString(e.text())));
        }
        return false;
    }
    // The code below takes front() and back() of the points, which an empty list does not allow,
    // and a single point spans no time.
    if (track.points.size() < 2) {
        if (tell) {
            QMessageBox::warning(this, windowTitle(),
                                 tr("%1: the track has fewer than two points with a time.")
                                     .arg(QString::fromStdString(file)));
        }
        return false;
    }
    track_ = std::move(track);
    std::error_code ec;
    // The overload with an error code does not throw when the path cannot be resolved; the name is
    // then kept as given. An absolute path still finds the file after the working directory
    // changes, which matters because remember() stores it.
    const std::filesystem::path full = std::filesystem::absolute(file, ec);
    trackFile_ = ec ? file : full.string();
    std::vector<MapPoint> points;
    points.reserve(track_.points.size());
    for (const TrackPoint& p : track_.points) {
        points.push_back({p.latitude, p.longitude});
    }
    // setTrack() also drops the map's current and sync marks, since they are indices into the old
    // points. It therefore has to come before anything that marks a point of the new track.
    map_->setTrack(std::move(points));
    // The stands are worked out from track_, so they have to be renewed whenever it is replaced;
    // clearTrack() empties both together.
    stands_ = trackStands(track_, GeographicGeodesy());
    // Until the user ties a frame: the video's first frame was filmed when the video says it
    // was recorded, or else at the track's first point.
    haveTrack_ = true;
    // The last argument is the film's length in seconds: 9000 frames at 30 frames per second give
    // 300.
    setSync(TrackSync{0, firstSyncTime(track_, videoRecorded_, frameCount() / frameRate())});
    statusBar()->showMessage(
        tr("%1: %2 points from %3 to %4%5")
            .arg(QFileInfo(QString::fromStdString(file)).fileName())
            .arg(track_.points.size())
            .arg(utcText(track_.points.front().time))
            .arg(utcText(track_.points.back().time))
            .arg(track_.skipped > 0 ? tr(" (%1 left out)").arg(track_.skipped) : QString()));
    return true;
}

// Drops the track together with all that was worked out from it or loaded beside it, so that
// nothing of one track is left to be combined with the next. haveTrack_ is the flag that
// remember() and applyTrack() test before they do anything.
void StudioWindow::clearTrack() {
    track_ = {};
    trackFile_.clear();
    stands_.clear();
    haveTrack_ = false;
    preview_.reset();
    sync_ = {};
    openDataPaths_ = {};
    demSlopes_.clear();
    // Once track, railways and places are all empty, the map's fitBounds() keeps its last bounds,
    // and paintEvent() draws only the hint, so those old bounds are not used for drawing.
    map_->setTrack({});
    map_->setRailways({});
    railways_.reset();
    map_->setPlaces({});
    showSync();
}

// Stores the path of the track, not its points, with the sync and the open data settings, under
// the route's file. Without a track or an open route it does nothing, so a call after clearTrack()
// does not write an empty record.
void StudioWindow::remember() {
    if (haveTrack_ && editor_) {
        rememberTrack(routeFile_,
                      RememberedTrack{trackFile_, sync_, openDataPaths_.dem, openDataPaths_.gtfs,
                                      openDataPaths_.osm, demSlopes_, syncOffset_});
    }
}

// Fits the track to the film, puts the result into the route as one edit, reports it, and then
// offers the stops as stations. The stations are an edit of their own, so true means that the
// track went in, whatever the user answers about them.
bool StudioWindow::applyTrack() {
    if (!haveTrack_ || !editor_) {
        return false;
    }
    TrackFit fit;
    try {
        const GeographicGeodesy geodesy;
        // The fit works from the stations and speed units the route has now, so it has to be made
        // before the edit changes the document.
        fit = fitTrack(track_, geodesy, sync_, VideoTiming{frameRate(), frameCount()},
                       stationsOf(editor_->document()), speedUnitsOf(editor_->document()));
    } catch (const DataError& e) {
        QMessageBox::warning(this, windowTitle(),
                             tr("%1:%2: %3\nThe route was not changed.")
                                 .arg(QString::fromStdString(e.file()))
                                 .arg(e.line())
                                 .arg(QString::fromStdString(e.text())));
        return false;
    }
    // Slopes an elevation model put in are better than the track's heights: they stay while
    // the route still has them as they were put in.
    const bool keepSlopes = fit.hasElevation && !demSlopes_.empty() &&
                            demSlopes_ == slopesSignature(editor_->document());
    // The last argument says whether the track's slopes go in. If edit() returns false, the
    // function ends here, with no summary and no offer of stations.
    if (!edit(trackImportEdit(editor_->document(), fit, "Import track " + track_.fileName,
                              !keepSlopes))) {
        return false;
    }
    // keepSlopes is false for a track without heights, so that case takes the second text, where
    // "no (no elevations)" stands in place of the slope count.
    const QString summary =
        keepSlopes
            ? tr("From the track: %1 film-speed stretches, %2 distances between stops; the "
                 "slopes stay those of the elevation model")
                  .arg(fit.speedUnits.size())
                  .arg(fit.nextStopDistances.size())
            : tr("From the track: %1 film-speed stretches, %2 slopes, %3 distances between stops")
                  .arg(fit.speedUnits.size())
                  .arg(fit.hasElevation ? QString::number(fit.slopes.size())
                                        : tr("no (no elevations)"))
                  .arg(fit.nextStopDistances.size());
    statusBar()->showMessage(summary);
    // The box says what the route got too (the checker's line soon takes the status line),
    // always when the slopes stay, since nothing else would say so.
    QString notes;
    for (const std::string& n : fit.notes) {
        notes += QStringLiteral("\n") + QString::fromStdString(n);
    }
    // With no notes and the slopes replaced, no box opens and the status line alone carries the
    // summary.
    if (!notes.isEmpty() || keepSlopes) {
        notes = QStringLiteral("\n") + summary + notes;
        QMessageBox::information(this, windowTitle(),
                                 tr("The track is in the route.%1").arg(notes));
    }
    offerCandidates(fit);
    return true;
}

// The places where the filming train stood for more than 10 s and no station stands yet.
void StudioWindow::offerCandidates(const TrackFit& fit) {
    // Collects the candidates that no station covers, lists them in one question and adds them
    // together if the user says yes. It reads the document after the track's edit has gone in.
    std::vector<CandidateStation> fresh;
    for (const CandidateStation& c : fit.candidates) {
        bool known = false;
        for (const RouteEntry& e : editor_->document().entries(RouteList::Station)) {
            // The Station list has to hold nothing but StationData: std::get throws on any other
            // kind of entry.
            const auto& s = std::get<StationData>(e);
            // Both ends count, and only the stop frame is compared, not the candidate's whole
            // span. With a station from 1000 to 1200, a stop at 1200 is known and one at 1201 is
            // new.
            known = known || (c.stopFrame >= s.StartFrame && c.stopFrame <= s.EndFrame);
        }
        if (!known) {
            fresh.push_back(c);
        }
    }
    if (fresh.empty()) {
        return;
    }
    QString list;
    for (const CandidateStation& c : fresh) {
        list += tr("\n  frames %1 to %2, stood %3 s from frame %4")
                    .arg(c.startFrame)
                    .arg(c.endFrame)
                    .arg(std::lround(c.seconds))
                    .arg(c.stopFrame);
    }
    const auto answer = QMessageBox::question(
        this, tr("Stops on the track"),
        (fresh.size() == 1
             ? tr("The filming train stood still at 1 place where the route has no station:%1\n"
                  "Add it as a station?")
                   .arg(list)
             : tr("The filming train stood still at %1 places where the route has no "
                  "station:%2\nAdd them as stations?")
                   .arg(fresh.size())
                   .arg(list)));
    // Any answer but Yes leaves the route alone. The refusal is not recorded, so the next
    // applyTrack() that finds these stops asks again.
    if (answer != QMessageBox::Yes) {
        return;
    }
    edit(stationsFromStops(fresh));
}

std::unique_ptr<RouteEdit>
StudioWindow::stationsFromStops(const std::vector<CandidateStation>& stops) const {
    // In frame order, so that each one's times follow those of the stop before.
    std::vector<CandidateStation> fresh = stops;
    std::sort(fresh.begin(), fresh.end(), [](const CandidateStation& a, const CandidateStation& b) {
        return a.stopFrame < b.stopFrame;
    });
    // Each goes to its place in frame order among the stations already there; the stops
    // around each take their distances along, in the same step.
    std::vector<RouteEntry> stations = editor_->document().entries(RouteList::Station);
    // `stations` is a working copy that grows with each new stop, so that the next one finds its
    // place and its predecessor in it. `added` holds only the new ones, which is what the edit
    // needs.
    std::vector<StationData> added;
    int n = 0;
    for (const CandidateStation& c : fresh) {
        // The last argument is one second in whole frames and at least 1: a rate of 29.97 gives
        // 30, and 0.4, which rounds to 0, is raised to 1. The frames of the entry are overwritten
        // just below.
        StationData s = std::get<StationData>(
            newEntryAt(RouteList::Station, c.stopFrame,
                       std::max(static_cast<int>(std::lround(frameRate())), 1)));
        s.Name = "Stop " + std::to_string(++n);
        // The frames have to be set before orderedIndex() is given the entry to find its place.
        s.StartFrame = c.startFrame;
        s.EndFrame = c.endFrame;
        const int index = orderedIndex(RouteList::Station, stations, s);
        // The timetable of the filming train: the video's time from the station before, then
        // as long at the platform as the camera stood there.
        if (index > 0) {
            // The station before may be one that this loop has just added, so the times run on
            // from stop to stop.
            const auto& before =
                std::get<StationData>(stations[static_cast<std::size_t>(index - 1)]);
            // Film time from the end of the station before to this stop, never negative, even if
            // that station ends after the stop frame. From frame 1000 to 2500 at 25 frames per
            // second it is 60 s; the next line counts 30 units to the second, whatever the video's
            // rate, and adds 1800.
            const double seconds = std::max(c.stopFrame - before.EndFrame, 0) / frameRate();
            s.AnnounceTime = before.DepartTime + static_cast<int>(std::lround(seconds * 30));
        } else {
            // With no station before, the time runs from the route's start time, or 0 if none is
            // set, plus the film time since frame 0: frame 750 at 25 frames per second is 30 s, or
            // 900 units.
            s.AnnounceTime = editor_->document().settingInt(RouteSetting::StartTime).value_or(0) +
                             static_cast<int>(std::lround(c.stopFrame / frameRate() * 30));
        }
        // A stand counts for at least 20 s: one of 12 s gives 600 units, one of 45 s gives 1350.
        s.DepartTime =
            s.AnnounceTime + static_cast<int>(std::lround(std::max(c.seconds, 20.0) * 30));
        stations.insert(stations.begin() + index, s);
        added.push_back(s);
    }
    // This only builds the edit and leaves the document as it is; the caller hands it to edit(),
    // so all the stops go in as one step.
    return addStationsEdit(editor_->document(), added, "Add the track's stops as stations");
}

} // namespace evo
