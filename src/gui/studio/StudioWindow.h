#pragma once

#include <QMainWindow>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/studio/NewRouteDialog.h"
#include "gui/studio/OpenDataDialog.h"
#include "gui/studio/StudioChecker.h"
#include "gui/studio/StudioScratch.h"
#include "gui/studio/StudioTimeline.h"
#include "platform/Image.h"
#include "studio/RouteEntry.h"
#include "studio/Track.h"
#include "studio/TrackFit.h"
#include "studio/TrackSyncAids.h"

class QHBoxLayout;
class QPushButton;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
class QListWidget;
class QDockWidget;
class QMenu;
class QAction;

namespace evo {

class RouteEdit;
class RouteEditor;
class StudioFrameSource;
class StudioInspector;
class StudioRoutePanel;
class StudioTrackMap;
class StudioVideoView;

// What the studio needs of the program around it.
struct StudioServices {
    // Opens a driving window on train `prefix` of scenario folder `folder` and returns when it
    // has closed (null: "Drive from here" is not offered).
    std::function<void(const std::string& folder, const std::string& prefix)> drive;
    // The installed demo scenario, where a new route takes its train and controller files.
    std::string demoFolder;
};

// The route studio: the route video large with its slider and steps, the timeline of every
// list of the route under it, the inspector of the selected entry and the checker's findings
// beside it. The route changes only through the editor's undoable edits; after each one the
// checker runs again on the edited route.
class StudioWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit StudioWindow(StudioServices services, QWidget* parent = nullptr);
    ~StudioWindow() override;

    // Opens a video to look at; false (and a message) when it cannot be read.
    bool openVideo(const std::string& path);
    // Opens the route of train `prefix` of a scenario folder (asks which train when the folder
    // has several and no prefix is given); false with a message naming file and line when it
    // does not read. Unsaved changes of the route open now are asked about first.
    bool openScenario(const std::string& folder, std::string prefix = {});
    // Opens what the command line names: a scenario folder or a video.
    bool openPath(const std::string& path);
    // "New route from a video": asks for the video (this one when given), the folder and the
    // crop, makes the folder and opens its route.
    void newRouteFromVideo(const QString& video = {});

    // The route being edited (null before one is open).
    RouteEditor* editor() const { return editor_.get(); }
    const std::filesystem::path& routeFile() const { return routeFile_; }
    // Applies an edit to the route; false when it does not apply.
    bool edit(std::unique_ptr<RouteEdit> change);
    void undo();
    void redo();
    // Adds an entry of the list at the current frame and selects it.
    void addEntry(RouteList list);
    void deleteSelected();
    // Selects entry `index` of `list` in the timeline and the inspector.
    void select(RouteList list, int index);
    // Saves the route; false (with a message) when it could not be written.
    bool save();
    // Saves the route under another name (asked for when `file` is empty) and goes on editing
    // it there; false when not saved.
    bool saveAs(const QString& file = {});
    // "Close the route": asks about unsaved changes, then leaves the studio empty.
    bool closeRouteAsked();
    // Asks what to do with unsaved changes; false when the user cancelled.
    bool settleChanges();
    // Opens a driving window on the edited route from the current frame.
    void driveFromHere();
    // The checker's findings of the edited route as they stand (the last finished check).
    QListWidget* findingsList() const { return findings_; }
    StudioRoutePanel* routePanel() const { return routePanel_; }
    bool checking() const { return checker_.busy(); }
    void checkNow();

    // The GPS track: read it (false with a message naming file and line), tie frame F to
    // track time T, and put what the track gives into the route as one undoable edit.
    bool importTrack(const std::string& file);
    void setSync(const TrackSync& sync);
    const TrackSync& sync() const { return sync_; }
    bool applyTrack();
    // "Open data…": the elevation model, GTFS feed and OSM extract proposed into the route, as
    // one undoable edit, after a preview of each list they change.
    void openData();
    // The railway lines of an OSM extract under the track on the map.
    void showRailways(const OsmExtract& extract);
    // The same from the extract's file when it is small enough to read at once (a route's own
    // extract opened again with it).
    void showRailwaysOf(const std::string& file);
    StudioTrackMap* trackMap() const { return map_; }
    // The edit that adds stations where the filming train stood, in frame order, with the
    // filming train's own times (the video's time from the station before, then its stand).
    std::unique_ptr<RouteEdit> stationsFromStops(const std::vector<CandidateStation>& stops) const;

    // The frame shown (or being decoded), and going to another one (clamped to the video).
    int currentFrame() const { return frame_; }
    void goToFrame(int frame);
    // Steps by frames, by seconds or by minutes of the video.
    void stepFrames(int frames);
    void stepSeconds(int seconds);
    void setPlaying(bool on);
    bool playing() const { return play_.isActive(); }
    // Asks for a frame number and goes there.
    void askGoToFrame();

    StudioTimeline* timeline() const { return timeline_; }
    StudioVideoView* videoView() const { return video_; }
    QSlider* slider() const { return slider_; }
    QLabel* positionLabel() const { return position_; }
    int frameCount() const;
    double frameRate() const;

    // "12345 · 0:06:51.50" : the frame and the video time.
    static QString positionText(int frame, double fps);

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildDocks();
    void videoOpened();
    void routeChanged();
    void closeRoute();
    void updateTitle();
    void timelineMoved(const TimelineMove& move);
    std::unique_ptr<RouteEdit> changeEdit(RouteList list, int index, const RouteEntry& entry,
                                          std::string label);
    std::unique_ptr<RouteEdit> removeEdit(RouteList list, int index);
    void findingsArrived(unsigned request, std::vector<StudioFinding> findings);
    void findingClicked(int row);
    QWidget* buildTrackPanel();
    void syncToPoint(int index);
    void syncToStand();
    void nudgeSync(double seconds);
    void syncTyped();
    void refreshPreview();
    int trackPointAt(double time) const;
    // Reads a track file and shows it (a box about a file that does not read when `tell`).
    bool readTrack(const std::string& file, bool tell);
    void clearTrack();
    void remember();
    void showMapPlaces();
    void showSync();
    void showTrackPosition();
    void offerCandidates(const TrackFit& fit);
    QHBoxLayout* buildTransport(QWidget* panel);
    void showPosition();
    void frameArrived(int frame, std::shared_ptr<const Image> picture);

    StudioServices services_;
    std::optional<NewRouteChoices> newRouteChoices_;
    std::unique_ptr<StudioFrameSource> source_;
    StudioVideoView* video_ = nullptr;
    StudioTimeline* timeline_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* position_ = nullptr;
    QToolButton* playButton_ = nullptr;
    QTimer play_;
    int frame_ = 0;
    bool shownOnce_ = false;

    StudioInspector* inspector_ = nullptr;
    StudioRoutePanel* routePanel_ = nullptr;
    QListWidget* findings_ = nullptr;
    StudioTrackMap* map_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QAction* save_ = nullptr;
    QAction* saveAs_ = nullptr;
    QAction* closeRoute_ = nullptr;
    QAction* delete_ = nullptr;
    QAction* drive_ = nullptr;
    QMenu* addMenu_ = nullptr;

    std::unique_ptr<RouteEditor> editor_;
    std::filesystem::path folder_;
    std::filesystem::path routeFile_;
    std::string prefix_;
    StudioChecker checker_;
    unsigned lastCheck_ = 0;
    StudioScratch driveCopy_;

    Track track_;
    std::string trackFile_;
    std::vector<TrackStand> stands_;
    bool haveTrack_ = false;
    // The fit of the sync as it stands (for the film speed under the playhead), or why none.
    std::optional<TrackFit> preview_;
    // The extract whose railways the map shows: stations before or after the track lie on them.
    std::shared_ptr<const OsmExtract> railways_;
    QString previewProblem_;
    QLineEdit* syncTime_ = nullptr;
    QLabel* filmPreview_ = nullptr;
    std::vector<QToolButton*> syncButtons_;
    OpenDataPaths openDataPaths_;
    // The route's slopes as the elevation model last put them in (slopesSignature), "" for none.
    std::string demSlopes_;
    QPushButton* openData_ = nullptr;
    // When the route's video was recorded (seconds since 1970 UTC, 0: not known): the first
    // guess of the sync pair.
    double videoRecorded_ = 0;
    TrackSync sync_;
    int syncOffset_ = 0; // seconds ahead of UTC of the times in the sync field, as last typed
    QLabel* syncLabel_ = nullptr;
    QPushButton* applyTrack_ = nullptr;
};

} // namespace evo
