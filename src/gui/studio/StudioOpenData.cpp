// The studio's open data: the step that proposes an elevation model's, a GTFS feed's and an
// OpenStreetMap extract's lists into the route as one edit, and the map's railway lines and
// station names.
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
#include "gui/studio/OpenDataDialog.h"
#include "gui/studio/StudioFrameSource.h"
#include "gui/studio/StudioTrackMap.h"
#include "gui/studio/StudioTrackMemory.h"
#include "gui/studio/StudioWindow.h"
#include "gui/studio/TrackClock.h"
#include "media/TextCodec.h"
#include "opendata/OpenDataFiles.h"
#include "studio/RouteEdits.h"
#include "studio/TrackFit.h"

namespace evo {

// The route's stations where the track puts their platforms' middles, with their names; those
// before or after the track's points along the extract's railway, when one is shown.
void StudioWindow::showMapPlaces() {
    std::vector<MapPlace> places;
    if (preview_ && editor_) {
        std::vector<double> middles;
        std::vector<QString> names;
        for (const RouteEntry& e : editor_->document().entries(RouteList::Station)) {
            const auto& s = std::get<StationData>(e);
            middles.push_back((s.StartFrame + s.EndFrame) / 2.0);
            names.push_back(QString::fromStdString(cp932ToUtf8(s.Name)));
        }
        const auto at = framePositions(*preview_, railways_.get(), middles);
        for (std::size_t i = 0; i < at.size(); ++i) {
            if (at[i]) {
                places.push_back({{at[i]->latitude, at[i]->longitude}, names[i]});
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
    railways_ = std::make_shared<const OsmExtract>(extract);
    showMapPlaces();
}

void StudioWindow::showRailwaysOf(const std::string& file) {
    constexpr std::uintmax_t AtOnce = 64 << 20; // a bigger extract waits for Open data…
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec) ||
        std::filesystem::file_size(file, ec) > AtOnce) {
        return;
    }
    try {
        showRailways(
            readOsm(file, openDataArea(track_, sync_, VideoTiming{frameRate(), frameCount()})));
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
    // The dialog fits the track again with the data (the extract's railway bridges its gaps)
    // and puts both in, as the command line's import does.
    OpenDataDialog dialog(editor_->document(), track_, sync_,
                          VideoTiming{frameRate(), frameCount()}, openDataPaths_, this);
    const int answer = dialog.exec();
    openDataPaths_ = dialog.paths();
    remember();
    if (const OsmExtract* extract = dialog.extract()) {
        showRailways(*extract);
    }
    if (answer != QDialog::Accepted || !dialog.result()) {
        return;
    }
    const OpenDataImport& in = *dialog.result();
    const OpenDataProposal& p = in.proposal;
    if (edit(openDataImportEdit(editor_->document(), in, "Open data"))) {
        // The slopes are the elevation model's now: a track put in later keeps them.
        if (p.hasSlopes) {
            demSlopes_ = slopesSignature(editor_->document());
            remember();
        }
        statusBar()->showMessage(
            tr("Open data is in the route (one step to undo): %1 stations, "
               "%2 speed limits, %3 slopes, %4 tunnels")
                .arg(p.hasStations ? QString::number(p.stations.size()) : tr("no"))
                .arg(p.hasLimits ? QString::number(p.limits.size()) : tr("no"))
                .arg(p.hasSlopes ? QString::number(p.slopes.size()) : tr("no"))
                .arg(p.hasTunnels ? QString::number(p.tunnels.size()) : tr("no")));
    }
}

} // namespace evo
