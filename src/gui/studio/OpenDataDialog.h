#pragma once

#include <QDialog>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "studio/OpenData.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QDialogButtonBox;

namespace evo {

class StudioTimeline;

// The open-data files of a route, remembered with it.
struct OpenDataPaths {
    std::string dem;  // an elevation raster GDAL reads
    std::string gtfs; // a GTFS feed: .zip or folder
    std::string osm;  // an OpenStreetMap extract: .osm or .osm.pbf
};

// What was read of the open-data files (kept so that another trip needs no second read).
struct OpenDataRead {
    OpenDataPaths paths;
    std::unique_ptr<ElevationModel> dem;
    std::optional<GtfsFeed> gtfs;
    std::optional<OsmExtract> osm;
};

// "Open data…": the elevation model, the GTFS feed (and its trip) and the OpenStreetMap extract
// of the route's line; Preview reads them, fits the track with them as the command line does
// (importOpenData) and shows, a lane per list, what each would change (the route's entries now
// above those proposed), with the notes, level crossings and signals found; "Put it into the
// route" accepts the import, which the studio puts in as one edit (openDataImportEdit).
class OpenDataDialog : public QDialog {
    Q_OBJECT
public:
    OpenDataDialog(const RouteDocument& doc, const Track& track, TrackSync sync, VideoTiming video,
                   const OpenDataPaths& paths, QWidget* parent = nullptr);
    ~OpenDataDialog() override;

    QLineEdit* pathEdit(int which) const; // 0 DEM, 1 GTFS, 2 OSM
    OpenDataPaths paths() const;
    // Reads what changed and proposes; false (the reason shown) when a file does not read.
    bool preview();
    // The track fitted with the data and what they propose, once previewed.
    const std::optional<OpenDataImport>& result() const { return import_; }
    // The extract read (for the map), or null.
    const OsmExtract* extract() const;
    StudioTimeline* lanes() const { return lanes_; }
    QListWidget* notes() const { return notes_; }

private:
    void showProposal();

    const RouteDocument& doc_;
    const Track& track_;
    TrackSync sync_;
    VideoTiming video_;
    std::array<QLineEdit*, 3> paths_{};
    QComboBox* trip_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    QLabel* status_ = nullptr;
    StudioTimeline* lanes_ = nullptr;
    QListWidget* notes_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    OpenDataRead read_;
    std::optional<OpenDataImport> import_;
};

} // namespace evo
