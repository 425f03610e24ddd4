#include "RemoteDrive.h"

#include "CommandLine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <mutex>

#include "common/ProgramState.h"
#include "i18n/ProgramTexts.h"
#include "media/TextCodec.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"
#include "shell/HeadlessRunner.h"

namespace evo {

namespace {

// Checks what the runner would only note on stderr, so that the client hears it.
std::string refusal(ProgramState& ps, HeadlessRunner& runner, const ScriptCommand& cmd) {
    if (!runner.form() || runner.form()->closed()) {
        return "the driving window is closed";
    }
    if (cmd.kind == ScriptCommand::Kind::Station) {
        const std::string wanted = "Sta" + std::to_string(cmd.code);
        std::lock_guard<std::mutex> guard(ps.lock);
        const auto& items = ps.form1->GoTo1.items;
        if (std::none_of(items.begin(), items.end(),
                         [&](const MenuItem& m) { return m.name == wanted; })) {
            return "the Move menu has no station " + std::to_string(cmd.code);
        }
    }
    return {};
}

} // namespace

int runRemoteDrive(const CommandLine& line, ProgramState& ps, HeadlessRunner& runner,
                   const std::vector<ScriptCommand>& script, bool haveScript) {
    // Screenshots paint with fonts, which need a GUI application: an offscreen one.
    static int argc = 1;
    static char name[] = "evoruvozu";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        // Qt's own notes (the missing runtime folder of an offscreen session) are left out
        // unless asked for, as in the window program.
        const QByteArray verbose = qgetenv("EVO_VERBOSE");
        if (!line.has("--verbose") && (verbose.isEmpty() || verbose == "0")) {
            qInstallMessageHandler(
                [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                    if (type == QtCriticalMsg || type == QtFatalMsg) {
                        std::cerr << text.toStdString() << "\n";
                    }
                });
        }
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static QGuiApplication app(argc, argv);
    }

    const RemoteSettings saved = readRemoteSettings();
    RemoteOptions options;
    options.port = static_cast<quint16>(saved.port);
    options.token = saved.token;
    options.readOnly = saved.readOnly;
    // A run from the command line listens on this computer alone, as its help says; the
    // window's box allows other devices for the window program only.
    options.allowOthers = false;
    options.panelDir = findPanelDir(QCoreApplication::applicationDirPath());
    options.language = panelLanguage(savedLanguageChoice());
    const std::string port = line.value("--remote");
    if (!port.empty()) {
        const long value = std::stol(port.substr(0, 6));
        if (value < 0 || value > 65535) {
            std::cerr << "evoruvozu: --remote " << port << ": a port is 0 to 65535\n";
            return ExitBadInput;
        }
        options.port = static_cast<quint16>(value); // 0: any free port
    }
    RemoteServer server(ps);
    server.setTextCodec(utf8ToCp932);
    std::string error;
    if (!server.start(options, error)) {
        std::cerr << "evoruvozu: remote cab: " << error << "\n";
        return ExitBadInput;
    }
    std::cerr << "remote cab: " << server.panelUrl().toStdString() << std::endl;

    // The panel tells a live drive from a closed one.
    int shownOpen = -1;
    auto showDrive = [&] {
        const bool open = runner.form() && !runner.form()->closed();
        if (static_cast<int>(open) == shownOpen) {
            return;
        }
        shownOpen = open;
        std::string train;
        if (open) {
            std::lock_guard<std::mutex> guard(ps.lock);
            train = ps.train.TrainPrefix;
        }
        server.setDrive(open, train);
    };
    showDrive();

    bool done = false;
    server.setExecutor([&](const ScriptCommand& cmd) -> std::string {
        std::string why = refusal(ps, runner, cmd);
        if (why.empty() && !runner.execute(cmd)) {
            done = true; // the program was ended or an output failed
        }
        showDrive(); // a `close` shows at once
        return why;
    });

    // Simulated time follows the real clock from a mark: the start, and the start of each
    // `run` of the script (time stands still between a script's commands).
    QElapsedTimer real;
    real.start();
    long long markReal = 0;
    long long markSim = runner.clock().now();
    std::size_t next = 0;
    long long runEnd = -1;
    auto advanceTo = [&](long long target) {
        const long long slowBefore = runner.clock().slowDue();
        if (target > runner.clock().now()) {
            runner.runFor(target - runner.clock().now());
        }
        if (runner.clock().slowDue() != slowBefore) {
            server.publish();
        }
        if (runner.failed()) {
            done = true;
        }
    };
    auto tick = [&] {
        const long long target = markSim + (real.elapsed() - markReal);
        while (!done) {
            if (runEnd >= 0) {
                advanceTo(std::min(target, runEnd));
                if (runner.clock().now() < runEnd) {
                    break;
                }
                runEnd = -1;
                ++next;
                continue;
            }
            if (!haveScript) {
                advanceTo(target);
                done = done || !runner.form() || runner.form()->closed();
                break;
            }
            if (next >= script.size()) {
                done = true;
                break;
            }
            const ScriptCommand& cmd = script[next];
            if (cmd.kind == ScriptCommand::Kind::Run) {
                runEnd = runner.clock().now() + cmd.millis;
                markReal = real.elapsed();
                markSim = runner.clock().now();
                continue;
            }
            if (!runner.execute(cmd)) {
                done = true;
                break;
            }
            ++next;
        }
        showDrive();
        if (done) {
            QCoreApplication::quit();
        }
    };
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, tick);
    timer.start(10);
    QTimer::singleShot(0, tick);
    QCoreApplication::exec();
    // The panels hear that the drive ended, then a close frame that says why, and the run
    // waits a moment for them to answer it.
    server.setExecutor(nullptr);
    server.setDrive(false, {});
    server.closeStreams(RemoteServer::CloseReason::DriveEnded);
    QElapsedTimer closing;
    closing.start();
    while (server.streamCount() > 0 && closing.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    server.stop(RemoteServer::CloseReason::DriveEnded);
    return runner.runScript({});
}

} // namespace evo
