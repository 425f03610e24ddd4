// The studio's route: opening and saving it, the edits of the timeline, the inspector and the
// Edit menu, the checker after each edit, and driving the edited route.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>
#include <limits>
#include <system_error>

#include "checker/Report.h"
#include "common/DataError.h"
#include "gui/studio/StudioFrameSource.h"
#include "gui/studio/StudioInspector.h"
#include "gui/studio/StudioLanes.h"
#include "gui/studio/StudioRoutePanel.h"
#include "gui/studio/StudioTrackMap.h"
#include "gui/studio/StudioTrackMemory.h"
#include "gui/studio/StudioVideoView.h"
#include "gui/studio/StudioWindow.h"
#include "media/VideoPreview.h"
#include "platform/FilePaths.h"
#include "platform/RunFiles.h"
#include "shell/ScenarioFolder.h"
#include "studio/EntryFields.h"
#include "studio/RouteDocument.h"
#include "studio/RouteEdits.h"
#include "studio/StopDistances.h"
#include "studio/TimetableTime.h"
#include "track/TrackFile.h"

namespace evo {

namespace fs = std::filesystem;

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QString q(const fs::path& p) {
    return QString::fromStdString(p.string());
}

// A dock's panel that scrolls when the dock is shorter than its fields, so that the docks
// below it (the checker, the map) keep their room.
QScrollArea* scrolled(QWidget* panel) {
    // The scroll area starts without a parent. It takes ownership of the panel here, and the dock
    // that receives it through setWidget takes ownership of the area in turn.
    auto* area = new QScrollArea;
    area->setWidget(panel);
    // The panel is stretched to the dock's width. With the horizontal scroll bar off, a
    // fixed-width panel would be cut at the right edge with no way to reach the rest.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

} // namespace

// Builds the right-hand docks and joins their signals to the window's methods, so that input from
// a panel becomes an edit or a selection here. The timeline must exist before this runs, because
// its signals are connected at the end.
void StudioWindow::buildDocks() {
    inspector_ = new StudioInspector(this);
    auto* inspectorDock = new QDockWidget(tr("Inspector"), this);
    // QMainWindow::saveState and restoreState know a dock by its object name, so a changed name
    // loses the dock's place in a saved layout.
    inspectorDock->setObjectName(QStringLiteral("InspectorDock"));
    inspectorDock->setWidget(scrolled(inspector_));
    // The feature set leaves out DockWidgetClosable, so the user can move or float the dock but
    // cannot close it.
    inspectorDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::RightDockWidgetArea, inspectorDock);
    connect(inspector_, &StudioInspector::entryEdited, this,
            [this](RouteList list, int index, const RouteEntry& entry) {
                // The edit goes through changeEdit and not straight to ChangeEntry, so that a
                // station edited in the inspector also updates the stop distances. The empty label
                // leaves the wording of the step to the edit itself.
                edit(changeEdit(list, index, entry, {}));
            });

    routePanel_ = new StudioRoutePanel(this);
    auto* routeDock = new QDockWidget(tr("Route"), this);
    routeDock->setObjectName(QStringLiteral("RouteDock"));
    routeDock->setWidget(scrolled(routePanel_));
    routeDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::RightDockWidgetArea, routeDock);
    // The inspector and the route panel share one place as tabs. The raise that follows puts the
    // inspector in front, since the dock added last would otherwise cover it.
    tabifyDockWidget(inspectorDock, routeDock);
    inspectorDock->raise();
    connect(routePanel_, &StudioRoutePanel::settingEdited, this,
            [this](RouteSetting setting, const std::string& value) {
                edit(std::make_unique<ChangeSetting>(setting, value));
            });
    connect(routePanel_, &StudioRoutePanel::entrySelected, this, &StudioWindow::select);
    connect(routePanel_, &StudioRoutePanel::addRequested, this, &StudioWindow::addEntry);
    connect(routePanel_, &StudioRoutePanel::deleteRequested, this, [this](RouteList list, int i) {
        // By the time edit returns, routeChanged has already shown the inspector's old index
        // again, which after a removal can be the next entry: with entry 3 of 5 deleted, the
        // former entry 4 now stands at 3. Emptying the inspector keeps the user from changing that
        // one by mistake.
        if (edit(removeEdit(list, i))) {
            inspector_->showNothing();
        }
    });

    findings_ = new QListWidget(this);
    findings_->setObjectName(QStringLiteral("Findings"));
    findings_->setWordWrap(true);
    findings_->setToolTip(tr("The route checker's findings; click one to go there"));
    auto* findingsDock = new QDockWidget(tr("Checker"), this);
    findingsDock->setObjectName(QStringLiteral("CheckerDock"));
    findingsDock->setWidget(findings_);
    findingsDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::RightDockWidgetArea, findingsDock);
    connect(findings_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { findingClicked(findings_->row(item)); });
    // The checker answers by signal, some time after checkNow asked, so findingsArrived has to
    // compare request numbers before it believes an answer.
    connect(&checker_, &StudioChecker::checked, this, &StudioWindow::findingsArrived);

    auto* mapDock = new QDockWidget(tr("Track"), this);
    mapDock->setObjectName(QStringLiteral("TrackDock"));
    mapDock->setWidget(buildTrackPanel());
    mapDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::RightDockWidgetArea, mapDock);

    resizeDocks({inspectorDock}, {340}, Qt::Horizontal);

    // A lane number is an index into timelineLists(), which turns it back into the route list it
    // draws.
    connect(timeline_, &StudioTimeline::entryClicked, this, [this](int lane, int index) {
        select(timelineLists()[static_cast<std::size_t>(lane)], index);
    });
    connect(timeline_, &StudioTimeline::entryMoved, this, &StudioWindow::timelineMoved);
}

// Sends a folder to openScenario and everything else to openVideo. With the error code given,
// is_directory returns false for a path that does not exist, so such a path also reaches
// openVideo, which has to report it.
bool StudioWindow::openPath(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        return openScenario(path);
    }
    return openVideo(path);
}

// Opens the route of one train in a scenario folder. An empty prefix means that the train is still
// to be found or chosen. Until the route file has been read, each return of false leaves the route
// that was open in place; after that the result is true, even when the video or the remembered
// track cannot be read, since a route can be edited without them.
bool StudioWindow::openScenario(const std::string& folder, std::string prefix) {
    if (!settleChanges()) {
        return false;
    }
    const std::vector<std::string> trains = findTrains(folder);
    if (prefix.empty()) {
        if (trains.empty()) {
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("No route in %1: a scenario folder holds "
                                                "PREFIX_line.txt files beside PREFIX_train.txt.")
                                     .arg(q(folder)));
            return false;
        }
        // A single train is taken without a question. With several, the first is the preselected
        // answer of the dialog, and cancelling it ends the opening.
        prefix = trains.front();
        if (trains.size() > 1) {
            QStringList names;
            for (const std::string& t : trains) {
                names << q(t);
            }
            bool ok = false;
            const QString chosen = QInputDialog::getItem(
                this, tr("Open a route"), tr("Route of train:"), names, 0, false, &ok);
            if (!ok) {
                return false;
            }
            prefix = chosen.toStdString();
        }
    }
    const std::string name = prefix + "_line.txt";
    const fs::path file = resolveDataPath(folder, name);
    // The new editor stays in a local until the file has loaded, so a DataError cannot cost the
    // user the route already open.
    std::unique_ptr<RouteEditor> editor;
    try {
        editor = std::make_unique<RouteEditor>(RouteDocument::load(file));
    } catch (const DataError& e) {
        QMessageBox::warning(
            this, windowTitle(),
            tr("%1:%2: %3\nThe route was not opened.").arg(q(file)).arg(e.line()).arg(q(e.text())));
        return false;
    }
    // From here the old route is gone. The editor, folder, file and prefix have to change
    // together, because checking, saving and driving combine them.
    editor_ = std::move(editor);
    folder_ = folder;
    routeFile_ = file;
    prefix_ = prefix;
    // The old findings hold list numbers and indexes of the previous route; a click on one would
    // select an unrelated entry of the new one.
    findings_->clear();
    inspector_->showNothing();
    timeline_->setSelection(-1, -1);

    // The route's video, as the program finds it.
    const auto& path = editor_->document().setting(RouteSetting::Path);
    // Stays false when the route has no [Path], when it is empty and when the file does not open,
    // so that one branch below handles these cases alike.
    bool video = false;
    if (path && !path->empty()) {
        const std::string videoFile = resolveDataPath(folder, *path);
        video = source_->open(videoFile);
        if (video) {
            videoOpened();
            // The recording time comes from the video's own metadata. It becomes 0 when the file
            // states none or states one that does not parse.
            videoRecorded_ =
                parseIsoTime(readVideoPreview(videoFile).facts.creationTime).value_or(0);
        }
    }
    if (!video) {
        // Without this the previous route's video would stay on screen beside the new route's
        // entries.
        source_->close();
        video_->clear();
        statusBar()->showMessage(tr("%1: the route's video [Path] cannot be read").arg(q(file)));
    }
    // The track belongs to its route: the one tied to this route comes back with it.
    clearTrack();
    // Comes after clearTrack, because routeChanged reads haveTrack_ to enable the track action and
    // places the stations on the map.
    routeChanged();
    const auto start = editor_->document().settingInt(RouteSetting::StartPos);
    // -1 is no frame of a video, so the position left over from the previous route cannot pass for
    // one in this route. A route without a start position begins at frame 0.
    frame_ = -1;
    goToFrame(start.value_or(0));
    if (const std::optional<RememberedTrack> remembered = recallTrack(routeFile_)) {
        // The paths, the slope signature and the sync are restored only when the track itself
        // reads. A track that does not is reported, and the route opens without it.
        if (readTrack(remembered->trackFile, false)) {
            openDataPaths_ = {remembered->dem, remembered->gtfs, remembered->osm};
            demSlopes_ = remembered->demSlopes;
            syncOffset_ = remembered->syncOffset;
            setSync(remembered->sync);
            applyTrack_->setEnabled(true);
            // Comes last because the part of the extract to read is worked out from the track and
            // its sync, which must both be in place by now.
            showRailwaysOf(remembered->osm);
        } else {
            statusBar()->showMessage(
                tr("The route's GPS track %1 no longer reads").arg(q(remembered->trackFile)));
        }
    }
    return true;
}

// Drops the route and what hangs on it without asking about unsaved changes; closeRouteAsked asks
// first. The video is left alone here, so a caller that wants it gone closes it too.
void StudioWindow::closeRoute() {
    // The panel keeps a pointer to the editor's document, so it has to let go before the editor is
    // destroyed on the next line.
    routePanel_->clear();
    editor_.reset();
    folder_.clear();
    routeFile_.clear();
    prefix_.clear();
    findings_->clear();
    inspector_->showNothing();
    timeline_->setLanes({});
    for (QAction* a : {undo_, redo_, save_, saveAs_, delete_, drive_}) {
        a->setEnabled(false);
    }
    addMenu_->setEnabled(false);
    clearTrack();
    videoRecorded_ = 0;
    lastCheck_ = 0; // a check still running answers for a route no longer here
    // Comes after the editor is gone, so the caption falls back to the plain "Route studio".
    updateTitle();
}

// Changing or deleting an entry; a station takes the distances of the stops around it along.
std::unique_ptr<RouteEdit> StudioWindow::changeEdit(RouteList list, int index,
                                                    const RouteEntry& entry, std::string label) {
    // Both conditions are needed: std::get would throw on a station list paired with another kind
    // of entry. Such a pair falls through to the plain ChangeEntry.
    if (list == RouteList::Station && std::holds_alternative<StationData>(entry)) {
        return changeStationEdit(editor_->document(), index, std::get<StationData>(entry),
                                 std::move(label));
    }
    return std::make_unique<ChangeEntry>(list, index, entry, 0, std::move(label));
}

// A station's removal is worked out from the document as it stands now, so push the result before
// another edit changes the route.
std::unique_ptr<RouteEdit> StudioWindow::removeEdit(RouteList list, int index) {
    if (list == RouteList::Station) {
        return removeStationEdit(editor_->document(), index);
    }
    return std::make_unique<RemoveEntry>(list, index);
}

// Puts one change on the editor's undo stack and, once accepted, refreshes the window through
// routeChanged. Callers must look at the result before they touch the selection, because a refused
// change leaves the indexes as they were. With no route open it gives the same message and returns
// false.
bool StudioWindow::edit(std::unique_ptr<RouteEdit> change) {
    if (!editor_ || !editor_->push(std::move(change))) {
        statusBar()->showMessage(QStringLiteral("That edit cannot be made (a full list, or a "
                                                "value the route file cannot hold)."));
        return false;
    }
    routeChanged();
    return true;
}

void StudioWindow::undo() {
    if (editor_ && editor_->canUndo()) {
        // Undo and redo step through the editor directly and not through edit, so they have to
        // call routeChanged themselves.
        editor_->undo();
        routeChanged();
    }
}

void StudioWindow::redo() {
    if (editor_ && editor_->canRedo()) {
        editor_->redo();
        routeChanged();
    }
}

// Makes a new entry at the current frame: a default one is fitted between its neighbours, its
// place in the list is found, a station gets its times, and the result goes in as one edit. A
// failure at the fitting or at the edit leaves the selection as it was.
void StudioWindow::addEntry(RouteList list) {
    if (!editor_) {
        return;
    }
    // Rounded to whole frames and kept at 1 or more, so 29.97 gives 30 and an unknown rate of 0
    // gives 1.
    const int fps = std::max(static_cast<int>(std::lround(frameRate())), 1);
    // With no position yet, frame_ can be -1, which counts as frame 0. The fitting below is
    // bounded by the video's last frame, or by the largest int when no video is open.
    const int frame = std::max(frame_, 0);
    // Within the video and between its neighbours.
    std::optional<RouteEntry> fitted =
        fitNewEntry(list, newEntryAt(list, frame, fps), editor_->document().entries(list), frame,
                    frameCount() > 0 ? frameCount() - 1 : std::numeric_limits<int>::max());
    if (!fitted) {
        statusBar()->showMessage(
            tr("No room for a new entry at frame %1: it lies beyond the video or within the "
               "entry beside it")
                .arg(frame));
        return;
    }
    RouteEntry entry = std::move(*fitted);
    // The index that keeps the list in order. It is also what finds the station before and what
    // selects the new entry after the edit.
    const int index = orderedIndex(list, editor_->document().entries(list), entry);
    // The first station has none before it and keeps the times that newEntryAt gave it.
    if (list == RouteList::Station && index > 0) {
        // Times that follow the station before: its departure plus the video's time between
        // the two, then half a minute at the platform.
        const auto& before = std::get<StationData>(editor_->document().entry(list, index - 1));
        auto& station = std::get<StationData>(entry);
        // Frames to seconds at the video's rate. Platforms that overlap would give a negative
        // distance, which counts as 0.
        const double seconds = std::max(station.StartFrame - before.EndFrame, 0) / frameRate();
        // Times are in ticks of 1/30 s. If the station before ends at frame 1000 and departs at
        // tick 54000, a station starting at frame 4000 in a 30 frames/s video is 100 s later:
        // 54000 + 3000 + 30 = 57030, the last 30 being one second more. Its departure is then
        // 57030 + 900 = 57930.
        station.AnnounceTime = before.DepartTime + static_cast<int>(std::lround(seconds * 30)) + 30;
        station.DepartTime = station.AnnounceTime + 30 * 30;
    }
    // A station takes its distances from the film speeds, with the stop before it, as one step.
    std::unique_ptr<RouteEdit> add =
        list == RouteList::Station
            ? addStationEdit(editor_->document(), index, std::get<StationData>(std::move(entry)))
            : std::make_unique<InsertEntry>(list, index, std::move(entry));
    if (edit(std::move(add))) {
        select(list, index);
        // A list without a timeline lane is shown in the route panel, so the new entry is marked
        // there.
        if (laneOfList(list) < 0) {
            routePanel_->selectEntry(index);
        }
    }
}

void StudioWindow::deleteSelected() {
    if (!editor_ || !inspector_->showing()) {
        return;
    }
    // List and index are copied before the edit, because routeChanged runs inside it and may
    // refill or empty the inspector.
    const RouteList list = inspector_->list();
    const int index = inspector_->index();
    if (edit(removeEdit(list, index))) {
        inspector_->showNothing();
        timeline_->setSelection(-1, -1);
    }
}

// Shows one entry in the inspector and marks it on the timeline; clicks on the timeline, the route
// panel and the findings end here. An index outside the list is ignored, so callers may pass one
// that an edit has just made stale. For a list without a lane the timeline receives a negative
// lane.
void StudioWindow::select(RouteList list, int index) {
    if (!editor_ || index < 0 || index >= editor_->document().count(list)) {
        return;
    }
    const RouteEntry& entry = editor_->document().entry(list, index);
    inspector_->showEntry(list, index, entry);
    timeline_->setSelection(laneOfList(list), index);
    delete_->setEnabled(true);
}

// After every change: the timeline and the inspector show the route as it stands, the menus
// and the caption say what can be undone and whether it is saved, and the checker runs again.
void StudioWindow::routeChanged() {
    if (!editor_) {
        return;
    }
    timeline_->setLanes(routeLanes(editor_->document()));
    routePanel_->showRoute(editor_->document());
    // The inspector remembers a list and an index, not an entry. After an undo that index may name
    // a different entry, so its contents are read again; when the list has become too short, the
    // inspector is emptied.
    if (inspector_->showing()) {
        const RouteList list = inspector_->list();
        const int index = inspector_->index();
        if (index < editor_->document().count(list)) {
            inspector_->showEntry(list, index, editor_->document().entry(list, index));
            timeline_->setSelection(laneOfList(list), index);
        } else {
            inspector_->showNothing();
        }
    }
    undo_->setEnabled(editor_->canUndo());
    redo_->setEnabled(editor_->canRedo());
    undo_->setText(editor_->canUndo() ? tr("&Undo %1").arg(q(editor_->undoLabel()))
                                      : QStringLiteral("&Undo"));
    redo_->setText(editor_->canRedo() ? tr("&Redo %1").arg(q(editor_->redoLabel()))
                                      : QStringLiteral("&Redo"));
    // Has to follow the inspector's update above, since that may just have emptied it.
    delete_->setEnabled(inspector_->showing());
    save_->setEnabled(true);
    saveAs_->setEnabled(true);
    // Driving is possible only when the window was given a drive service.
    drive_->setEnabled(static_cast<bool>(services_.drive));
    addMenu_->setEnabled(true);
    applyTrack_->setEnabled(haveTrack_);
    showMapPlaces();
    updateTitle();
    // Comes last, so that the "Checking" message is the one left in the status bar. A message that
    // a caller shows after edit still replaces it.
    checkNow();
}

// Sends the document's bytes as they are in memory, so unsaved edits are checked as well. The
// request number is kept so that findingsArrived can drop answers to earlier requests.
void StudioWindow::checkNow() {
    if (!editor_) {
        return;
    }
    lastCheck_ = checker_.request(folder_.string(), prefix_, editor_->document().toBytes());
    statusBar()->showMessage(tr("Checking the route…"));
}

void StudioWindow::updateTitle() {
    if (!editor_) {
        setWindowTitle(tr("Route studio"));
        return;
    }
    // Gives for example "*A_line.txt — folder — Route studio", with the star while there are
    // unsaved changes. It has to be called again after a save, which changes no entry and so does
    // not pass through routeChanged.
    setWindowTitle(tr("%1%2 — %3 — Route studio")
                       .arg(editor_->isModified() ? QStringLiteral("*") : QString())
                       .arg(q(routeFile_.filename()))
                       .arg(q(folder_)));
    setWindowModified(editor_->isModified());
}

// Turns a finished drag on the timeline into one undo step. The move carries a lane, an index, the
// part gripped and a distance; a lane or index that no longer fits the route is ignored.
void StudioWindow::timelineMoved(const TimelineMove& move) {
    if (!editor_ || move.lane < 0) {
        return;
    }
    const RouteList list = timelineLists()[static_cast<std::size_t>(move.lane)];
    if (move.index >= editor_->document().count(list)) {
        return;
    }
    // The shift is applied to a copy. The document itself changes only through edit, which is what
    // makes the move undoable.
    const RouteEntry moved =
        movedEntry(list, editor_->document().entry(list, move.index), move.grip, move.delta);
    const char* what = move.grip == TimelineGrip::Whole ? "Move" : "Move the edge of";
    edit(changeEdit(list, move.index, moved,
                    std::string(what) + " " + std::string(routeListName(list))));
    // Runs whether or not the edit was accepted, so the inspector shows the entry as the document
    // really holds it.
    select(list, move.index);
}

// Fills the findings list from the checker's answer and sums it up in the status bar. Request
// numbers keep a slow answer from overwriting a newer one, and closeRoute sets lastCheck_ to 0 to
// the same end.
void StudioWindow::findingsArrived(unsigned request, std::vector<StudioFinding> findings) {
    if (request != lastCheck_) {
        return; // a newer check is on its way
    }
    findings_->clear();
    for (const StudioFinding& f : findings) {
        const Severity severity = f.finding.severity;
        auto* item = new QListWidgetItem(
            style()->standardIcon(severity == Severity::Error ? QStyle::SP_MessageBoxCritical
                                  : severity == Severity::Warning
                                      ? QStyle::SP_MessageBoxWarning
                                      : QStyle::SP_MessageBoxInformation),
            QStringLiteral("%1:%2: %3")
                .arg(q(f.finding.file))
                .arg(f.finding.line)
                .arg(q(f.finding.text)),
            findings_);
        // The two roles hold the list and the index that findingClicked reads back. A negative
        // value in either means that the finding belongs to no entry.
        item->setData(Qt::UserRole, f.list);
        item->setData(Qt::UserRole + 1, f.index);
        item->setToolTip(q(f.finding.id));
    }
    if (findings.empty()) {
        auto* item = new QListWidgetItem(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                         tr("The route checker finds nothing."), findings_);
        // List -1 makes a click on this row do nothing. The index role is left unset and would
        // read as 0, a valid index, so the list has to carry the mark.
        item->setData(Qt::UserRole, -1);
    }
    // The checker's own summary, so the studio and --check word the counts alike.
    std::vector<Finding> all;
    all.reserve(findings.size());
    for (const StudioFinding& f : findings) {
        all.push_back(f.finding);
    }
    statusBar()->showMessage(tr("Checked: ") + q(findingsSummary(all)));
}

void StudioWindow::findingClicked(int row) {
    QListWidgetItem* item = findings_->item(row);
    if (!item || !editor_) {
        return;
    }
    const int list = item->data(Qt::UserRole).toInt();
    const int index = item->data(Qt::UserRole + 1).toInt();
    // The index dates from the time of the check and the route may have become shorter since, so
    // it is tested against the document as it is now.
    if (list < 0 || index < 0 || index >= editor_->document().count(static_cast<RouteList>(list))) {
        return;
    }
    const auto l = static_cast<RouteList>(list);
    select(l, index);
    // Entries of the file lists have no frame to go to; they are only selected.
    if (isFrameList(l)) {
        goToFrame(entryFrame(l, editor_->document().entry(l, index)));
    }
}

// Returns true only when the file has been written. settleChanges passes this on, so a failed save
// also stops the closing or opening that asked for it.
bool StudioWindow::save() {
    if (!editor_) {
        return false;
    }
    try {
        editor_->save(routeFile_);
    } catch (const SaveError& e) {
        QMessageBox::warning(this, windowTitle(),
                             tr("The route was not saved.\n%1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    updateTitle();
    statusBar()->showMessage(tr("Saved %1 (the previous file is kept as %2.bak)")
                                 .arg(q(routeFile_))
                                 .arg(q(routeFile_.filename())));
    return true;
}

// Saves under another name and makes that file the open route. An empty argument asks the user for
// the name. The window's file, folder and prefix change only after the write has succeeded, so a
// refusal on the way leaves the route tied to its old file.
bool StudioWindow::saveAs(const QString& chosen) {
    if (!editor_) {
        return false;
    }
    QString file = chosen;
    if (file.isEmpty()) {
        file = QFileDialog::getSaveFileName(this, tr("Save the route as"), q(routeFile_),
                                            tr("Route files (*_line.txt)"));
        if (file.isEmpty()) {
            return false;
        }
    }
    // The program opens a route by its train's prefix: PREFIX_line.txt. Only a route file
    // is ever replaced (and kept as .bak), never a video, picture or other file.
    if (!file.endsWith(QStringLiteral("_line.txt"))) {
        // The ending is added to the whole name: "new" becomes "new_line.txt" and "new.txt"
        // becomes "new.txt_line.txt".
        file += QStringLiteral("_line.txt");
    }
    const fs::path target = file.toStdString();
    std::error_code ec;
    if (fs::exists(target, ec) && !fs::is_regular_file(target, ec)) {
        QMessageBox::warning(this, windowTitle(),
                             tr("%1 is not a file: the route was not saved.").arg(file));
        return false;
    }
    // Nor a file the route is made from, whatever name or link leads to it.
    RunFiles files;
    // The files the route depends on are entered as inputs and those the save writes as outputs;
    // problem() then names a clash, or returns an empty text when there is none.
    if (haveTrack_) {
        files.addInput(tr("the track").toStdString(), trackFile_);
    }
    if (const auto& path = editor_->document().setting(RouteSetting::Path)) {
        files.addInput(tr("the route video").toStdString(),
                       resolveDataPath(folder_.string(), *path));
    }
    files.addOutput(tr("the route").toStdString(), target.string());
    // The backup is written as well, so it must not land on an input either.
    files.addOutput(tr("its backup").toStdString(), target.string() + ".bak");
    if (const std::string clash = files.problem(); !clash.empty()) {
        QMessageBox::warning(this, windowTitle(),
                             tr("The route was not saved: %1").arg(QString::fromStdString(clash)));
        return false;
    }
    try {
        editor_->save(target);
    } catch (const SaveError& e) {
        QMessageBox::warning(this, windowTitle(),
                             tr("The route was not saved.\n%1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    const std::string name = target.filename().string();
    routeFile_ = target;
    // A bare file name has an empty parent path, which stands for the current folder.
    folder_ = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // Cuts the 9 characters of "_line.txt", so "abc_line.txt" gives "abc". The ending is certain
    // to be there because it was added above when missing.
    prefix_ = name.substr(0, name.size() - std::string("_line.txt").size());
    // The track is recalled by its route file, so it is stored again now that routeFile_ names the
    // new one.
    remember();
    updateTitle();
    // The check depends on the folder and the prefix, which may both have changed although the
    // route's contents have not.
    checkNow();
    statusBar()->showMessage(tr("Saved as %1").arg(q(routeFile_)));
    return true;
}

// Closes the route at the user's wish and returns false if they cancel or the save fails, with the
// route still open. Since closeRoute leaves the video alone, the source, picture, slider and
// timeline length are reset here.
bool StudioWindow::closeRouteAsked() {
    setPlaying(false);
    if (!settleChanges()) {
        return false;
    }
    closeRoute();
    source_->close();
    video_->clear();
    slider_->setRange(0, 0);
    timeline_->setFrameCount(0);
    frame_ = 0;
    showPosition();
    statusBar()->showMessage(tr("No route open: File ▸ Open route… or New route from a video…"));
    return true;
}

// Returns true when the caller may go on and replace or close the route. Discard only gives that
// leave; the changes stay in the editor until the caller drops it. Cancel and a failed save return
// false.
bool StudioWindow::settleChanges() {
    if (!editor_ || !editor_->isModified()) {
        return true;
    }
    const auto answer = QMessageBox::question(
        this, tr("Route studio"),
        tr("%1 has changes that are not saved. Save them?").arg(q(routeFile_.filename())),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) {
        return save();
    }
    return answer == QMessageBox::Discard;
}

// A copy of the scenario with the edited route, starting at the current frame: the user's
// files are not touched until they save.
void StudioWindow::driveFromHere() {
    if (!editor_ || !services_.drive) {
        return;
    }
    setPlaying(false);
    // The start settings below are changed in this copy, so driving neither marks the route as
    // modified nor adds an undo step.
    RouteDocument copy = editor_->document();
    // The clock starts at the time the timetable gives for this place.
    const bool fromStart = copy.settingInt(RouteSetting::StartPos) == std::max(frame_, 0);
    // At the route's own start frame its StartTime is kept, and also where the timetable gives no
    // time. Elsewhere the timetable's time replaces it, with 0 as the lowest. The comparison with
    // StartPos has to come before the line that overwrites StartPos.
    if (const std::optional<int> t = timetableTimeAt(copy, std::max(frame_, 0), frameRate());
        t && !fromStart) {
        copy.setSetting(RouteSetting::StartTime, std::to_string(std::max(*t, 0)));
    }
    copy.setSetting(RouteSetting::StartPos, std::to_string(std::max(frame_, 0)));
    std::string error;
    if (!driveCopy_.make(folder_, routeFile_.filename().string(), copy.toBytes(), error)) {
        QMessageBox::warning(this, windowTitle(), q(error));
        return;
    }
    statusBar()->showMessage(tr("Driving %1 from frame %2").arg(q(prefix_)).arg(frame_));
    // The drive gets the copy's folder, not folder_. The copy belongs to driveCopy_, a member, and
    // so is not tied to the end of this method.
    services_.drive(driveCopy_.folder().string(), prefix_);
    raise();
    activateWindow();
}

} // namespace evo
