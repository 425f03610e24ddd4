// The studio's GPS track: reading it, the map beside the timeline, the sync pair "frame F is
// track time T" picked on the map, and putting the fit into the route as one undoable edit,
// with the places where the filming train stood offered as stations.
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

namespace {

QString utcText(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000)),
                                          Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss 'UTC'"));
}

} // namespace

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
    connect(syncTime_, &QLineEdit::editingFinished, this, &StudioWindow::syncTyped);

    auto* nudgeRow = new QHBoxLayout;
    struct Nudge {
        const char* name;
        double seconds;
        const char* key;
    };
    for (const Nudge& n :
         {Nudge{"SyncMinus1", -1, "Alt+Left"}, Nudge{"SyncMinusTenth", -0.1, "Alt+,"},
          Nudge{"SyncPlusTenth", 0.1, "Alt+."}, Nudge{"SyncPlus1", 1, "Alt+Right"}}) {
        auto* b = new QToolButton(panel);
        b->setObjectName(QString::fromLatin1(n.name));
        b->setText(n.seconds < 0 ? tr("−%1 s").arg(-n.seconds) : tr("+%1 s").arg(n.seconds));
        b->setToolTip((n.seconds < 0 ? tr("Tie the frame shown to a track time %1 s earlier (%2)")
                                     : tr("Tie the frame shown to a track time %1 s later (%2)"))
                          .arg(std::fabs(n.seconds))
                          .arg(QString::fromLatin1(n.key)));
        b->setEnabled(false);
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
    applyTrack_ = new QPushButton(QStringLiteral("Put the track into the route"), panel);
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

bool StudioWindow::importTrack(const std::string& file) {
    return readTrack(file, true);
}

bool StudioWindow::readTrack(const std::string& file, bool tell) {
    Track track;
    try {
        track = readTrackFile(file);
    } catch (const DataError& e) {
        if (tell) {
            QMessageBox::warning(
                this, windowTitle(),
                QStringLiteral("%1:%2: %3\nThe track was not read.")
                    .arg(QString::fromStdString(e.file().empty() ? file : e.file()))
                    .arg(e.line())
                    .arg(QString::fromStdString(e.text())));
        }
        return false;
    }
    if (track.points.size() < 2) {
        if (tell) {
            QMessageBox::warning(
                this, windowTitle(),
                QStringLiteral("%1: the track has fewer than two points with a time.")
                    .arg(QString::fromStdString(file)));
        }
        return false;
    }
    track_ = std::move(track);
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(file, ec);
    trackFile_ = ec ? file : full.string();
    std::vector<MapPoint> points;
    points.reserve(track_.points.size());
    for (const TrackPoint& p : track_.points) {
        points.push_back({p.latitude, p.longitude});
    }
    map_->setTrack(std::move(points));
    stands_ = trackStands(track_, GeographicGeodesy());
    // Until the user ties a frame: the video's first frame was filmed when the video says it
    // was recorded, or else at the track's first point.
    const bool recorded =
        videoRecorded_ >= track_.points.front().time && videoRecorded_ <= track_.points.back().time;
    haveTrack_ = true;
    setSync(TrackSync{0, recorded ? videoRecorded_ : track_.points.front().time});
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

void StudioWindow::clearTrack() {
    track_ = {};
    trackFile_.clear();
    stands_.clear();
    haveTrack_ = false;
    preview_.reset();
    sync_ = {};
    openDataPaths_ = {};
    map_->setTrack({});
    map_->setRailways({});
    map_->setPlaces({});
    showSync();
}

void StudioWindow::remember() {
    if (haveTrack_ && editor_) {
        rememberTrack(routeFile_, RememberedTrack{trackFile_, sync_, openDataPaths_.dem,
                                                  openDataPaths_.gtfs, openDataPaths_.osm});
    }
}

// The route's stations where the track puts their platforms' middles, with their names.
void StudioWindow::showMapPlaces() {
    std::vector<MapPlace> places;
    if (preview_ && editor_) {
        for (const RouteEntry& e : editor_->document().entries(RouteList::Station)) {
            const auto& s = std::get<StationData>(e);
            if (const auto at = positionAtFrame(*preview_, (s.StartFrame + s.EndFrame) / 2.0)) {
                places.push_back(
                    {{at->first, at->second}, QString::fromStdString(cp932ToUtf8(s.Name))});
            }
        }
    }
    map_->setPlaces(std::move(places));
}

void StudioWindow::showRailways(const OsmExtract& extract) {
    std::vector<std::vector<MapPoint>> lines;
    for (const OsmWay& w : extract.ways) {
        std::vector<MapPoint> line;
        for (const GeoPoint& p : w.points) {
            line.push_back({p.latitude, p.longitude});
        }
        lines.push_back(std::move(line));
    }
    map_->setRailways(std::move(lines));
}

void StudioWindow::showRailwaysOf(const std::string& file) {
    constexpr std::uintmax_t AtOnce = 64 << 20; // a bigger extract waits for Open data…
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec) ||
        std::filesystem::file_size(file, ec) > AtOnce) {
        return;
    }
    try {
        showRailways(readOsm(file, trackArea(track_, 300)));
    } catch (const DataError&) {
        statusBar()->showMessage(tr("The route's OpenStreetMap extract %1 no longer reads")
                                     .arg(QString::fromStdString(file)));
    }
}

void StudioWindow::openData() {
    if (!editor_ || !haveTrack_) {
        QMessageBox::information(this, windowTitle(),
                                 tr("Open data needs a route and its GPS track: the track ties "
                                    "the data's places to the video's frames. Import the track "
                                    "first (Route ▸ Import GPS track…)."));
        return;
    }
    if (!preview_) {
        QMessageBox::warning(
            this, windowTitle(),
            tr("The track does not fit the video with this sync: %1").arg(previewProblem_));
        return;
    }
    setPlaying(false);
    const TrackFit fit = *preview_;
    OpenDataDialog dialog(editor_->document(), fit, track_, openDataPaths_, frameRate(), this);
    const int answer = dialog.exec();
    openDataPaths_ = dialog.paths();
    remember();
    if (const OsmExtract* extract = dialog.extract()) {
        showRailways(*extract);
    }
    if (answer != QDialog::Accepted || !dialog.proposal()) {
        return;
    }
    const OpenDataProposal& p = *dialog.proposal();
    if (edit(openDataEdit(editor_->document(), fit, p, "Open data"))) {
        statusBar()->showMessage(
            tr("Open data is in the route (one step to undo): %1 stations, "
               "%2 speed limits, %3 slopes, %4 tunnels")
                .arg(p.hasStations ? QString::number(p.stations.size()) : tr("no"))
                .arg(p.hasLimits ? QString::number(p.limits.size()) : tr("no"))
                .arg(p.hasSlopes ? QString::number(p.slopes.size()) : tr("no"))
                .arg(p.hasTunnels ? QString::number(p.tunnels.size()) : tr("no")));
    }
}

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
                                         .arg(utcText(sync_.time)));
            return;
        }
    }
    setSync(TrackSync{std::max(frame_, 0), track_.points[static_cast<std::size_t>(index)].time});
    statusBar()->showMessage(
        QStringLiteral("Frame %1 is now track time %2").arg(sync_.frame).arg(utcText(sync_.time)));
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
                                 .arg(utcText(sync_.time)));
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
    const std::optional<double> t = parseSyncTime(syncTime_->text().toStdString(), now);
    if (!t) {
        syncTime_->setStyleSheet(QStringLiteral("QLineEdit { background: #ffd8d8; }"));
        statusBar()->showMessage(
            tr("Not a time: type the track time as hh:mm:ss.s (or yyyy-mm-dd hh:mm:ss.s)"));
        return;
    }
    syncTime_->setStyleSheet({});
    syncTime_->setModified(false);
    setSync(TrackSync{std::max(frame_, 0), *t});
    statusBar()->showMessage(
        QStringLiteral("Frame %1 is now track time %2").arg(sync_.frame).arg(utcText(sync_.time)));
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
                            .arg(utcText(sync_.time)));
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
        syncTime_->setText(QString::fromStdString(syncTimeText(t)));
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
    const std::optional<double> track = filmSpeedAt(preview_->speedUnits, frame);
    std::optional<double> route;
    if (editor_) {
        std::vector<Speed_UnitData> units;
        for (const RouteEntry& e : editor_->document().entries(RouteList::SpeedUnit)) {
            units.push_back(std::get<Speed_UnitData>(e));
        }
        route = filmSpeedAt(units, frame);
    }
    filmPreview_->setText(track
                              ? tr("Film speed here from the track: %1 km/h (the route now: %2)")
                                    .arg(*track, 0, 'f', 1)
                                    .arg(route ? tr("%1 km/h").arg(*route, 0, 'f', 1) : tr("none"))
                              : tr("The track gives no film speed at this frame"));
}

bool StudioWindow::applyTrack() {
    if (!haveTrack_ || !editor_) {
        return false;
    }
    TrackFit fit;
    try {
        const GeographicGeodesy geodesy;
        fit = fitTrack(track_, geodesy, sync_, VideoTiming{frameRate(), frameCount()},
                       stationsOf(editor_->document()), speedUnitsOf(editor_->document()));
    } catch (const DataError& e) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("%1:%2: %3\nThe route was not changed.")
                                 .arg(QString::fromStdString(e.file()))
                                 .arg(e.line())
                                 .arg(QString::fromStdString(e.text())));
        return false;
    }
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
        this, QStringLiteral("Stops on the track"),
        (fresh.size() == 1
             ? tr("The filming train stood still at 1 place where the route has no station:%1\n"
                  "Add it as a station?")
                   .arg(list)
             : tr("The filming train stood still at %1 places where the route has no "
                  "station:%2\nAdd them as stations?")
                   .arg(fresh.size())
                   .arg(list)));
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
    std::vector<StationData> added;
    int n = 0;
    for (const CandidateStation& c : fresh) {
        StationData s = std::get<StationData>(
            newEntryAt(RouteList::Station, c.stopFrame,
                       std::max(static_cast<int>(std::lround(frameRate())), 1)));
        s.Name = "Stop " + std::to_string(++n);
        s.StartFrame = c.startFrame;
        s.EndFrame = c.endFrame;
        const int index = orderedIndex(RouteList::Station, stations, s);
        // The timetable of the filming train: the video's time from the station before, then
        // as long at the platform as the camera stood there.
        if (index > 0) {
            const auto& before =
                std::get<StationData>(stations[static_cast<std::size_t>(index - 1)]);
            const double seconds = std::max(c.stopFrame - before.EndFrame, 0) / frameRate();
            s.AnnounceTime = before.DepartTime + static_cast<int>(std::lround(seconds * 30));
        } else {
            s.AnnounceTime = editor_->document().settingInt(RouteSetting::StartTime).value_or(0) +
                             static_cast<int>(std::lround(c.stopFrame / frameRate() * 30));
        }
        s.DepartTime =
            s.AnnounceTime + static_cast<int>(std::lround(std::max(c.seconds, 20.0) * 30));
        stations.insert(stations.begin() + index, s);
        added.push_back(s);
    }
    return addStationsEdit(editor_->document(), added, "Add the track's stops as stations");
}

} // namespace evo
