// The studio window over a small scenario: what the timeline shows of the route, the edits of
// the Edit menu, the inspector and the timeline with their undo, saving with a backup, the
// checker's findings going to their entry, and the scratch copy that checks and drives leave
// the user's files alone.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "gui/GuiFixture.h"
#include "gui/studio/OpenDataDialog.h"
#include "gui/studio/StudioInspector.h"
#include "gui/studio/StudioLanes.h"
#include "gui/studio/StudioRoutePanel.h"
#include "gui/studio/StudioScratch.h"
#include "gui/studio/StudioTimeline.h"
#include "gui/studio/StudioTrackMap.h"
#include "gui/studio/StudioWindow.h"
#include "studio/RouteDocument.h"
#include "studio/RouteEdits.h"

namespace evo {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A route over a 300-frame video, written with CR LF as the demo's files are.
constexpr const char* Route = "[LineName]\r\nStudio line\r\n[StartPos]\r\n10\r\n[FrameRate]\r\n"
                              "30\r\n[StartTime]\r\n36000\r\n[Path]\r\nvideo.avi\r\n[Pre_Time]\r\n"
                              "10\r\n[Station]\r\nAlpha\r\n0\r\n20\r\n40\r\n0\r\n0\r\n0\r\n0\r\n"
                              "Beta\r\n0\r\n250\r\n270\r\n0\r\n0\r\n0\r\n0\r\n#\r\n";

class StudioWindowTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // The studio remembers a route's track in the user's settings: here, in the test's own.
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        std::ofstream(dir / "789_line.txt", std::ios::binary) << Route;
        ASSERT_TRUE(writeMovie((dir / "video.avi").string(), 300, 64, 32, 30));
    }

    // Waits, running the event loop, until the checker has answered the latest edit.
    static void waitForCheck(StudioWindow& w) {
        QElapsedTimer clock;
        clock.start();
        pump(10);
        while (w.checking() && clock.elapsed() < 10000) {
            pump(10);
        }
        pump(10);
    }
};

TEST_F(StudioWindowTest, EditsShowInTheTimelineAndUndoAndRedoAsOne) {
    StudioWindow w(StudioServices{});
    ASSERT_TRUE(w.openScenario(dir.string(), "789"));
    EXPECT_EQ(w.currentFrame(), 10); // [StartPos]
    EXPECT_EQ(w.frameCount(), 300);
    const int stations = laneOfList(RouteList::Station);
    ASSERT_GE(stations, 0);
    ASSERT_EQ(w.timeline()->lanes()[stations].spans.size(), 2u);
    EXPECT_EQ(w.timeline()->lanes()[stations].spans[1].start, 250);
    EXPECT_EQ(w.timeline()->lanes()[stations].spans[0].label, QStringLiteral("Alpha"));

    // A station at frame 200 (its platform from 5 s before) goes between the two, in frame
    // order, its platform ending before Beta's.
    w.goToFrame(200);
    w.addEntry(RouteList::Station);
    ASSERT_EQ(w.editor()->document().count(RouteList::Station), 3);
    EXPECT_EQ(w.timeline()->lanes()[stations].spans[1].start, 50);
    EXPECT_EQ(w.timeline()->lanes()[stations].spans[1].end, 249);
    EXPECT_EQ(w.timeline()->selectedIndex(), 1);
    EXPECT_TRUE(w.editor()->isModified());
    EXPECT_TRUE(w.windowTitle().startsWith(QLatin1Char('*')));

    // A drag of the whole span moves both its frames.
    w.timeline()->entryMoved({stations, 1, TimelineGrip::Whole, 5});
    EXPECT_EQ(w.timeline()->lanes()[stations].spans[1].start, 55);
    EXPECT_EQ(w.timeline()->lanes()[stations].spans[1].end, 254);

    w.undo();
    EXPECT_EQ(w.timeline()->lanes()[stations].spans[1].start, 50);
    w.undo();
    EXPECT_EQ(w.editor()->document().count(RouteList::Station), 2);
    EXPECT_FALSE(w.editor()->isModified());
    w.redo();
    EXPECT_EQ(w.editor()->document().count(RouteList::Station), 3);
}

TEST_F(StudioWindowTest, TheInspectorTakesAGoodValueAndExplainsABadOneAsItIsTyped) {
    StudioWindow w(StudioServices{});
    ASSERT_TRUE(w.openScenario(dir.string(), "789"));
    w.select(RouteList::Station, 0);
    auto* inspector = w.findChild<StudioInspector*>();
    ASSERT_NE(inspector, nullptr);
    ASSERT_EQ(inspector->editors().size(), 8u);
    QLineEdit* end = inspector->editors()[3]; // EndFrame
    EXPECT_EQ(end->text(), QStringLiteral("40"));

    end->setText(QStringLiteral("4x"));
    end->setModified(true);
    Q_EMIT end->textEdited(end->text());
    EXPECT_FALSE(inspector->problem()->text().isEmpty());
    Q_EMIT end->editingFinished();
    EXPECT_FALSE(w.editor()->isModified()); // nothing taken

    end->setText(QStringLiteral("60"));
    end->setModified(true);
    Q_EMIT end->textEdited(end->text());
    EXPECT_TRUE(inspector->problem()->text().isEmpty());
    Q_EMIT end->editingFinished();
    EXPECT_TRUE(w.editor()->isModified());
    EXPECT_EQ(std::get<StationData>(w.editor()->document().entry(RouteList::Station, 0)).EndFrame,
              60);
}

TEST_F(StudioWindowTest, SavingKeepsTheOldFileAndAFindingGoesToItsEntry) {
    StudioWindow w(StudioServices{});
    ASSERT_TRUE(w.openScenario(dir.string(), "789"));
    waitForCheck(w);
    // A speed limit past the video's end: the checker names it.
    w.goToFrame(280);
    w.addEntry(RouteList::SpeedLimit);
    const RouteEntry limit = w.editor()->document().entry(RouteList::SpeedLimit, 0);
    waitForCheck(w);
    int row = -1;
    for (int i = 0; i < w.findingsList()->count(); ++i) {
        if (w.findingsList()->item(i)->data(Qt::UserRole).toInt() ==
            static_cast<int>(RouteList::SpeedLimit)) {
            row = i;
        }
    }
    ASSERT_GE(row, 0) << "no finding on the speed limit";
    // The status line counts the findings listed, "1 error" and "1 warning" in the singular.
    const QString status = w.statusBar()->currentMessage();
    const QRegularExpressionMatch counts =
        QRegularExpression(QStringLiteral("^Checked: (\\d+) error(s?), (\\d+) warning(s?)$"))
            .match(status);
    ASSERT_TRUE(counts.hasMatch()) << status.toStdString();
    EXPECT_EQ(counts.captured(1).toInt() + counts.captured(3).toInt(), w.findingsList()->count());
    EXPECT_EQ(counts.captured(2).isEmpty(), counts.captured(1) == QStringLiteral("1"));
    EXPECT_EQ(counts.captured(4).isEmpty(), counts.captured(3) == QStringLiteral("1"));
    w.goToFrame(0);
    Q_EMIT w.findingsList()->itemClicked(w.findingsList()->item(row));
    EXPECT_EQ(w.timeline()->selectedLane(), laneOfList(RouteList::SpeedLimit));
    EXPECT_EQ(w.currentFrame(), entryFrame(RouteList::SpeedLimit, limit));

    // The user's route is as it was until saved; then the old one is the .bak.
    EXPECT_EQ(readAll(dir / "789_line.txt"), Route);
    ASSERT_TRUE(w.save());
    EXPECT_EQ(readAll(dir / "789_line.txt.bak"), Route);
    EXPECT_EQ(RouteDocument::load(dir / "789_line.txt").count(RouteList::SpeedLimit), 1);
    EXPECT_FALSE(w.editor()->isModified());
}

// A GPX track of the 10 s video: 1 Hz from 10 s before the first frame to 10 s after the last,
// northwards at 72 km/h (20 m/s) and climbing, a degree of latitude being about 111 km.
std::string straightTrack() {
    std::string gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
    for (int s = -10; s <= 20; ++s) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "<trkpt lat=\"%.7f\" lon=\"136.9\"><ele>%.1f</ele>"
                      "<time>2026-05-01T10:00:%02dZ</time></trkpt>\n",
                      35.0 + s * 20.0 / 111000.0, 40.0 + s * 0.2, 10 + s);
        gpx += line;
    }
    return gpx + "</trkseg></trk></gpx>\n";
}

TEST_F(StudioWindowTest, ATrackOnTheMapGivesFilmSpeedsInOneUndoableEdit) {
    StudioWindow w(StudioServices{});
    ASSERT_TRUE(w.openScenario(dir.string(), "789"));
    std::ofstream(dir / "ride.gpx", std::ios::binary) << straightTrack();
    ASSERT_TRUE(w.importTrack((dir / "ride.gpx").string()));
    EXPECT_EQ(w.trackMap()->track().size(), 31u);
    // Frame 0 is the point of 10:00:10: picked on the map at frame 0.
    w.goToFrame(0);
    Q_EMIT w.trackMap()->pointPicked(10);
    EXPECT_EQ(w.sync().frame, 0);
    w.goToFrame(150); // 5 s on: the point of 10:00:15
    EXPECT_EQ(w.trackMap()->currentPoint(), 15);

    ASSERT_TRUE(w.applyTrack());
    const auto& units = w.editor()->document().entries(RouteList::SpeedUnit);
    ASSERT_FALSE(units.empty());
    for (const RouteEntry& e : units) {
        EXPECT_NEAR(std::get<Speed_UnitData>(e).StartSpeed, 72, 3);
    }
    EXPECT_FALSE(w.editor()->document().entries(RouteList::Slope).empty());
    w.undo();
    EXPECT_TRUE(w.editor()->document().entries(RouteList::SpeedUnit).empty());
    EXPECT_FALSE(w.editor()->isModified());
}

// The sync by hand: a typed track time and the nudges move the marker and the film speed under
// the playhead at once; a click on a standstill takes the middle of the stand.
TEST_F(StudioWindowTest, TheSyncIsTypedAndNudgedWithTheMarkerAndFilmSpeedFollowing) {
    StudioWindow w(StudioServices{});
    ASSERT_TRUE(w.openScenario(dir.string(), "789"));
    std::ofstream(dir / "ride.gpx", std::ios::binary) << straightTrack();
    ASSERT_TRUE(w.importTrack((dir / "ride.gpx").string()));
    auto* time = w.findChild<QLineEdit*>(QStringLiteral("SyncTime"));
    auto* film = w.findChild<QLabel*>(QStringLiteral("FilmPreview"));
    ASSERT_TRUE(time && film);
    // The first guess: frame 0 is the first point (10:00:00), so frame 150 shows 10:00:05.
    w.goToFrame(150);
    EXPECT_EQ(time->text(), QStringLiteral("10:00:05.0"));
    EXPECT_EQ(w.trackMap()->currentPoint(), 5);
    EXPECT_TRUE(film->text().contains(QStringLiteral("72"))) << film->text().toStdString();

    time->setText(QStringLiteral("10:00:16"));
    time->setModified(true);
    Q_EMIT time->editingFinished();
    EXPECT_EQ(w.sync().frame, 150);
    EXPECT_EQ(w.trackMap()->currentPoint(), 16);
    for (const char* name : {"SyncLater", "SyncLater", "SyncEarlierTenth"}) {
        w.findChild<QAction*>(QString::fromLatin1(name))->trigger();
    }
    EXPECT_NEAR(std::fmod(w.sync().time, 60.0), 17.9, 1e-6);
    EXPECT_EQ(w.trackMap()->currentPoint(), 18);
    EXPECT_EQ(time->text(), QStringLiteral("10:00:17.9"));
    // The sync line says it to the same tenth.
    const QString line = w.findChild<QLabel*>(QStringLiteral("SyncLabel"))->text();
    EXPECT_TRUE(line.contains(QStringLiteral("Frame 150 is track time "))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(" 10:00:17.9 UTC"))) << line.toStdString();
    // A time that is none is marked and changes nothing.
    time->setText(QStringLiteral("10:61"));
    time->setModified(true);
    Q_EMIT time->editingFinished();
    EXPECT_NEAR(std::fmod(w.sync().time, 60.0), 17.9, 1e-6);
    // The film speed follows the sync: a sync that leaves the video without track says so.
    time->setText(QStringLiteral("10:00:40"));
    time->setModified(true);
    Q_EMIT time->editingFinished();
    EXPECT_TRUE(film->text().startsWith(QStringLiteral("No film speeds")))
        << film->text().toStdString();
    // A time with its offset, as --sync takes it (10:00:02 UTC); the field goes on in it.
    time->setText(QStringLiteral("2026-05-01T19:00:02+09:00"));
    time->setModified(true);
    Q_EMIT time->editingFinished();
    EXPECT_EQ(w.sync().frame, 150);
    EXPECT_NEAR(std::fmod(w.sync().time, 60.0), 2, 1e-6);
    EXPECT_EQ(time->text(), QStringLiteral("19:00:02.0+09:00"));
    w.goToFrame(30);
    EXPECT_EQ(time->text(), QStringLiteral("18:59:58.0+09:00"));
    w.goToFrame(150);
    EXPECT_TRUE(film->text().startsWith(QStringLiteral("Film speed here from the track")))
        << film->text().toStdString();
}

// A track belongs to its route: another route opened clears it; its own route opened again
// brings it back with its sync.
TEST_F(StudioWindowTest, TheTrackGoesAndComesBackWithItsRoute) {
    const fs::path other = dir / "other";
    fs::create_directories(other);
    for (const char* f : {"789_line.txt", "789_train.txt", "video.avi", "mascon.txt"}) {
        std::error_code ec;
        fs::copy_file(dir / f, other / f, ec);
    }
    StudioWindow w(StudioServices{});
    ASSERT_TRUE(w.openScenario(dir.string(), "789"));
    std::ofstream(dir / "ride.gpx", std::ios::binary) << straightTrack();
    ASSERT_TRUE(w.importTrack((dir / "ride.gpx").string()));
    w.goToFrame(0);
    Q_EMIT w.trackMap()->pointPicked(10);
    // A time typed in Tokyo's offset: the field shows its times so, now and with the route.
    auto* time = w.findChild<QLineEdit*>(QStringLiteral("SyncTime"));
    ASSERT_NE(time, nullptr);
    time->setText(QStringLiteral("19:00:10+09:00"));
    time->setModified(true);
    Q_EMIT time->editingFinished();
    EXPECT_EQ(time->text(), QStringLiteral("19:00:10.0+09:00"));
    const TrackSync tied = w.sync();

    ASSERT_TRUE(w.openScenario(other.string(), "789"));
    EXPECT_TRUE(w.trackMap()->track().empty()) << "the other route's track stayed";
    EXPECT_FALSE(w.applyTrack());
    ASSERT_TRUE(w.closeRouteAsked());
    EXPECT_EQ(w.editor(), nullptr);
    EXPECT_TRUE(w.trackMap()->track().empty());

    ASSERT_TRUE(w.openScenario(dir.string(), "789"));
    EXPECT_EQ(w.trackMap()->track().size(), 31u);
    EXPECT_EQ(w.sync().frame, tied.frame);
    EXPECT_DOUBLE_EQ(w.sync().time, tied.time);
    EXPECT_TRUE(time->text().endsWith(QStringLiteral("+09:00"))) << time->text().toStdString();
    EXPECT_EQ(readAll(dir / "789_line.txt"), Route) << "the route file changed for its track";
}

// Route undo from a field: the field takes Ctrl+Z for its own text only while it is typed in.
TEST_F(StudioWindowTest, UndoKeysGoToTheRouteUnlessAFieldIsBeingTyped) {
    StudioWindow w(StudioServices{});
    ASSERT_TRUE(w.openScenario(dir.string(), "789"));
    w.show();
    w.select(RouteList::Station, 0);
    auto* inspector = w.findChild<StudioInspector*>();
    QLineEdit* end = inspector->editors()[3];
    auto overridden = [&](QKeyCombination key) {
        QKeyEvent e(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
        e.ignore();
        QApplication::sendEvent(end, &e);
        return e.isAccepted();
    };
    const QKeyCombination undo(Qt::CTRL, Qt::Key_Z), redo(Qt::CTRL | Qt::SHIFT, Qt::Key_Z);
    EXPECT_FALSE(overridden(undo));
    EXPECT_FALSE(overridden(redo));
    end->setText(QStringLiteral("6"));
    end->setModified(true);
    EXPECT_TRUE(overridden(undo)) << "the field's own undo while typing";
    EXPECT_FALSE(overridden(QKeyCombination(Qt::CTRL, Qt::Key_S)));
}

// Save as: the route goes on in the new file; the old one stays as it was.
TEST_F(StudioWindowTest, SaveAsGoesOnInTheNewFile) {
    StudioWindow w(StudioServices{});
    ASSERT_TRUE(w.openScenario(dir.string(), "789"));
    w.addEntry(RouteList::Tunnel);
    ASSERT_TRUE(w.saveAs(QString::fromStdString((dir / "790").string())));
    EXPECT_EQ(w.routeFile(), dir / "790_line.txt");
    EXPECT_FALSE(w.editor()->isModified());
    EXPECT_EQ(readAll(dir / "789_line.txt"), Route);
    EXPECT_EQ(RouteDocument::load(dir / "790_line.txt").count(RouteList::Tunnel), 1);
    EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("790_line.txt")));
}

// An OpenStreetMap extract of the straight track's line: a railway way limited to 60 km/h,
// its middle in a tunnel, and a station near the track's end.
std::string straightLineOsm() {
    std::string osm = "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">\n";
    for (int s = -10; s <= 20; ++s) {
        char node[160];
        std::snprintf(node, sizeof node, " <node id=\"%d\" lat=\"%.7f\" lon=\"136.9\"/>\n", s + 100,
                      35.0 + s * 20.0 / 111000.0);
        osm += node;
    }
    osm += " <node id=\"500\" lat=\"35.0034234\" lon=\"136.9001\"><tag k=\"railway\" "
           "v=\"station\"/><tag k=\"name\" v=\"Kita\"/></node>\n";
    auto way = [&](int id, int from, int to, bool tunnel) {
        osm += " <way id=\"" + std::to_string(id) + "\">";
        for (int s = from; s <= to; ++s) {
            osm += "<nd ref=\"" + std::to_string(s + 100) + "\"/>";
        }
        osm += "<tag k=\"railway\" v=\"rail\"/><tag k=\"maxspeed\" v=\"60\"/>";
        osm += tunnel ? "<tag k=\"tunnel\" v=\"yes\"/>" : "";
        osm += "</way>\n";
    };
    way(1, -10, 3, false);
    way(2, 3, 6, true);
    way(3, 6, 20, false);
    return osm + "</osm>\n";
}

// Open data: the dialog previews each list the extract changes, a lane now and a lane
// proposed; put in, it is one undoable edit and the map draws the extract's railway.
TEST_F(StudioWindowTest, OpenDataIsPreviewedByListAndPutInAsOneEdit) {
    StudioWindow w(StudioServices{});
    ASSERT_TRUE(w.openScenario(dir.string(), "789"));
    std::ofstream(dir / "ride.gpx", std::ios::binary) << straightTrack();
    std::ofstream(dir / "line.osm", std::ios::binary) << straightLineOsm();
    ASSERT_TRUE(w.importTrack((dir / "ride.gpx").string()));
    w.goToFrame(0);
    Q_EMIT w.trackMap()->pointPicked(10);
    std::vector<QString> lanes;
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<OpenDataDialog*>(top)) {
                d->pathEdit(2)->setText(QString::fromStdString((dir / "line.osm").string()));
                if (d->preview()) {
                    for (const TimelineLane& l : d->lanes()->lanes()) {
                        lanes.push_back(l.name);
                    }
                    d->accept();
                } else {
                    d->reject();
                }
            }
        }
    });
    w.openData();
    ASSERT_FALSE(lanes.empty()) << "nothing previewed";
    EXPECT_NE(std::find(lanes.begin(), lanes.end(), QStringLiteral("Speed limits now")),
              lanes.end());
    EXPECT_NE(std::find(lanes.begin(), lanes.end(), QStringLiteral("Speed limits new")),
              lanes.end());
    const auto& limits = w.editor()->document().entries(RouteList::SpeedLimit);
    ASSERT_FALSE(limits.empty());
    EXPECT_EQ(std::get<SpeedLimitData>(limits.front()).Limit, 60);
    EXPECT_EQ(w.trackMap()->railways().size(), 3u);
    EXPECT_EQ(w.editor()->undoLabel(), "Open data");
    // The same data again change nothing: no list is counted as changing.
    QString again;
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<OpenDataDialog*>(top)) {
                if (d->preview()) {
                    again = d->findChild<QLabel*>(QStringLiteral("OpenDataStatus"))->text();
                }
                d->reject();
            }
        }
    });
    w.openData();
    EXPECT_EQ(again, QStringLiteral("The data change no list of the route."));
    w.undo();
    EXPECT_FALSE(w.editor()->isModified());
}

// The slopes an elevation model put in stay when the track is put in afterwards (the status
// line and the box say so), also for the route opened again; once they are undone the track's own
// heights give the slopes again.
TEST_F(StudioWindowTest, SlopesFromAnElevationModelStayWhenTheTrackIsPutIn) {
    // A raster rising 5 per mille northwards along the line; the track climbs 10.
    std::string grid = "ncols 20\nnrows 50\nxllcorner 136.898\nyllcorner 34.996\n"
                       "cellsize 0.0002\n";
    for (int row = 0; row < 50; ++row) {
        const double lat = 34.996 + (49.5 - row) * 0.0002;
        for (int col = 0; col < 20; ++col) {
            grid += std::to_string(40 + 0.005 * (lat - 35.0) * 111000) + (col < 19 ? " " : "\n");
        }
    }
    std::ofstream(dir / "dem.asc", std::ios::binary) << grid;
    std::ofstream(dir / "ride.gpx", std::ios::binary) << straightTrack();
    auto gradients = [](const StudioWindow& w) {
        std::vector<double> g;
        for (const RouteEntry& e : w.editor()->document().entries(RouteList::Slope)) {
            g.push_back(static_cast<double>(std::get<SlopeData>(e).Gradient.toLD()));
        }
        return g;
    };
    std::vector<double> fromDem;
    {
        StudioWindow w(StudioServices{});
        ASSERT_TRUE(w.openScenario(dir.string(), "789"));
        ASSERT_TRUE(w.importTrack((dir / "ride.gpx").string()));
        w.goToFrame(0);
        Q_EMIT w.trackMap()->pointPicked(10);
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<OpenDataDialog*>(top)) {
                    d->pathEdit(0)->setText(QString::fromStdString((dir / "dem.asc").string()));
                    d->preview() ? d->accept() : d->reject();
                }
            }
        });
        w.openData();
        fromDem = gradients(w);
        ASSERT_FALSE(fromDem.empty());
        for (double g : fromDem) {
            EXPECT_NEAR(g, 5, 1);
        }
        ASSERT_TRUE(w.save());
    }
    StudioWindow w(StudioServices{});
    ASSERT_TRUE(w.openScenario(dir.string(), "789")); // the track comes back with the route
    ASSERT_TRUE(w.applyTrack());
    EXPECT_FALSE(w.editor()->document().entries(RouteList::SpeedUnit).empty());
    EXPECT_EQ(gradients(w), fromDem);
    const QString kept = w.statusBar()->currentMessage();
    EXPECT_TRUE(kept.contains(QStringLiteral("slopes stay those of the elevation model")))
        << kept.toStdString();
    // The box says so too, since the checker's line soon follows in the status line.
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("The track is in the route."), std::string::npos) << boxes.back();
    EXPECT_NE(boxes.back().find("slopes stay those of the elevation model"), std::string::npos)
        << boxes.back();

    // The elevation model's slopes edited away: the track's heights give them.
    w.undo();
    ASSERT_TRUE(w.edit(
        std::make_unique<ReplaceList>(RouteList::Slope, std::vector<RouteEntry>{}, "No slopes")));
    ASSERT_TRUE(w.applyTrack());
    const std::vector<double> fromTrack = gradients(w);
    ASSERT_FALSE(fromTrack.empty());
    for (double g : fromTrack) {
        EXPECT_NEAR(g, 10, 1);
    }
    EXPECT_FALSE(w.statusBar()->currentMessage().contains(QStringLiteral("elevation model")));
}

TEST_F(StudioWindowTest, ATrackThatDoesNotReadIsNamedWithItsLineAndChangesNothing) {
    StudioWindow w(StudioServices{});
    ASSERT_TRUE(w.openScenario(dir.string(), "789"));
    std::string bad = straightTrack();
    bad.replace(bad.find("10:00:04"), 8, "10:00:01"); // time goes back on line 7
    std::ofstream(dir / "bad.gpx", std::ios::binary) << bad;
    EXPECT_FALSE(w.importTrack((dir / "bad.gpx").string()));
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("bad.gpx:7"), std::string::npos) << boxes.back();
    EXPECT_FALSE(w.applyTrack());
    EXPECT_FALSE(w.editor()->isModified());
}

TEST_F(StudioWindowTest, StopsOnTheTrackBecomeStationsWithTheFilmingTrainsTimes) {
    StudioWindow w(StudioServices{});
    ASSERT_TRUE(w.openScenario(dir.string(), "789"));
    // Alpha ends at 40, Beta starts at 250: two stops between them, in either order.
    std::vector<CandidateStation> stops{{180, 170, 200, 15}, {90, 80, 120, 12}};
    ASSERT_TRUE(w.edit(w.stationsFromStops(stops)));
    const auto& stations = w.editor()->document().entries(RouteList::Station);
    ASSERT_EQ(stations.size(), 4u);
    const auto& alpha = std::get<StationData>(stations[0]);
    const auto& first = std::get<StationData>(stations[1]);
    const auto& second = std::get<StationData>(stations[2]);
    EXPECT_EQ(first.StartFrame, 80);
    EXPECT_EQ(second.StartFrame, 170);
    // 50 frames (5/3 s) after Alpha's departure, then 20 s at the platform at least.
    EXPECT_EQ(first.AnnounceTime, alpha.DepartTime + 50);
    EXPECT_EQ(first.DepartTime, first.AnnounceTime + 20 * 30);
    EXPECT_EQ(second.AnnounceTime, first.DepartTime + 60);
    EXPECT_EQ(second.DepartTime, second.AnnounceTime + 20 * 30);
    w.undo(); // one step
    EXPECT_EQ(w.editor()->document().count(RouteList::Station), 2);
}

TEST_F(StudioWindowTest, TheRoutesSettingsAndFileListsAreEditedToo) {
    StudioWindow w(StudioServices{});
    ASSERT_TRUE(w.openScenario(dir.string(), "789"));
    StudioRoutePanel* panel = w.routePanel();
    QLineEdit* start = panel->settingEditor(RouteSetting::StartTime);
    EXPECT_EQ(start->text(), QStringLiteral("36000"));
    start->setText(QStringLiteral("ten"));
    start->setModified(true);
    Q_EMIT start->textEdited(start->text());
    EXPECT_FALSE(panel->problem()->text().isEmpty());
    Q_EMIT start->editingFinished();
    EXPECT_FALSE(w.editor()->isModified());
    start->setText(QStringLiteral("1080000"));
    start->setModified(true);
    Q_EMIT start->editingFinished();
    EXPECT_EQ(w.editor()->document().settingInt(RouteSetting::StartTime).value_or(0), 1080000);

    // A route sound added from the file lists, then named in the inspector.
    Q_EMIT panel->addRequested(RouteList::AnnounceSound);
    ASSERT_EQ(w.editor()->document().count(RouteList::AnnounceSound), 1);
    auto* inspector = w.findChild<StudioInspector*>();
    ASSERT_TRUE(inspector->showing());
    EXPECT_EQ(inspector->list(), RouteList::AnnounceSound);
    QLineEdit* file = inspector->editors().front();
    file->setText(QStringLiteral("sound\\line\\ann.wav"));
    file->setModified(true);
    Q_EMIT file->editingFinished();
    EXPECT_EQ(std::get<std::string>(w.editor()->document().entry(RouteList::AnnounceSound, 0)),
              "sound\\line\\ann.wav");
    w.undo();
    w.undo();
    w.undo();
    EXPECT_FALSE(w.editor()->isModified());
    EXPECT_EQ(w.editor()->document().toBytes(), Route);

    // A video opened alone closes the route; the panel holds nothing of it any more.
    ASSERT_TRUE(w.openVideo((dir / "video.avi").string()));
    EXPECT_EQ(w.editor(), nullptr);
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_TRUE(w.timeline()->lanes().empty());
}

TEST_F(StudioWindowTest, ClosingWithUnsavedChangesAsksAndKeepsThemWhenNotAnswered) {
    StudioWindow w(StudioServices{});
    ASSERT_TRUE(w.openScenario(dir.string(), "789"));
    w.show();
    w.addEntry(RouteList::Tunnel);
    boxes.clear();
    // The fixture closes the question without an answer: nothing is lost, nothing written.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes.front().find("not saved"), std::string::npos);
    EXPECT_TRUE(w.editor()->isModified());
    EXPECT_EQ(readAll(dir / "789_line.txt"), Route);
    w.undo(); // back to the file as read: closing asks nothing
    EXPECT_TRUE(w.close());
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(StudioWindowTest, TheScratchCopyNeverWritesThroughToTheUsersFiles) {
    const std::string video = readAll(dir / "video.avi");
    fs::path folder;
    {
        StudioScratch scratch;
        std::string error;
        ASSERT_TRUE(scratch.make(dir, "789_line.txt", "edited\r\n", error)) << error;
        folder = scratch.folder();
        EXPECT_EQ(readAll(folder / "789_line.txt"), "edited\r\n");
        EXPECT_EQ(readAll(folder / "video.avi"), video);
        EXPECT_TRUE(fs::is_regular_file(folder / "image" / "panel.bmp"));
        EXPECT_FALSE(fs::is_symlink(folder / "video.avi")); // the program opens no link out
        ASSERT_TRUE(scratch.make(dir, "789_line.txt", "again\r\n", error)) << error;
        EXPECT_EQ(readAll(folder / "789_line.txt"), "again\r\n");
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(readAll(dir / "789_line.txt"), Route);
    EXPECT_EQ(readAll(dir / "video.avi"), video);
}

} // namespace
} // namespace evo
