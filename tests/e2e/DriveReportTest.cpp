// The drive recorder over the demo: a drive of the window program from the first station to a
// stop at the second is recorded as it runs, replays headless to the same final state, and its
// report names the station with a stopping error that matches the frame of the stop, the
// timetable difference, and a chart whose pixels show the speed curve and the limits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QWebSocket>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "audio/OpenALChannels.h"
#include "common/ProgramState.h"
#include "e2e/StateField.h"
#include "gui/DriveArchive.h"
#include "gui/driving/DrivingWindow.h"
#include "gui/driving/QtStepTimers.h"
#include "gui/report/ReportChart.h"
#include "gui/report/ReportWindow.h"
#include "media/FFmpegVideoReader.h"
#include "record/DriveReport.h"
#include "remote/RemoteServer.h"
#include "shell/HeadlessSnapshot.h"
#include "support/ReplayRun.h"
#include "support/TestHost.h"

namespace evo {

namespace {

const std::string Demo = std::string(EVO_BINARY_DIR) + "/demo";
const std::string Program = std::string(EVO_BINARY_DIR) + "/app/evoruvozu";
// How many times faster than real time the window program's steps run in the drive.
constexpr int Pace = 10;

QApplication& app() {
    static int argc = 1;
    static char name[] = "test_e2e";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* made = new QApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Viziz Evoruvozu"));
        return made;
    }();
    return *a;
}

// The driver's plan for train 789, by slow steps since Start: wait for the departure, release
// the brake and take full power, then shut off and brake; the horn ('3') every 20 s keeps the
// EB device quiet.
struct Plan {
    std::vector<std::pair<long long, std::string>> keys; // slow step, characters
    long long brakeAt = 0;
};

Plan planFor(long long powerSteps) {
    Plan p;
    p.keys.push_back({250, ",,,,,,,,zzzzz"});
    p.brakeAt = 250 + powerSteps;
    for (long long s = 450; s < p.brakeAt; s += 200) {
        p.keys.push_back({s, "3"});
    }
    p.keys.push_back({p.brakeAt, "aaaaa....."});
    for (long long s = p.brakeAt + 200; s < p.brakeAt + 1200; s += 200) {
        p.keys.push_back({s, "3"});
    }
    return p;
}

// The same plan as a headless script, up to the stop and 6 s beyond.
std::string planScript(const Plan& plan) {
    std::ostringstream s;
    s << "start\n";
    long long at = 0;
    for (const auto& [step, chars] : plan.keys) {
        s << "run " << (step - at) * 100 << "ms\n";
        at = step;
        for (char c : chars) {
            s << "char " << c << "\n";
        }
    }
    s << "run 6s\nstate\n";
    return s.str();
}

std::string runProgram(const std::string& args) {
    const auto dir = std::filesystem::path(EVO_BINARY_DIR) / "e2e-work";
    std::filesystem::create_directories(dir);
    const std::string err = (dir / "drive-report.err").string();
    const std::string cmd = Program + " " + args + " 2> '" + err + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << readWholeFile(err);
    return readWholeFile(err);
}

// The headless stop frame for a power time of `powerSteps` slow steps.
int headlessStop(long long powerSteps, const std::string& work) {
    std::ofstream(work + "/plan.txt") << planScript(planFor(powerSteps));
    runProgram("--headless --data '" + Demo + "' --train 789 --script '" + work +
               "/plan.txt' --state '" + work + "/plan.jsonl'");
    return std::atoi(field(readWholeFile(work + "/plan.jsonl"), "FrameIndex").c_str());
}

// A CSV row of the report by its figure and station index.
std::vector<std::string> csvRow(const std::string& csv, const std::string& figure,
                                const std::string& index) {
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream cellIn(line);
        for (std::string cell; std::getline(cellIn, cell, ',');) {
            cells.push_back(cell);
        }
        if (cells.size() >= 8 && cells[0] == figure && cells[1] == index) {
            return cells;
        }
    }
    return {};
}

TEST(DriveReportTest, RecordedDemoDriveReplaysAndReportsTheSecondStation) {
    app();
    QTemporaryDir work;
    const std::string dir = work.path().toStdString();

    // The power time that brings the headless train to rest nearest the window's centre.
    const int start = 6440;
    const int end = 6560;
    const int centre = (start + end) / 2;
    long long lo = 0;
    long long hi = 3000;
    while (hi - lo > 1) {
        const long long mid = (lo + hi) / 2;
        (headlessStop(mid, dir) < centre ? lo : hi) = mid;
    }
    const long long powerSteps = hi;
    ASSERT_GE(headlessStop(powerSteps, dir), start);
    ASSERT_LE(headlessStop(powerSteps, dir), end);

    // The window program drives the same plan, keys at their slow steps, with its step thread,
    // timer and sound loopback running ten times as fast as at real time: the record still
    // holds the order in which they really ran and the sounds' ends, so the replay below
    // checks the same thing in seconds.
    TestHost host;
    OpenALChannels sound(true, true);
    sound.setLoopbackPace(Pace);
    FFmpegVideoReader video;
    ProgramState ps;
    ps.dataDir = Demo;
    ps.host = &host;
    ps.channels = &sound;
    ps.video = &video;
    ps.train.TrainPrefix = "789";
    DriveArchive archive(work.path() + QStringLiteral("/drives"), 20);
    const Plan plan = planFor(powerSteps);
    std::string recordPath;
    DriveReport liveReport;
    {
        DrivingWindow window(ps, host, nullptr, nullptr, &archive);
        ASSERT_NE(window.recording(), nullptr);
        recordPath = window.recording()->path().toStdString();
        window.timers().setPace(Pace);
        window.show();
        window.start1Click();
        std::size_t next = 0;
        long long restSince = -1;
        QEventLoop loop;
        // Keys go in right after their slow step, on the window thread, as the headless
        // script puts them between its runs.
        const auto refresh = window.timers().afterSlowStep;
        window.timers().afterSlowStep = [&] {
            refresh();
            long long slow = 0;
            bool resting = false;
            {
                std::lock_guard<std::mutex> guard(ps.lock);
                slow = ps.recorder ? ps.recorder->slowCount() : 0;
                resting = ps.train.Speed.raw == 0;
            }
            while (next < plan.keys.size() && plan.keys[next].first <= slow) {
                for (char c : plan.keys[next].second) {
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
                    QApplication::sendEvent(&window, &press);
                }
                ++next;
            }
            if (slow > plan.brakeAt && resting) {
                restSince = restSince < 0 ? slow : restSince;
                if (slow - restSince >= 60) {
                    loop.quit();
                }
            } else {
                restSince = -1;
            }
            if (slow > plan.brakeAt + 3000) {
                loop.quit(); // never came to rest: the checks below fail
            }
        };
        loop.exec();
        window.timers().afterSlowStep = refresh;
        window.close();
        std::lock_guard<std::mutex> guard(ps.lock);
        liveReport = makeDriveReport(ps, window.recording()->log());
    }
    std::string live;
    int stopFrame = 0;
    int filmSpeed = 0;
    {
        std::lock_guard<std::mutex> guard(ps.lock);
        live = stateSnapshotJson(ps);
        stopFrame = ps.train.FrameIndex;
        filmSpeed = ps.train.FilmSpeed;
    }
    ps.channels = nullptr;
    EXPECT_GE(stopFrame, start - 60);
    EXPECT_LE(stopFrame, end + 60);

    // Headless replay to the same state, field by field, with the report.
    const std::string png = dir + "/report.png";
    runProgram("--headless --replay '" + recordPath + "' --state '" + dir +
               "/replay.jsonl' --report '" + png + "'");
    std::string replayed = readWholeFile(dir + "/replay.jsonl");
    ASSERT_FALSE(replayed.empty());
    replayed.pop_back();
    const auto a = snapshotFields(live);
    const auto b = snapshotFields(replayed);
    ASSERT_EQ(a.size(), b.size()) << live << "\n" << replayed;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i], b[i]);
    }

    // The report names the second station, the stop's error from its frame, the timetable.
    const std::string csv = readWholeFile(dir + "/report.csv");
    const auto error = csvRow(csv, "stop_error", "1");
    ASSERT_FALSE(error.empty()) << csv;
    EXPECT_EQ(error[2], "東町");
    EXPECT_EQ(error[3], std::to_string(stopFrame));
    EXPECT_NEAR(std::atof(error[6].c_str()), (stopFrame - centre) * filmSpeed / 108.0, 0.006);
    const auto inWindow = csvRow(csv, "in_window", "1");
    ASSERT_FALSE(inWindow.empty());
    EXPECT_EQ(inWindow[6], stopFrame >= start && stopFrame <= end ? "1" : "0");
    const auto arrival = csvRow(csv, "arrival", "1");
    ASSERT_FALSE(arrival.empty()) << csv;
    // AnnounceTime of the second station is 10:04:35 (1087050 ticks).
    const int h = std::atoi(arrival[5].substr(0, 2).c_str());
    const int m = std::atoi(arrival[5].substr(3, 2).c_str());
    const int s = std::atoi(arrival[5].substr(6, 2).c_str());
    const double late = (h * 3600 + m * 60 + s) - 1087050 / 30.0;
    EXPECT_NEAR(std::atof(arrival[6].c_str()), late, 1.0);

    // The chart: the speed curve across the drive and the limit line.
    QImage chart(QString::fromStdString(png));
    ASSERT_FALSE(chart.isNull());
    int speedPixels = 0;
    int limitPixels = 0;
    int speedLeft = chart.width();
    int speedRight = 0;
    for (int y = 0; y < chart.height(); ++y) {
        for (int x = 0; x < chart.width(); ++x) {
            const QRgb p = chart.pixel(x, y) | 0xff000000u;
            if (p == SpeedColour && y > 30) {
                ++speedPixels;
                speedLeft = std::min(speedLeft, x);
                speedRight = std::max(speedRight, x);
            } else if (p == LimitColour && y > 30) {
                ++limitPixels;
            }
        }
    }
    EXPECT_GT(speedPixels, 500);
    EXPECT_GT(limitPixels, 50);
    EXPECT_LT(speedLeft, 80);
    EXPECT_GT(speedRight, chart.width() - 60);

    // The window program's report window shows the same figures and the chart.
    EXPECT_EQ(driveReportCsv(liveReport), csv);
    ReportWindow window(liveReport, driveChart(liveReport), QStringLiteral("files"));
    window.show();
    const QString text = window.figures()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("東町"))) << text.toStdString();
    // The stopping error without its sign, and the side it lies on in words.
    const double stopError = std::stod(error[6]);
    const QString side = stopError > 0   ? QStringLiteral(" m overrun")
                         : stopError < 0 ? QStringLiteral(" m short")
                                         : QStringLiteral(" m on the mark");
    EXPECT_TRUE(text.contains(QString::number(std::abs(stopError), 'f', 2) + side))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("-") + QString::number(std::abs(stopError), 'f', 2)))
        << text.toStdString();
    EXPECT_FALSE(window.chart()->pixmap().isNull());
    if (const char* shot = std::getenv("EVO_REPORT_SHOT")) {
        window.grab().save(QString::fromUtf8(shot));
    }
}

// The same window program with the remote cab in use: a panel streaming the state after every
// slow step, a client polling /api/state as fast as it answers, and the driver's inputs sent as
// commands over the stream and over HTTP. The record holds the drive as it ran, so the replay
// ends in the same state, field by field, with the same figures.
TEST(DriveReportTest, ADriveWithTheRemoteCabInUseReplaysExactly) {
    app();
    QTemporaryDir work;
    const std::string dir = work.path().toStdString();
    TestHost host;
    OpenALChannels sound(true, true);
    sound.setLoopbackPace(Pace);
    FFmpegVideoReader video;
    ProgramState ps;
    ps.dataDir = Demo;
    ps.host = &host;
    ps.channels = &sound;
    ps.video = &video;
    ps.train.TrainPrefix = "789";
    DriveArchive archive(work.path() + QStringLiteral("/drives"), 20);
    RemoteServer remote(ps);
    RemoteOptions options;
    options.port = 0;
    options.token = RemoteServer::makeToken();
    std::string error;
    ASSERT_TRUE(remote.start(options, error)) << error;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(remote.port());
    const QString token = QString::fromStdString(options.token);

    std::string recordPath;
    DriveReport liveReport;
    int polls = 0;
    int streamed = 0;
    {
        DrivingWindow window(ps, host, nullptr, nullptr, &archive);
        recordPath = window.recording()->path().toStdString();
        window.setRemote(&remote);
        window.timers().setPace(Pace);
        window.show();

        QWebSocket stream;
        QObject::connect(&stream, &QWebSocket::textMessageReceived,
                         [&](const QString&) { ++streamed; });
        stream.open(QUrl(
            QStringLiteral("ws://127.0.0.1:%1/api/stream?token=%2").arg(remote.port()).arg(token)));
        QNetworkAccessManager net;
        bool polling = true;
        std::function<void()> poll = [&] {
            QNetworkReply* reply =
                net.get(QNetworkRequest(QUrl(base + QStringLiteral("/api/state?token=") + token)));
            QObject::connect(reply, &QNetworkReply::finished, [&, reply] {
                reply->deleteLater();
                ++polls;
                if (polling) {
                    poll();
                }
            });
        };
        const auto send = [&](const char* command, const char* arg, bool overStream) {
            const QByteArray body = QJsonDocument(QJsonObject{{"command", command}, {"arg", arg}})
                                        .toJson(QJsonDocument::Compact);
            if (overStream) {
                stream.sendTextMessage(QString::fromUtf8(body));
                return;
            }
            QNetworkRequest request(QUrl(base + QStringLiteral("/api/command?token=") + token));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            QNetworkReply* reply = net.post(request, body);
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        };
        QEventLoop connected;
        QObject::connect(&stream, &QWebSocket::connected, &connected, &QEventLoop::quit);
        QTimer::singleShot(5000, &connected, &QEventLoop::quit);
        connected.exec();
        ASSERT_EQ(stream.state(), QAbstractSocket::ConnectedState);
        poll();
        send("start", "", true);

        // The driver works the doors twice, puts the clock past the departure and waits for
        // the doors to close by themselves.
        int phase = 0;
        long long phaseAt = 0;
        QEventLoop loop;
        const auto refresh = window.timers().afterSlowStep;
        window.timers().afterSlowStep = [&] {
            refresh();
            long long slow = 0;
            int doors = 0;
            {
                std::lock_guard<std::mutex> guard(ps.lock);
                slow = ps.recorder ? ps.recorder->slowCount() : 0;
                doors = ps.train.DoorsOpen;
            }
            const auto next = [&] {
                ++phase;
                phaseAt = slow;
            };
            if (phase == 0 && slow >= 10) {
                send("char", "d", false);
                next();
            } else if (phase == 1 && slow - phaseAt >= 30) {
                send("char", "d", true);
                next();
            } else if (phase == 2 && slow - phaseAt >= 30) {
                send("vkey", "F10", false);
                send("vkey", "F10", true);
                next();
            } else if (phase == 3 && slow - phaseAt >= 5 && doors == 0) {
                next();
            } else if (phase == 4 && slow - phaseAt >= 30) {
                loop.quit();
            }
            if (slow > 2000) {
                loop.quit(); // the doors never closed: the checks below fail
            }
        };
        loop.exec();
        window.timers().afterSlowStep = refresh;
        polling = false;
        EXPECT_EQ(phase, 4) << "the drive did not go as planned";
        window.close();
        std::lock_guard<std::mutex> guard(ps.lock);
        liveReport = makeDriveReport(ps, window.recording()->log());
    }
    remote.stop();
    EXPECT_GT(polls, 20);
    EXPECT_GT(streamed, 20);
    std::string live;
    {
        std::lock_guard<std::mutex> guard(ps.lock);
        live = stateSnapshotJson(ps);
    }
    ps.channels = nullptr;

    const std::string png = dir + "/report.png";
    runProgram("--headless --replay '" + recordPath + "' --state '" + dir +
               "/replay.jsonl' --report '" + png + "'");
    std::string replayed = readWholeFile(dir + "/replay.jsonl");
    ASSERT_FALSE(replayed.empty());
    replayed.pop_back();
    const auto a = snapshotFields(live);
    const auto b = snapshotFields(replayed);
    ASSERT_EQ(a.size(), b.size()) << live << "\n" << replayed;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i], b[i]);
    }
    EXPECT_EQ(driveReportCsv(liveReport), readWholeFile(dir + "/report.csv"));
}

} // namespace

} // namespace evo
