#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <functional>
#include <memory>
#include <vector>

namespace {

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "test_remote";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// Runs the event loop until `done` holds or `ms` pass; returns `done()`.
bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

// The program, headless over the demo with the remote cab on a free port.
struct RemoteProgram {
    QTemporaryDir config;
    QProcess process;
    QString base; // http://127.0.0.1:PORT
    QString token;
    QString err;

    // The window program instead (offscreen) when `windowArgs` is given: its arguments.
    explicit RemoteProgram(const QStringList& extra = {}, const QString& settings = {},
                           const QStringList& windowArgs = {}) {
        app();
        if (!settings.isEmpty()) {
            QDir(config.path()).mkpath(QStringLiteral("evoruvozu"));
            QFile file(config.path() + QStringLiteral("/evoruvozu/evoruvozu.conf"));
            file.open(QIODevice::WriteOnly);
            file.write(settings.toUtf8());
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), config.path());
        if (!windowArgs.isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        process.setProcessEnvironment(env);
        QStringList args{QStringLiteral("--headless"),
                         QStringLiteral("--data"),
                         QStringLiteral(EVO_BINARY_DIR "/demo"),
                         QStringLiteral("--train"),
                         QStringLiteral("789"),
                         QStringLiteral("--remote"),
                         QStringLiteral("0")};
        args += extra;
        if (!windowArgs.isEmpty()) {
            args = windowArgs;
        }
        process.start(QStringLiteral(EVO_BINARY_DIR "/app/evoruvozu"), args);
        static const QRegularExpression line(
            QStringLiteral("remote cab: (http://127\\.0\\.0\\.1:\\d+)/\\?token=([0-9a-f]+)\n"));
        waitFor([&] {
            err += QString::fromUtf8(process.readAllStandardError());
            const auto m = line.match(err);
            if (m.hasMatch()) {
                base = m.captured(1);
                token = m.captured(2);
            }
            return !base.isEmpty() || process.state() == QProcess::NotRunning;
        });
    }
    ~RemoteProgram() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QString stderrText() {
        err += QString::fromUtf8(process.readAllStandardError());
        return err;
    }
    QString ws(const QString& tok) const {
        QString url = base;
        url.replace(QStringLiteral("http://"), QStringLiteral("ws://"));
        return url + QStringLiteral("/api/stream?token=") + tok;
    }
};

struct HttpReply {
    int status = 0;
    QByteArray body;
};

HttpReply http(const QString& url, const QByteArray& post = {}, const QByteArray& origin = {}) {
    QNetworkAccessManager net;
    QNetworkRequest request{QUrl(url)};
    if (!origin.isEmpty()) {
        request.setRawHeader("Origin", origin);
    }
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = post.isNull() ? net.get(request) : net.post(request, post);
    waitFor([&] { return reply->isFinished(); });
    HttpReply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    delete reply;
    return out;
}

// A stream client that keeps every message it received.
struct Stream {
    QWebSocket socket;
    std::vector<QJsonObject> messages;
    bool closed = false;

    explicit Stream(const QString& url, const QString& origin = {}) : socket(origin) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& t) {
            messages.push_back(QJsonDocument::fromJson(t.toUtf8()).object());
        });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        socket.open(QUrl(url));
    }
    // Sends and waits for the reply (the next message with "ok" or "error").
    QJsonObject command(const QJsonObject& message) {
        return commandText(QJsonDocument(message).toJson(QJsonDocument::Compact));
    }
    QJsonObject commandText(const QString& text) {
        const std::size_t from = messages.size();
        socket.sendTextMessage(text);
        QJsonObject found;
        waitFor([&] {
            for (std::size_t i = from; i < messages.size(); ++i) {
                if (messages[i].contains(QLatin1String("ok")) ||
                    messages[i].contains(QLatin1String("error"))) {
                    found = messages[i];
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // The latest value of a field, from the hello and the changes since.
    QJsonValue field(const QString& name) const {
        QJsonValue v;
        for (const QJsonObject& m : messages) {
            const QJsonObject fields =
                m.value(QLatin1String(m.contains(QLatin1String("state")) ? "state" : "changed"))
                    .toObject();
            if (fields.contains(name)) {
                v = fields.value(name);
            }
        }
        return v;
    }
};

TEST(RemoteInterface, StreamsTheStateAndCarriesOutCommands) {
    RemoteProgram program;
    ASSERT_FALSE(program.base.isEmpty()) << program.err.toStdString();

    // The state is the headless runner's state line, fields unchanged.
    const HttpReply state = http(program.base + "/api/state?token=" + program.token);
    ASSERT_EQ(state.status, 200);
    const QJsonObject fields = QJsonDocument::fromJson(state.body).object();
    for (const char* name : {"Speed", "BCPress", "PowerNotch", "EffBrakeNotch", "Lamp_Door",
                             "digi_speed", "Playing"}) {
        EXPECT_TRUE(fields.contains(QLatin1String(name))) << name;
    }
    // Beyond the state line: the limit a warning stretch announces (0 outside one).
    EXPECT_EQ(fields.value("LimitWarning"), 0);
    EXPECT_EQ(fields.value("WarnedLimit"), 0);

    Stream stream(program.ws(program.token));
    ASSERT_TRUE(waitFor([&] { return !stream.messages.empty(); }))
        << program.stderrText().toStdString();
    const QJsonObject hello = stream.messages.front();
    EXPECT_EQ(hello.value("type").toString(), "hello");
    EXPECT_EQ(hello.value("version").toInt(), 1);
    EXPECT_EQ(hello.value("state").toObject().keys(), fields.keys());

    EXPECT_EQ(stream.command({{"command", "start"}}), QJsonObject({{"ok", true}}));
    EXPECT_EQ(stream.command({{"command", "char"}, {"arg", "f"}, {"id", 7}}),
              QJsonObject({{"ok", true}, {"id", 7}}));
    // The change is in the stream before the reply, not a slow step later.
    EXPECT_EQ(stream.command({{"command", "char"}, {"arg", "5"}}).value("ok"), true);
    EXPECT_EQ(stream.field("BrakeNotch").toInt(), 0);
    EXPECT_EQ(stream.command({{"command", "char"}, {"arg", "8"}}).value("ok"), true);
    EXPECT_EQ(stream.field("PowerNotch").toInt(), 1);

    // After every slow step the changed fields, at most ten times a second.
    const std::size_t from = stream.messages.size();
    QElapsedTimer second;
    second.start();
    waitFor([] { return false; }, 1000);
    int updates = 0;
    for (std::size_t i = from; i < stream.messages.size(); ++i) {
        EXPECT_EQ(stream.messages[i].value("type").toString(), "state");
        EXPECT_FALSE(stream.messages[i].value("changed").toObject().isEmpty());
        ++updates;
    }
    EXPECT_GE(updates, 3); // a loaded machine may run late, never more often
    EXPECT_LE(updates, 11);
    // The cab's clock runs with the drive.
    EXPECT_GT(stream.field("ClockTicks").toInteger(),
              hello.value("state").toObject().value("ClockTicks").toInteger());

    // Each of the driver's inputs, as the script names them.
    const std::vector<std::pair<const char*, const char*>> commands{
        {"vkey", "F2"},
        {"wheel", "down"},
        {"wheel", "up"},
        {"serial", "\\r"},
        {"pad", "add 045E:028E pad"},
        {"pad", "button 0 down"},
        {"pad", "button 0 up"},
        {"pad", "remove"},
        {"char", "space"},
    };
    for (const auto& [name, arg] : commands) {
        EXPECT_EQ(stream.command({{"command", name}, {"arg", arg}}), QJsonObject({{"ok", true}}))
            << name << " " << arg;
    }
    const QJsonObject station = stream.command({{"command", "station"}, {"arg", 99}});
    EXPECT_EQ(station.value("error").toString().toStdString(), "the Move menu has no station 99");

    // POST carries commands too.
    const HttpReply posted = http(program.base + "/api/command?token=" + program.token,
                                  R"({"command": "char", "arg": "2"})");
    EXPECT_EQ(posted.status, 200);
    EXPECT_EQ(posted.body, R"({"ok":true})");

    // `close` ends a run without a script.
    EXPECT_EQ(stream.command({{"command", "close"}}).value("ok"), true);
    EXPECT_TRUE(program.process.waitForFinished(5000));
    EXPECT_EQ(program.process.exitCode(), 0) << program.stderrText().toStdString();
}

TEST(RemoteInterface, BadInputIsAnsweredWithAnErrorAndTheStreamGoesOn) {
    RemoteProgram program;
    ASSERT_FALSE(program.base.isEmpty()) << program.err.toStdString();
    Stream stream(program.ws(program.token));
    ASSERT_TRUE(waitFor([&] { return !stream.messages.empty(); }))
        << program.stderrText().toStdString();
    const std::vector<std::pair<QString, int>> cases{
        {"{\"command\": ", 400},
        {"[1, 2]", 400},
        {"{\"arg\": \"z\"}", 400},
        {"{\"command\": 5}", 400},
        {"{\"command\": \"run\", \"arg\": \"10s\"}", 400},
        {"{\"command\": \"screenshot\", \"arg\": \"/tmp/x.png\"}", 400},
        {"{\"command\": \"char\", \"arg\": \"zz\"}", 400},
        {"{\"command\": \"char\", \"arg\": \"z\\nstart\"}", 400},
        {"{\"command\": \"vkey\", \"arg\": \"Banana\"}", 400},
        {"{\"command\": \"char\", \"arg\": {\"a\": 1}}", 400},
        {"{\"command\": \"serial\", \"arg\": \"" + QString(5000, 'x') + "\"}", 413},
    };
    for (const auto& [text, code] : cases) {
        const QJsonObject answer = stream.commandText(text);
        EXPECT_TRUE(answer.value("error").isString()) << text.left(60).toStdString();
        EXPECT_EQ(answer.value("code").toInt(), code) << text.left(60).toStdString();
    }
    // A client that chose its fields gets only those.
    EXPECT_EQ(stream.command({{"subscribe", QJsonArray{"ClockTicks", "Label3"}}}),
              QJsonObject({{"ok", true}}));
    EXPECT_EQ(stream.command({{"command", "start"}}), QJsonObject({{"ok", true}}));
    const std::size_t from = stream.messages.size();
    ASSERT_TRUE(waitFor([&] { return stream.messages.size() >= from + 3; }, 2000));
    for (std::size_t i = from; i < stream.messages.size(); ++i) {
        for (const QString& key : stream.messages[i].value("changed").toObject().keys()) {
            EXPECT_TRUE(key == "ClockTicks" || key == "Label3") << key.toStdString();
        }
    }
    // A burst beyond the limit is refused in part, and the client stays connected.
    int refused = 0;
    for (int i = 0; i < 60; ++i) {
        refused += stream.command({{"command", "char"}, {"arg", "5"}}).value("code").toInt() == 429;
    }
    EXPECT_GT(refused, 0);
    EXPECT_FALSE(stream.closed);
    EXPECT_EQ(program.process.state(), QProcess::Running);
}

TEST(RemoteInterface, WithoutTheTokenOrFromAnotherPageNothingIsServed) {
    RemoteProgram program;
    ASSERT_FALSE(program.base.isEmpty()) << program.err.toStdString();
    for (const QString& path :
         {QStringLiteral("/api/state"), QStringLiteral("/"), QStringLiteral("/api/state?token="),
          QStringLiteral("/api/state?token=0123456789abcdef0123456789abcdef"),
          QStringLiteral("/index.html?token=x")}) {
        const HttpReply r = http(program.base + path);
        EXPECT_EQ(r.status, 401) << path.toStdString();
        EXPECT_TRUE(r.body.isEmpty()) << path.toStdString();
    }
    const HttpReply post =
        http(program.base + "/api/command?token=wrong", R"({"command": "start"})");
    EXPECT_EQ(post.status, 401);

    // A page from elsewhere open in the same browser drives nothing.
    const HttpReply foreign = http(program.base + "/api/command?token=" + program.token,
                                   R"({"command": "start"})", "http://example.invalid");
    EXPECT_EQ(foreign.status, 403);
    Stream wrong(program.ws(QStringLiteral("0123456789abcdef0123456789abcdef")));
    Stream other(program.ws(program.token), QStringLiteral("http://example.invalid"));
    EXPECT_TRUE(waitFor([&] { return wrong.closed && other.closed; }));
    EXPECT_TRUE(wrong.messages.empty());
    EXPECT_TRUE(other.messages.empty());

    // The page itself, and only files of the panel folder.
    const HttpReply page = http(program.base + "/?token=" + program.token);
    EXPECT_EQ(page.status, 200);
    EXPECT_FALSE(page.body.contains("%TOKEN%"));
    EXPECT_EQ(http(program.base + "/../CMakeCache.txt?token=" + program.token).status, 404);
    EXPECT_EQ(http(program.base + "/%2e%2e/CMakeCache.txt?token=" + program.token).status, 404);
}

TEST(RemoteInterface, ReadOnlyRefusesCommandsAndAScriptRunsAtRealTime) {
    QTemporaryDir dir;
    const QString script = dir.path() + "/drive.txt";
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write("start\nchar f\nchar 5\nchar 8\nrun 1500ms\nstate\n");
    }
    QElapsedTimer clock;
    clock.start();
    RemoteProgram program({QStringLiteral("--script"), script},
                          QStringLiteral("[remote]\nreadOnly=true\n"));
    ASSERT_FALSE(program.base.isEmpty()) << program.err.toStdString();
    Stream stream(program.ws(program.token));
    ASSERT_TRUE(waitFor([&] { return !stream.messages.empty(); }))
        << program.stderrText().toStdString();
    EXPECT_TRUE(stream.messages.front().value("readOnly").toBool());
    const QJsonObject refused = stream.command({{"command", "char"}, {"arg", "0"}});
    EXPECT_EQ(refused.value("code").toInt(), 403);
    // The run ends with the script, after its run took its time on the clock.
    ASSERT_TRUE(program.process.waitForFinished(10000));
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_EQ(program.process.exitCode(), 0);
    const QJsonObject last =
        QJsonDocument::fromJson(program.process.readAllStandardOutput().trimmed()).object();
    EXPECT_EQ(last.value("PowerNotch").toInt(), 1);
    EXPECT_TRUE(waitFor([&] { return stream.closed; }));
}

// A drive that ended is not shown as live: the served state says whether a drive runs and
// whose train it is, the stream carries the change when the window closes, and the headless
// runner's own state line is as it was.
TEST(RemoteInterface, AClosedDriveIsServedAsNoDrive) {
    QTemporaryDir dir;
    const QString script = dir.path() + "/drive.txt";
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write("start\nchar f\nchar 5\nchar 8\nrun 600ms\nclose\nrun 1500ms\nstate\n");
    }
    RemoteProgram program({QStringLiteral("--script"), script});
    ASSERT_FALSE(program.base.isEmpty()) << program.err.toStdString();
    Stream stream(program.ws(program.token));
    ASSERT_TRUE(waitFor([&] { return !stream.messages.empty(); }))
        << program.stderrText().toStdString();
    const QJsonObject hello = stream.messages.front().value("state").toObject();
    EXPECT_EQ(hello.value("DriveRunning"), true);
    EXPECT_EQ(hello.value("DriveTrain").toString(), "789");

    ASSERT_TRUE(waitFor([&] { return stream.field("DriveRunning") == false; }, 5000))
        << program.stderrText().toStdString();
    EXPECT_EQ(stream.field("DriveTrain").toString(), "");
    const HttpReply state = http(program.base + "/api/state?token=" + program.token);
    ASSERT_EQ(state.status, 200);
    const QJsonObject fields = QJsonDocument::fromJson(state.body).object();
    EXPECT_EQ(fields.value("DriveRunning"), false);
    EXPECT_EQ(fields.value("DriveTrain").toString(), "");
    EXPECT_TRUE(fields.contains("Speed")); // the last drive's readings stay, marked as ended
    EXPECT_EQ(stream.command({{"command", "char"}, {"arg", "8"}}).value("code").toInt(), 409);

    ASSERT_TRUE(program.process.waitForFinished(10000));
    EXPECT_EQ(program.process.exitCode(), 0) << program.stderrText().toStdString();
    const QJsonObject line =
        QJsonDocument::fromJson(program.process.readAllStandardOutput().trimmed()).object();
    EXPECT_TRUE(line.contains("Speed"));
    EXPECT_FALSE(line.contains("DriveRunning"));
    EXPECT_FALSE(line.contains("DriveTrain"));
    EXPECT_FALSE(line.contains("WarnedLimit"));
}

// Answers on 127.0.0.1 and not on 127.0.0.2, another address of this machine on every Linux
// loopback: a server listening on every interface would answer there too.
void expectLoopbackOnly(RemoteProgram& program) {
    const quint16 port = static_cast<quint16>(QUrl(program.base).port());
    const auto connects = [port](const char* address) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(QString::fromLatin1(address)), port);
        waitFor([&] {
            return socket.state() == QAbstractSocket::ConnectedState ||
                   socket.state() == QAbstractSocket::UnconnectedState;
        });
        return socket.state() == QAbstractSocket::ConnectedState;
    };
    EXPECT_TRUE(connects("127.0.0.1"));
    EXPECT_FALSE(connects("127.0.0.2"));
    EXPECT_EQ(http(program.base + "/api/state?token=" + program.token).status, 200);
}

// A run started from the command line listens on 127.0.0.1 alone, as its help says, even
// when the window's box allowed other devices.
TEST(RemoteInterface, ACommandLineRunListensOnLoopbackWhateverTheBoxAllows) {
    const QString allowed = QStringLiteral("[remote]\nallowOthers=true\n");
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const QString freePort = QString::number(probe.serverPort());
    probe.close();
    // The headless runner, and the window program started with --remote.
    for (const QStringList& windowArgs :
         {QStringList{}, QStringList{QStringLiteral("--remote"), freePort,
                                     QStringLiteral(EVO_BINARY_DIR "/demo")}}) {
        SCOPED_TRACE(windowArgs.isEmpty() ? "headless" : "window program");
        RemoteProgram program({}, allowed, windowArgs);
        ASSERT_FALSE(program.base.isEmpty()) << program.err.toStdString();
        expectLoopbackOnly(program);
    }
}

} // namespace
