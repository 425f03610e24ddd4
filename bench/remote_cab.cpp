// The remote cab interface of the real program, headless at real time over the demo with
// --remote, seen from WebSocket clients in this process. Build the program and the demo first
// (`ninja evoruvozu demo`).
//   - latency: from sending a command to the changed field arriving in the stream, 1 000
//     commands (ten clients in turn, under the rate limit of their one address); target:
//     median under 2 ms, worst under 10 ms;
//   - CPU: the program's CPU time over 10 s of a running drive with no client, one client and
//     twenty clients streaming; targets: one client adds under 0.2 % of a core, twenty under 1 %.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebSocket>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "bench_remote_cab";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return done();
}

// The CPU seconds the process's threads have run so far, to the nanosecond (the scheduler's
// figures in /proc; the clock-tick figures would round 5 s to 0.2 % steps).
double cpuSeconds(qint64 pid) {
    double total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream in(task.path() / "schedstat");
        long long ns = 0;
        if (in >> ns) {
            total += static_cast<double>(ns) * 1e-9;
        }
    }
    return total;
}

struct Program {
    QTemporaryDir config;
    QProcess process;
    QString stream;

    Program() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        process.setProcessEnvironment(env);
        process.start(
            QStringLiteral(EVO_BINARY_DIR "/app/evoruvozu"),
            {"--headless", "--data", EVO_BINARY_DIR "/demo", "--train", "789", "--remote", "0"});
        static const QRegularExpression line(
            QStringLiteral("remote cab: http://([0-9.:]+)/\\?token=([0-9a-f]+)\n"));
        QString err;
        waitFor(
            [&] {
                err += QString::fromUtf8(process.readAllStandardError());
                const auto m = line.match(err);
                if (m.hasMatch()) {
                    stream = "ws://" + m.captured(1) + "/api/stream?token=" + m.captured(2);
                }
                return !stream.isEmpty() || process.state() == QProcess::NotRunning;
            },
            10000);
    }
    ~Program() {
        process.kill();
        process.waitForFinished(5000);
    }
};

struct Client {
    QWebSocket socket;
    int brake = 1000; // BrakeNotch as last streamed
    bool hello = false;
    QElapsedTimer sent;
    std::vector<double>* latencies = nullptr;
    int waitingFor = 1000;

    explicit Client(const QString& url) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& t) {
            const QJsonObject m = QJsonDocument::fromJson(t.toUtf8()).object();
            const QJsonObject fields =
                m.value(m.contains(QLatin1String("state")) ? "state" : "changed").toObject();
            hello = hello || m.value("type").toString() == "hello";
            if (fields.contains("BrakeNotch")) {
                brake = fields.value("BrakeNotch").toInt();
                if (brake == waitingFor && latencies) {
                    latencies->push_back(static_cast<double>(sent.nsecsElapsed()) / 1e6);
                    waitingFor = 1000;
                }
            }
        });
        socket.open(QUrl(url));
    }
    void send(const char* key, int expect) {
        waitingFor = expect;
        sent.start();
        socket.sendTextMessage(QString::fromLatin1(R"({"command":"char","arg":"%1"})").arg(key));
    }
};

// The program's share of one core over `seconds` of the running drive.
double coreShare(const Program& p, int ms) {
    const double before = cpuSeconds(p.process.processId());
    waitFor([] { return false; }, ms);
    return (cpuSeconds(p.process.processId()) - before) / (ms / 1000.0);
}

void RemoteCab(benchmark::State& state) {
    app();
    for (auto _ : state) {
        Program program;
        if (program.stream.isEmpty()) {
            state.SkipWithError("the program did not start its remote cab");
            return;
        }
        std::vector<std::unique_ptr<Client>> clients;
        clients.push_back(std::make_unique<Client>(program.stream));
        waitFor([&] { return clients[0]->hello; }, 5000);
        clients[0]->socket.sendTextMessage(R"({"command":"start"})");
        waitFor([&] { return clients[0]->brake != 1000; }, 2000);

        // A running drive: no client, then one client, then twenty streaming.
        clients.clear();
        waitFor([] { return false; }, 1000);
        const double none = coreShare(program, 10000);
        clients.push_back(std::make_unique<Client>(program.stream));
        waitFor([&] { return clients[0]->hello; }, 5000);
        const double one = coreShare(program, 10000);
        while (clients.size() < 20) {
            clients.push_back(std::make_unique<Client>(program.stream));
        }
        waitFor(
            [&] {
                return std::all_of(clients.begin(), clients.end(),
                                   [](const auto& c) { return c->hello; });
            },
            5000);
        const double twenty = coreShare(program, 10000);

        // Latency: the brake handle between B7 and B6, one command at a time.
        clients.resize(10);
        std::vector<double> latencies;
        for (auto& c : clients) {
            c->latencies = &latencies;
        }
        for (int i = 0; i < 1000; ++i) {
            Client& c = *clients[static_cast<std::size_t>(i) % clients.size()];
            const int now = clients[0]->brake;
            const bool release = now <= -7;
            const std::size_t had = latencies.size();
            c.send(release ? "8" : "2", release ? now + 1 : now - 1);
            if (!waitFor([&] { return latencies.size() > had; }, 1000)) {
                state.SkipWithError("a command's change never arrived");
                return;
            }
            // Every client hears the change before the next command.
            waitFor(
                [&] {
                    return std::all_of(clients.begin(), clients.end(), [&](const auto& k) {
                        return k->brake == clients[0]->brake;
                    });
                },
                1000);
            // Under the rate limit, which the clients share: they come from one address.
            waitFor([] { return false; }, 35);
        }
        std::sort(latencies.begin(), latencies.end());
        state.counters["cpu_no_client_pct"] = none * 100;
        state.counters["cpu_one_client_pct"] = one * 100;
        state.counters["cpu_twenty_clients_pct"] = twenty * 100;
        state.counters["one_client_adds_pct"] = (one - none) * 100;
        state.counters["twenty_clients_add_pct"] = (twenty - none) * 100;
        state.counters["latency_median_ms"] = latencies[latencies.size() / 2];
        state.counters["latency_worst_ms"] = latencies.back();
        state.SetIterationTime(1);
    }
}
BENCHMARK(RemoteCab)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
