/*
 * Reads an elevation model, a GTFS feed and an OpenStreetMap extract along the route's track and
 * shows what they would change before the user accepts it. preview() runs the whole path: it reads
 * the sources whose path changed on a worker thread, keeps them in read_, has importOpenData make
 * a proposal in import_ and passes on to showProposal. That applies the proposal to a separate
 * editor and draws the lists before and after as lanes, with notes below. The route is not edited
 * here, and OK is on only after a preview that succeeded.
 */
#include "gui/studio/OpenDataDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

#include "common/DataError.h"
#include "gui/OpenFileDialog.h"
#include "gui/studio/StudioLanes.h"
#include "gui/studio/StudioTimeline.h"
#include "media/TextCodec.h"
#include "opendata/OpenDataFiles.h"
#include "studio/RouteDocument.h"
#include "studio/RouteEntry.h"
#include "track/GeographicGeodesy.h"
#include "track/TimeZones.h"

namespace evo {

namespace {

// Expects UTF-8, as fromStdString does. Text from the route file is CP932 and has to go through
// cp932ToUtf8 first.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The lists the data can change, with the colour of their lane.
struct PreviewList {
    RouteList list;
    QColor colour;
};
// showProposal adds the lanes in this order. A list missing here would get no lane and would not
// be counted as changed.
const PreviewList PreviewLists[] = {
    {RouteList::Station, QColor(0x2e, 0x7d, 0x32)},
    {RouteList::SpeedLimit, QColor(0xef, 0x6c, 0x00)},
    {RouteList::Slope, QColor(0x6a, 0x1b, 0x9a)},
    {RouteList::Tunnel, QColor(0x45, 0x5a, 0x64)},
    {RouteList::SpeedUnit, QColor(0xad, 0x14, 0x57)},
};

// Runs `work` on a thread of its own while the dialog's event loop goes on (a country's
// extract takes a while); the error text, empty when it went well.
std::string offThread(const std::function<void()>& work) {
    // The worker writes this before it sets `done`, and it is read here after the join, so it
    // needs no lock of its own.
    std::string error;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // An exception that left the thread's function would end the program, so it is turned into
        // text here.
        try {
            work();
        } catch (const DataError& e) {
            // A DataError that names a file reads like feed.txt:12: followed by its text; without
            // a file the text stands alone.
            error = (e.file().empty() ? std::string()
                                      : e.file() + ":" + std::to_string(e.line()) + ": ") +
                    e.text();
        } catch (const std::exception& e) {
            error = e.what();
        }
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    // The worker only sets a flag, and the timer ends the loop from this thread. If the work is
    // done before the loop starts, the first tick still finds the flag, so no wake-up is lost.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done) {
            loop.quit();
        }
    });
    poll.start(30);
    // The window goes on repainting, but clicks and keys are held back, so a second preview cannot
    // start inside this one.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The worker uses this function's locals and the caller's, so it has to be finished before
    // they go. Destroying a thread that was not joined would also end the program.
    worker.join();
    return error;
}

} // namespace

OpenDataDialog::OpenDataDialog(const RouteDocument& doc, const Track& track, TrackSync sync,
                               VideoTiming video, const OpenDataPaths& paths, QWidget* parent)
    : QDialog(parent), doc_(doc), track_(track), sync_(sync), video_(video) {
    setObjectName(QStringLiteral("OpenData"));
    setWindowTitle(tr("Open data for the route"));
    auto* column = new QVBoxLayout(this);
    auto* intro = new QLabel(tr("The rest of the route from public data along the GPS track: "
                                "gradients from an elevation model, stations and their times "
                                "from a GTFS feed, speed limits, tunnels and station names from "
                                "an OpenStreetMap extract. Give any of them, then Preview."),
                             this);
    intro->setWordWrap(true);
    column->addWidget(intro);
    auto* form = new QFormLayout;
    column->addLayout(form);
    struct Row {
        const char* name;
        QString label;
        QString filter;
        bool folder;
        std::string value;
    };
    const Row rows[] = {
        {"Dem", tr("&Elevation model (DEM):"),
         tr("Elevation rasters (*.tif *.tiff *.hgt *.asc *.dem *.img *.vrt);;All files (*)"), false,
         paths.dem},
        {"Gtfs", tr("&GTFS feed (.zip or folder):"), tr("GTFS feeds (*.zip);;All files (*)"), true,
         paths.gtfs},
        {"Osm", tr("&OpenStreetMap extract:"),
         tr("OpenStreetMap extracts (*.osm *.pbf *.osm.pbf);;All files (*)"), false, paths.osm},
    };
    for (int i = 0; i < 3; ++i) {
        const Row& r = rows[i];
        auto* line = new QHBoxLayout;
        auto* edit = new QLineEdit(q(r.value), this);
        edit->setObjectName(QString::fromLatin1(r.name));
        line->addWidget(edit, 1);
        auto* choose = new QPushButton(tr("Choose…"), this);
        line->addWidget(choose);
        // `r` is captured by value, which copies the Row: the rows array ends with the
        // constructor, while the button is clicked later.
        connect(choose, &QPushButton::clicked, this, [this, edit, r] {
            // The & marks the label's shortcut key and would show up as a plain character in the
            // file dialog's title.
            const QString path = chooseFileToOpen(this, QString(r.label).remove(QLatin1Char('&')),
                                                  edit->text(), r.filter);
            if (!path.isEmpty()) {
                edit->setText(path);
            }
        });
        // The GTFS feed may be an unpacked folder, which a dialog for choosing a file does not
        // return, so its row gets a second button.
        if (r.folder) {
            auto* folder = new QPushButton(tr("Folder…"), this);
            line->addWidget(folder);
            connect(folder, &QPushButton::clicked, this, [this, edit] {
                const QString path = QFileDialog::getExistingDirectory(
                    this, tr("A GTFS feed's folder"), edit->text());
                if (!path.isEmpty()) {
                    edit->setText(path);
                }
            });
        }
        auto* label = new QLabel(r.label, this);
        label->setBuddy(edit);
        form->addRow(label, line);
        // The row's place in the table is its index here: 0 elevation, 1 GTFS, 2 OpenStreetMap.
        // paths() relies on that order.
        paths_[static_cast<std::size_t>(i)] = edit;
    }
    trip_ = new QComboBox(this);
    trip_->setObjectName(QStringLiteral("Trip"));
    // The empty data of this first item reaches the import as an empty trip id. showProposal keeps
    // the item at index 0 and replaces those after it.
    trip_->addItem(tr("The trip that fits the track best"), QString());
    auto* tripLabel = new QLabel(tr("GTFS &trip:"), this);
    tripLabel->setBuddy(trip_);
    form->addRow(tripLabel, trip_);
    // activated comes from a choice by the user, not from setCurrentIndex. Before a first
    // successful preview there is nothing to redo; after one, the unchanged paths mean that a new
    // trip costs no reading.
    connect(trip_, &QComboBox::activated, this, [this] {
        if (import_) {
            preview();
        }
    });

    auto* previewRow = new QHBoxLayout;
    previewButton_ = new QPushButton(tr("&Preview"), this);
    previewButton_->setObjectName(QStringLiteral("Preview"));
    // Return in a path field runs the preview. OK gives up its auto-default below so that it does
    // not take the key over.
    previewButton_->setDefault(true);
    previewRow->addWidget(previewButton_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("OpenDataStatus"));
    status_->setWordWrap(true);
    previewRow->addWidget(status_, 1);
    column->addLayout(previewRow);
    connect(previewButton_, &QPushButton::clicked, this, [this] { preview(); });

    lanes_ = new StudioTimeline(this);
    lanes_->setObjectName(QStringLiteral("OpenDataLanes"));
    lanes_->setFrameRate(video_.frameRate);
    lanes_->setFrameCount(video_.frameCount);
    column->addWidget(lanes_, 1);
    notes_ = new QListWidget(this);
    notes_->setObjectName(QStringLiteral("OpenDataNotes"));
    notes_->setWordWrap(true);
    column->addWidget(notes_);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setText(tr("Put it &into the route"));
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);
    buttons_->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons_);
    resize(900, 640);
}

OpenDataDialog::~OpenDataDialog() = default;

QLineEdit* OpenDataDialog::pathEdit(int which) const {
    return paths_[static_cast<std::size_t>(which)];
}

// Blanks around a pasted path are dropped, and a field holding nothing but blanks counts as not
// given.
OpenDataPaths OpenDataDialog::paths() const {
    return {paths_[0]->text().trimmed().toStdString(), paths_[1]->text().trimmed().toStdString(),
            paths_[2]->text().trimmed().toStdString()};
}

// Null when no extract is held. The pointer leads into read_, so it is good until a later preview
// reads another extract or drops this one.
const OsmExtract* OpenDataDialog::extract() const {
    return read_.osm ? &*read_.osm : nullptr;
}

// True when a proposal is shown. OK goes off before anything else, so each early return leaves it
// off.
bool OpenDataDialog::preview() {
    const OpenDataPaths want = paths();
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);
    if (want.dem.empty() && want.gtfs.empty() && want.osm.empty()) {
        status_->setText(tr("Give an elevation model, a GTFS feed or an OpenStreetMap extract."));
        return false;
    }
    // Only what changed is read again.
    const bool dem = want.dem != read_.paths.dem || (!want.dem.empty() && !read_.dem);
    // A source is due when its path changed, or when a path is given but nothing is held for it.
    // If just the OpenStreetMap path is new, the other two are not read again. An emptied field is
    // a change as well: nothing is read for it, and the empty value moved into read_ below drops
    // the old data.
    const bool gtfs = want.gtfs != read_.paths.gtfs || (!want.gtfs.empty() && !read_.gtfs);
    const bool osm = want.osm != read_.paths.osm || (!want.osm.empty() && !read_.osm);
    status_->setText(tr("Reading…"));
    previewButton_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The worker fills this and not read_, so a failed read leaves the earlier data and their
    // paths as they were. If one of two sources fails, neither is taken over and both are read at
    // the next try.
    OpenDataRead fresh;
    const std::string error = offThread([&] {
        // Worked out inside the guarded work, so a DataError from it ends up in the status line
        // like one from the readers.
        const TrackArea area = openDataArea(track_, sync_, video_);
        if (dem && !want.dem.empty()) {
            fresh.dem = openElevationModel(want.dem);
        }
        if (gtfs && !want.gtfs.empty()) {
            fresh.gtfs = readGtfs(want.gtfs, area);
        }
        if (osm && !want.osm.empty()) {
            fresh.osm = readOsm(want.osm, area);
        }
    });
    // Undoes the override set above. offThread hands back a DataError or a std::exception as text,
    // so such a failure gets here too.
    QApplication::restoreOverrideCursor();
    previewButton_->setEnabled(true);
    if (!error.empty()) {
        status_->setText(tr("Not read: %1").arg(q(error)));
        import_.reset();
        return false;
    }
    // A source that was not due has nothing in `fresh`, and moving that over would wipe data still
    // in use. The path is stored together with its data, since the next preview compares against
    // it.
    if (dem) {
        read_.dem = std::move(fresh.dem);
        read_.paths.dem = want.dem;
    }
    if (gtfs) {
        read_.gtfs = std::move(fresh.gtfs);
        read_.paths.gtfs = want.gtfs;
    }
    if (osm) {
        read_.osm = std::move(fresh.osm);
        read_.paths.osm = want.osm;
    }

    // Plain pointers into read_, which stays put during the import; null stands for a source that
    // was not given.
    OpenDataSources sources;
    sources.dem = want.dem.empty() ? nullptr : read_.dem.get();
    sources.gtfs = want.gtfs.empty() || !read_.gtfs ? nullptr : &*read_.gtfs;
    sources.osm = want.osm.empty() || !read_.osm ? nullptr : &*read_.osm;
    sources.tripId = trip_->currentData().toString().toStdString();
    // The sources' names are UTF-8 while the route file's text is CP932, so the import gets the
    // conversion to use.
    sources.routeText = [](std::string_view s) { return utf8ToCp932(s); };
    try {
        const GeographicGeodesy geodesy;
        import_ = importOpenData(doc_, track_, geodesy, sync_, video_, sources, zoneOffsetAt);
    } catch (const DataError& e) {
        // The sources were read but gave no proposal. They stay in read_, so another try with the
        // same paths skips the reading.
        status_->setText(tr("Not proposed: %1").arg(q(e.text())));
        import_.reset();
        return false;
    }
    showProposal();
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(true);
    return true;
}

// Needs import_ to be set, as it is dereferenced at once; preview() calls this right after filling
// it.
void OpenDataDialog::showProposal() {
    const OpenDataProposal& p = import_->proposal;
    // The route as the import would leave it: a list changes only where its entries differ.
    RouteEditor after(doc_);
    // The edit goes into this local editor alone, and doc_ stays as the "now" side of the
    // comparison.
    after.push(openDataImportEdit(doc_, *import_));
    auto differs = [&](RouteList list) {
        const auto& a = doc_.entries(list);
        const auto& b = after.document().entries(list);
        // The sizes are compared first because this form of std::equal reads as many entries from
        // the second list as the first one has.
        return a.size() != b.size() || !std::equal(a.begin(), a.end(), b.begin(), sameEntry);
    };
    // The trips to choose from, the chosen one selected.
    if (!p.trips.empty()) {
        const QSignalBlocker quiet(trip_);
        // Taken before the items go, to find the same trip again in the new list. If it is no
        // longer offered, findData gives -1 and the max turns that into 0, the best-fitting trip.
        const QString chosen = trip_->currentData().toString();
        while (trip_->count() > 1) {
            trip_->removeItem(1);
        }
        for (const TripChoice& t : p.trips) {
            trip_->addItem(tr("%1 (%2 stops near the track, times within %3 s)")
                               .arg(q(t.label))
                               .arg(t.stopsNear)
                               .arg(std::lround(t.timeError)),
                           q(t.id));
        }
        trip_->setCurrentIndex(std::max(trip_->findData(chosen), 0));
    }

    // A lane per list the data propose (and the film speeds where the fit changes them): the
    // route's entries now, then as the import leaves them.
    std::vector<TimelineLane> lanes;
    int changed = 0;
    for (const PreviewList& l : PreviewLists) {
        const bool change = differs(l.list);
        // Stations, limits and tunnels get their lanes when the data propose them, even if nothing
        // differs, so that the user sees they were found. Slopes also appear when they merely
        // differ, and speed units only then.
        bool has = change;
        switch (l.list) {
        case RouteList::Station:
            has = p.hasStations;
            break;
        case RouteList::SpeedLimit:
            has = p.hasLimits;
            break;
        case RouteList::Slope:
            has = p.hasSlopes || change;
            break;
        case RouteList::Tunnel:
            has = p.hasTunnels;
            break;
        default:
            break;
        }
        if (!has) {
            continue;
        }
        // Counts lists, not entries: ten new stations and one new slope make 2.
        changed += change ? 1 : 0;
        TimelineLane now{
            tr("%1 now").arg(QString::fromUtf8(laneName(l.list))), {}, l.colour.lighter(170)};
        for (const RouteEntry& e : doc_.entries(l.list)) {
            now.spans.push_back(entrySpan(l.list, e));
        }
        TimelineLane next{tr("%1 new").arg(QString::fromUtf8(laneName(l.list))), {}, l.colour};
        for (const RouteEntry& e : after.document().entries(l.list)) {
            next.spans.push_back(entrySpan(l.list, e));
        }
        lanes.push_back(std::move(now));
        lanes.push_back(std::move(next));
    }
    // Level crossings and signals found on the way: listed for the author, never made entries.
    TimelineLane crossings{tr("Level crossings"), {}, QColor(0x8d, 0x6e, 0x63)};
    TimelineLane signalsFound{tr("Signals found"), {}, QColor(0xc6, 0x28, 0x28)};
    for (const LineFeature& f : p.features) {
        (f.kind == OsmPointKind::LevelCrossing ? crossings : signalsFound)
            .spans.push_back({f.frame, f.frame, -1, q(f.name)});
    }
    for (TimelineLane* found : {&crossings, &signalsFound}) {
        if (!found->spans.empty()) {
            lanes.push_back(std::move(*found));
        }
    }
    lanes_->setLanes(std::move(lanes));
    lanes_->zoomToFit();

    notes_->clear();
    if (!p.timeFields.empty()) {
        notes_->addItem(q(p.timeFields));
    }
    for (const ProposedStation& s : p.stations) {
        // The route's own stations come with their names in the route file's text.
        const QString name = !s.nameUtf8.empty()       ? q(s.nameUtf8)
                             : !s.station.Name.empty() ? q(cp932ToUtf8(s.station.Name))
                                                       : tr("A station without a name");
        // The last placeholder stays empty for a station where the train stops. A result reads
        // like "Name at frames 1200 to 1500 from source, passed without stopping", with any
        // estimate added after a semicolon.
        notes_->addItem(tr("%1 at frames %2 to %3 from %4%5")
                            .arg(name)
                            .arg(s.station.StartFrame)
                            .arg(s.station.EndFrame)
                            .arg(q(s.source))
                            .arg(s.passed ? tr(", passed without stopping") : QString()) +
                        (s.estimate.empty() ? QString() : QStringLiteral("; ") + q(s.estimate)));
    }
    for (const LineFeature& f : p.features) {
        notes_->addItem(
            (f.kind == OsmPointKind::LevelCrossing ? tr("Level crossing at frame %1%2")
                                                   : tr("Signal at frame %1%2"))
                .arg(f.frame)
                .arg(f.name.empty() ? QString() : QStringLiteral(" (%1)").arg(q(f.name))));
    }
    // What the fit says (the frames the track covers, points left out), then the data's notes,
    // as the command line prints them.
    for (const std::string& n : import_->fit.notes) {
        notes_->addItem(q(n));
    }
    for (const std::string& n : p.notes) {
        notes_->addItem(q(n));
    }
    // Crossings and signals are not counted, so the text can say that no list changes while their
    // lanes and notes are shown.
    status_->setText(
        changed == 0 ? tr("The data change no list of the route.")
        : changed == 1
            ? tr("1 list would change: the lanes show it now and as proposed.")
            : tr("%1 lists would change: the lanes show each now and as proposed.").arg(changed));
}

} // namespace evo
