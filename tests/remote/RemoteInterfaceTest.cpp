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

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Creates the one application object at the first call. The arguments are static because
// QCoreApplication keeps references to them for as long as it lives.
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
    // The condition is tested before the clock, so one that already holds returns without handling
    // an event.
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Asked once more, so that a condition met by the last events still counts after the time has
    // run out.
    return done();
}

// The program, headless over the demo with the remote cab on a free port.
struct RemoteProgram {
    // Declared before process and so destroyed after it: the folder is removed only once the child
    // is gone.
    QTemporaryDir config;
    QProcess process;
    QString base; // http://127.0.0.1:PORT
    QString token;
    // All standard error read so far. Reading drains the pipe, so the pieces have to be collected
    // here.
    QString err;

    // The window program instead (offscreen) when `windowArgs` is given: its arguments.
    // `descriptors`: the program's hard limit of open descriptors, its soft limit 64 (0: both
    // unchanged).
    explicit RemoteProgram(const QStringList& extra = {}, const QString& settings = {},
                           const QStringList& windowArgs = {}, rlim_t descriptors = 0) {
        if (descriptors > 0) {
            process.setChildProcessModifier([descriptors] {
                const rlimit limit{64, descriptors};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            });
        }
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

// A status of 0 means that no HTTP answer came, so any expected code fails against it.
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
    // A null body means GET and anything else POST; the default argument is null, which is not the
    // same as an empty string given on purpose.
    QNetworkReply* reply = post.isNull() ? net.get(request) : net.post(request, post);
    waitFor([&] { return reply->isFinished(); });
    HttpReply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    delete reply;
    return out;
}

struct Stream;
QJsonObject hello(const Stream& stream);

// A stream client that keeps every message it received.
struct Stream {
    // The handlers below capture this, so a Stream has to stay where it was constructed.
    QWebSocket socket;
    std::vector<QJsonObject> messages;
    bool closed = false;

    int closeCode = 0; // the server's close frame
    QString closeReason;

    explicit Stream(const QString& url, const QString& origin = {})
        : Stream(QNetworkRequest{QUrl(url)}, origin) {}
    explicit Stream(const QNetworkRequest& request, const QString& origin = {}) : socket(origin) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& t) {
            messages.push_back(QJsonDocument::fromJson(t.toUtf8()).object());
        });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] {
            closed = true;
            closeCode = socket.closeCode();
            closeReason = socket.closeReason();
        });
        socket.open(request);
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

// What came back on a plain TCP connection.
struct RawReply {
    QByteArray text;
    bool closed = false; // the server closed the connection
    int status() const { return text.startsWith("HTTP/1.") ? text.mid(9, 3).toInt() : 0; }
    QByteArray body() const { return text.mid(text.indexOf("\r\n\r\n") + 4); }
};

// Sends `request` from `source` (another loopback address stands for another client) and
// reads until the server closes or `ms` pass; with `whole`, until one whole reply is in.
RawReply rawExchange(quint16 port, const QByteArray& request, int ms = 3000, bool whole = true,
                     const char* source = "127.0.0.1") {
    QTcpSocket socket;
    socket.bind(QHostAddress(QString::fromLatin1(source)));
    socket.connectToHost(QHostAddress::LocalHost, port);
    RawReply out;
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { out.closed = true; });
    socket.write(request);
    const auto complete = [&] {
        const qsizetype end = out.text.indexOf("\r\n\r\n");
        if (end < 0) {
            return false;
        }
        static const QRegularExpression length(QStringLiteral("Content-Length: (\\d+)"));
        const auto m = length.match(QString::fromLatin1(out.text.left(end)));
        return m.hasMatch() && out.text.size() >= end + 4 + m.captured(1).toInt();
    };
    waitFor(
        [&] {
            out.text += socket.readAll();
            return out.closed || (whole && complete());
        },
        ms);
    out.text += socket.readAll();
    return out;
}

quint16 portOf(const RemoteProgram& program) {
    return static_cast<quint16>(QUrl(program.base).port());
}

// A field of /proc/PID/status in kB (VmHWM: the most memory the program ever held).
long long procStatus(qint64 pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string name;
    long long value = 0;
    while (in >> name) {
        if (name == field + ":") {
            in >> value;
            return value;
        }
        in.ignore(1 << 16, '\n');
    }
    return -1;
}

// The CPU time the program has used, in clock ticks.
long long cpuTicks(qint64 pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    long long utime = 0;
    long long stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) {
            utime = std::stoll(field);
        } else if (i == 15) {
            stime = std::stoll(field);
        }
    }
    return utime + stime;
}

// A client without the token that sends a head and then `bodyBytes` of body as fast as the
// program takes them, on a blocking socket of its own thread.
void flood(quint16 port, const std::string& head, long long bodyBytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        const std::vector<char> chunk(1 << 20, 'x');
        for (long long sent = 0; sent < bodyBytes;) {
            const ssize_t n = ::send(
                fd, chunk.data(),
                static_cast<std::size_t>(std::min<long long>(chunk.size(), bodyBytes - sent)),
                MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += n;
        }
    }
    ::close(fd);
}

// A connection that is opened and then left idle, from `source`.
int idleConnection(quint16 port, const char* source) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    return fd;
}

QJsonObject hello(const Stream& stream) {
    return stream.messages.empty() ? QJsonObject()
                                   : stream.messages.front().value("state").toObject();
}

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
        // An argument of another type than the command takes is no key and no station.
        {"{\"command\": \"char\", \"arg\": 5.7}", 400},
        {"{\"command\": \"char\", \"arg\": 1e308}", 400},
        {"{\"command\": \"char\", \"arg\": 0}", 400},
        {"{\"command\": \"char\", \"arg\": true}", 400},
        {"{\"command\": \"station\", \"arg\": 1.5}", 400},
        {"{\"command\": \"station\", \"arg\": 1e308}", 400},
        {"{\"command\": \"station\", \"arg\": \"1.5\"}", 400},
        {"{\"command\": \"start\", \"arg\": \"now\"}", 400},
        // Two equal keys: which one was meant is not known.
        {"{\"command\": \"char\", \"arg\": \"5\", \"arg\": \"0\"}", 400},
        {"{\"command\": \"char\", \"arg\": \"5\", \"\\u0061rg\": \"0\"}", 400},
        {"{\"command\": \"char\", \"command\": \"start\"}", 400},
    };
    for (const auto& [text, code] : cases) {
        const QJsonObject answer = stream.commandText(text);
        EXPECT_TRUE(answer.value("error").isString()) << text.left(60).toStdString();
        EXPECT_EQ(answer.value("code").toInt(), code) << text.left(60).toStdString();
        EXPECT_FALSE(answer.value("key").toString().isEmpty()) << text.left(60).toStdString();
    }
    // Nothing of those moved the handle (char 0 is the emergency brake).
    EXPECT_EQ(stream.field("BrakeNotch"), hello(stream).value("BrakeNotch"));
    EXPECT_EQ(stream.command({{"command", "char"}, {"arg", 5.7}}).value("key"), "bad-arg");
    EXPECT_EQ(stream.commandText(R"({"command":"char","arg":"5","arg":"0"})").value("key"),
              "duplicate-key");
    // Equal keys in different objects are no duplicates; a whole number is a station.
    EXPECT_EQ(stream.commandText(R"({"command":"station","arg":99,"id":{"arg":1}})").value("key"),
              "no-station");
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

    // The token as a header opens the stream too, in the address it is not needed.
    QNetworkRequest bearer{QUrl(program.ws(QString()).replace("?token=", ""))};
    bearer.setRawHeader("Authorization", "Bearer " + program.token.toLatin1());
    Stream withHeader(bearer);
    EXPECT_TRUE(waitFor([&] { return !withHeader.messages.empty(); }));
    EXPECT_EQ(withHeader.messages.empty() ? QString()
                                          : withHeader.messages[0].value("type").toString(),
              "hello");
    QNetworkRequest wrongBearer{QUrl(program.ws(QString()).replace("?token=", ""))};
    wrongBearer.setRawHeader("Authorization", "Bearer 0123456789abcdef0123456789abcdef");
    Stream withWrongHeader(wrongBearer);
    EXPECT_TRUE(waitFor([&] { return withWrongHeader.closed; }));
    EXPECT_TRUE(withWrongHeader.messages.empty());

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
    // The panel heard that the drive ended, then a close frame that says why.
    EXPECT_TRUE(waitFor([&] { return stream.closed; }));
    EXPECT_EQ(stream.field("DriveRunning"), false);
    EXPECT_EQ(stream.closeCode, 1000);
    EXPECT_EQ(stream.closeReason, "drive-ended");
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
            // A refused connection goes back to unconnected, so both outcomes end the wait early.
            // If neither comes in time, the result is false as well.
            return socket.state() == QAbstractSocket::ConnectedState ||
                   socket.state() == QAbstractSocket::UnconnectedState;
        });
        return socket.state() == QAbstractSocket::ConnectedState;
    };
    // Has to succeed first: it shows that the port is open and the helper can connect, which gives
    // the failure on the other address its meaning.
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
    // Read before close(), since a server that no longer listens reports port 0. Closing then
    // frees the number for the window program, which is given a definite port here.
    const QString freePort = QString::number(probe.serverPort());
    probe.close();
    // The headless runner, and the window program started with --remote.
    for (const QStringList& windowArgs :
         {QStringList{}, QStringList{QStringLiteral("--remote"), freePort,
                                     QStringLiteral(EVO_BINARY_DIR "/demo")}}) {
        SCOPED_TRACE(windowArgs.isEmpty() ? "headless" : "window program");
        // Both runs get the setting that allows other devices, so listening on loopback alone has
        // to come from the command line start.
        RemoteProgram program({}, allowed, windowArgs);
        ASSERT_FALSE(program.base.isEmpty()) << program.err.toStdString();
        expectLoopbackOnly(program);
    }
}

// Each request is decided from its request line and headers: the answer comes before any of
// the body was sent, and a refused request's connection is closed.
TEST(RemoteInterface, ARequestIsDecidedFromItsHeadBeforeItsBody) {
    RemoteProgram program;
    ASSERT_FALSE(program.base.isEmpty()) << program.err.toStdString();
    const quint16 port = portOf(program);
    const QByteArray token = program.token.toLatin1();
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    struct Case {
        const char* what;
        QByteArray head;
        int status;
        QByteArray key;
    };
    const std::vector<Case> cases{
        {"no token, 100 MB announced",
         "POST /api/command HTTP/1.1\r\n" + host + "Content-Length: 104857600\r\n\r\n", 401, ""},
        {"a wrong token",
         "POST /api/command?token=0123456789abcdef0123456789abcdef HTTP/1.1\r\n" + host +
             "Content-Length: 104857600\r\n\r\n",
         401, ""},
        {"over the command limit",
         "POST /api/command?token=" + token + " HTTP/1.1\r\n" + host +
             "Content-Length: 4097\r\n\r\n",
         413, "too-large"},
        {"from another page",
         "POST /api/command HTTP/1.1\r\n" + host + "Authorization: Bearer " + token +
             "\r\nOrigin: http://example.invalid\r\nContent-Length: 600000000\r\n\r\n",
         403, "origin"},
        {"for another host (DNS rebinding)",
         "GET /api/state?token=" + token +
             " HTTP/1.1\r\nHost: evil.example:" + QByteArray::number(port) + "\r\n\r\n",
         403, "host"},
        {"without a host", "GET /api/state?token=" + token + " HTTP/1.1\r\n\r\n", 403, "host"},
        {"another port", "GET /api/state?token=" + token + " HTTP/1.1\r\nHost: localhost:1\r\n\r\n",
         403, "host"},
        {"a length and chunks",
         "POST /api/command?token=" + token + " HTTP/1.1\r\n" + host +
             "Content-Length: 10\r\nTransfer-Encoding: chunked\r\n\r\n",
         400, "bad-request"},
        {"a head that never ends",
         "GET /?token=" + token + " HTTP/1.1\r\n" + host + "X-Pad: " + QByteArray(9000, 'a'), 431,
         "head-too-large"},
    };
    for (const Case& c : cases) {
        const RawReply r = rawExchange(port, c.head, 3000, false);
        EXPECT_EQ(r.status(), c.status) << c.what << "\n" << r.text.left(200).toStdString();
        EXPECT_TRUE(r.closed) << c.what;
        if (!c.key.isEmpty()) {
            EXPECT_EQ(QJsonDocument::fromJson(r.body()).object().value("key").toString(),
                      QString::fromLatin1(c.key))
                << c.what;
        }
    }
    // The machine's own names pass.
    for (const char* name : {"127.0.0.1", "localhost", "LOCALHOST", "[::1]"}) {
        const RawReply r =
            rawExchange(port, "GET /api/state?token=" + token + " HTTP/1.1\r\nHost: " + name + ":" +
                                  QByteArray::number(port) + "\r\n\r\n");
        EXPECT_EQ(r.status(), 200) << name;
    }
    // Chunks are counted as they come: a small command passes and the reply closes; chunks
    // beyond the limit are refused before they end.
    const QByteArray chunkedHead = "POST /api/command?token=" + token + " HTTP/1.1\r\n" + host +
                                   "Transfer-Encoding: chunked\r\n\r\n";
    const QByteArray command = R"({"command":"start"})";
    const RawReply small = rawExchange(port, chunkedHead + QByteArray::number(command.size(), 16) +
                                                 "\r\n" + command + "\r\n0\r\n\r\n");
    EXPECT_EQ(small.status(), 200) << small.text.toStdString();
    EXPECT_TRUE(small.text.contains("Connection: close"));
    QByteArray many = chunkedHead;
    for (int i = 0; i < 20; ++i) {
        many += "400\r\n" + QByteArray(1024, ' ') + "\r\n";
    }
    const RawReply big = rawExchange(port, many, 3000, false);
    EXPECT_EQ(big.status(), 413);
    EXPECT_TRUE(big.closed);
    // Connection: close is honoured; without it the connection stays for the next request.
    const QByteArray get = "GET /api/state?token=" + token + " HTTP/1.1\r\n" + host;
    const RawReply closing = rawExchange(port, get + "Connection: close\r\n\r\n", 3000, false);
    EXPECT_EQ(closing.status(), 200);
    EXPECT_TRUE(closing.closed);
    QTcpSocket kept;
    kept.connectToHost(QHostAddress::LocalHost, port);
    QByteArray keptText;
    for (int i = 1; i <= 2; ++i) {
        kept.write(get + "\r\n");
        waitFor([&] {
            keptText += kept.readAll();
            return keptText.count("HTTP/1.1 200") == i && keptText.endsWith("}");
        });
    }
    EXPECT_EQ(keptText.count("HTTP/1.1 200"), 2);
    EXPECT_EQ(kept.state(), QAbstractSocket::ConnectedState);
    // The stream's address without a WebSocket is answered, not left hanging.
    const RawReply plain =
        rawExchange(port, "GET /api/stream?token=" + token + " HTTP/1.1\r\n" + host + "\r\n");
    EXPECT_EQ(plain.status(), 426) << plain.text.toStdString();
    EXPECT_EQ(program.process.state(), QProcess::Running);
}

// Without the token, bodies of hundreds of megabytes cost the program next to no memory, even
// under a limit of its address space, and it goes on serving.
TEST(RemoteInterface, BodiesWithoutTheTokenCostNoMemory) {
    RemoteProgram program;
    ASSERT_FALSE(program.base.isEmpty()) << program.err.toStdString();
    const quint16 port = portOf(program);
    const qint64 pid = program.process.processId();
    ASSERT_EQ(http(program.base + "/api/state?token=" + program.token).status, 200);
    const long long before = procStatus(pid, "VmHWM");
    const long long size = procStatus(pid, "VmSize");
    const rlimit space{static_cast<rlim_t>(size + 256 * 1024) * 1024,
                       static_cast<rlim_t>(size + 256 * 1024) * 1024};
    ASSERT_EQ(::prlimit(static_cast<pid_t>(pid), RLIMIT_AS, &space, nullptr), 0);

    const std::string head = "POST /api/command HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: ";
    std::atomic<int> done{0};
    std::vector<std::thread> attackers;
    for (int i = 0; i < 10; ++i) {
        attackers.emplace_back([&] {
            flood(port, head + "104857600\r\n\r\n", 100LL << 20);
            ++done;
        });
    }
    attackers.emplace_back([&] {
        flood(port, head + "629145600\r\n\r\n", 600LL << 20);
        ++done;
    });
    waitFor([&] { return done == static_cast<int>(attackers.size()); }, 60000);
    for (std::thread& t : attackers) {
        t.join();
    }
    EXPECT_EQ(program.process.state(), QProcess::Running) << program.stderrText().toStdString();
    EXPECT_EQ(http(program.base + "/api/state?token=" + program.token).status, 200);
    const long long after = procStatus(pid, "VmHWM");
    EXPECT_LT(after - before, 8 * 1024)
        << "peak memory rose from " << before << " to " << after << " kB";
}

// Under a small limit of descriptors, idle connections without a request neither keep a real
// client out nor make the program spin, and they are closed after a few seconds.
TEST(RemoteInterface, IdleConnectionsNeitherKeepAClientOutNorSpin) {
    RemoteProgram program({}, {}, {}, 160);
    ASSERT_FALSE(program.base.isEmpty()) << program.err.toStdString();
    const quint16 port = portOf(program);
    const qint64 pid = program.process.processId();
    // The program raised its soft limit to the hard one.
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    while (std::getline(limits, line) && line.rfind("Max open files", 0) != 0) {
    }
    EXPECT_EQ(line.substr(0, 50), "Max open files            160                  160");
    // A slow request that never ends.
    QTcpSocket slow;
    slow.bind(QHostAddress(QStringLiteral("127.0.0.3")));
    slow.connectToHost(QHostAddress::LocalHost, port);
    bool slowClosed = false;
    QObject::connect(&slow, &QTcpSocket::disconnected, [&] { slowClosed = true; });
    ASSERT_TRUE(waitFor([&] { return slow.state() == QAbstractSocket::ConnectedState; }));
    slow.write("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    QElapsedTimer sinceSlow;
    sinceSlow.start();

    std::vector<int> idle;
    // Another client's flood, and then one from the real client's own address.
    for (const char* source : {"127.0.0.2", "127.0.0.1"}) {
        SCOPED_TRACE(source);
        for (int i = 0; i < 300; ++i) {
            idle.push_back(idleConnection(port, source));
        }
        waitFor([] { return false; }, 300);
        const long long cpu = cpuTicks(pid);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(http(program.base + "/api/state?token=" + program.token).status, 200);
        Stream stream(program.ws(program.token));
        EXPECT_TRUE(waitFor([&] { return !stream.messages.empty(); }, 2000));
        EXPECT_LT(clock.elapsed(), 1000);
        waitFor([] { return false; }, 1000);
        // Under a fifth of a core while the connections wait (ticks are 1/100 s).
        EXPECT_LT(cpuTicks(pid) - cpu, 20 + clock.elapsed() / 50);
        if (idle.size() == 300) {
            // The slow request is closed after a few seconds (before the next flood, which
            // would take its place).
            EXPECT_TRUE(
                waitFor([&] { return slowClosed; }, 8000 - static_cast<int>(sinceSlow.elapsed())));
            EXPECT_GE(sinceSlow.elapsed(), 4000);
        }
    }
    for (int fd : idle) {
        ::close(fd);
    }
    EXPECT_EQ(program.process.state(), QProcess::Running);
}

// One client on many sockets shares one rate limit; a client at another address keeps its own.
TEST(RemoteInterface, TheRateLimitCountsPerClientAddress) {
    RemoteProgram program;
    ASSERT_FALSE(program.base.isEmpty()) << program.err.toStdString();
    std::vector<std::unique_ptr<Stream>> sockets;
    for (int i = 0; i < 10; ++i) {
        sockets.push_back(std::make_unique<Stream>(program.ws(program.token)));
    }
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(sockets.begin(), sockets.end(),
                           [](const auto& s) { return !s->messages.empty(); });
    }));
    int accepted = 0;
    for (int round = 0; round < 10; ++round) {
        for (auto& s : sockets) {
            accepted += s->command({{"command", "char"}, {"arg", "5"}}).value("ok").toBool();
        }
    }
    EXPECT_LE(accepted, 40); // 30 at once and 30 a second
    EXPECT_GE(accepted, 30);
    // The polite client elsewhere is not refused for it.
    const quint16 port = portOf(program);
    const QByteArray body = R"({"command":"char","arg":"5"})";
    const QByteArray post = "POST /api/command?token=" + program.token.toLatin1() +
                            " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                            "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
                            body;
    EXPECT_EQ(rawExchange(port, post, 3000, true, "127.0.0.2").status(), 200);
}

} // namespace
