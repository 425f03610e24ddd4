#include "remote/RemoteServer.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>

#include "common/ProgramState.h"
#include "remote/ConnectionGuard.h"
#include "remote/PanelTrain.h"
#include "remote/RequestHead.h"
#include "shell/HeadlessSnapshot.h"
#include "shell/RemoteCommand.h"

namespace evo {

namespace {

using Status = QHttpServerResponder::StatusCode;

// A token bucket: `rate` commands a second, as many at once.
struct RateLimit {
    double tokens = RemoteServer::CommandsPerSecond;
    QElapsedTimer clock;
    bool take() {
        const double rate = RemoteServer::CommandsPerSecond;
        if (clock.isValid()) {
            tokens = std::min(rate, tokens + static_cast<double>(clock.restart()) * rate / 1000.0);
        } else {
            clock.start();
        }
        if (tokens < 1) {
            return false;
        }
        tokens -= 1;
        return true;
    }
    // Full again: nothing taken for a second.
    bool idle() const { return !clock.isValid() || clock.elapsed() >= 1000; }
};

// The address a limit counts by: an IPv4 client seen on an IPv6 socket is the IPv4 one.
QString addressKey(const QHostAddress& address) {
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip).toString() : address.toString();
}

// The keys of the drive's refusals, for the page to translate; the text stays for scripts.
constexpr std::array<std::pair<const char*, const char*>, 4> RefusalKeys{{
    {"the driving window is closed", "no-drive"},
    {"the Move menu has no station", "no-station"},
    {"a recorded drive is playing", "replay-playing"},
    {"pad commands drive", "no-pad"},
}};

QByteArray refusalKey(const std::string& text) {
    for (const auto& [start, key] : RefusalKeys) {
        if (text.rfind(start, 0) == 0) {
            return key;
        }
    }
    return "refused";
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An error: its English text for scripts, its status code, and a key the page translates.
QJsonObject errorReply(const QString& text, int code, const char* key) {
    return QJsonObject{{"error", text}, {"code", code}, {"key", QLatin1String(key)}};
}

// The code is a number: 4001 is one of the codes kept for applications, which Qt's CloseCode
// enumeration does not list, and a stored enumeration value outside its range is undefined.
// It becomes a CloseCode only as the argument of close(), which writes it as a number.
struct CloseFrame {
    int code;
    const char* reason;
};

CloseFrame closeFrame(RemoteServer::CloseReason reason) {
    switch (reason) {
    case RemoteServer::CloseReason::TokenChanged:
        return {4001, "token-changed"};
    case RemoteServer::CloseReason::DriveEnded:
        return {QWebSocketProtocol::CloseCodeNormal, "drive-ended"};
    default:
        return {QWebSocketProtocol::CloseCodeGoingAway, "server-stopped"};
    }
}

QByteArray mimeType(const QString& name) {
    if (name.endsWith(QLatin1String(".html"))) {
        return "text/html; charset=utf-8";
    }
    if (name.endsWith(QLatin1String(".css"))) {
        return "text/css; charset=utf-8";
    }
    if (name.endsWith(QLatin1String(".js"))) {
        return "text/javascript; charset=utf-8";
    }
    if (name.endsWith(QLatin1String(".svg"))) {
        return "image/svg+xml";
    }
    // Only .png is left here, since handle lets through no extension but the five in its pattern.
    return "image/png";
}

void reply(QHttpServerResponder& responder, Status status, const QByteArray& mime = {},
           const QByteArray& body = {}) {
    // The client asked to close after the reply (or sent its body in chunks).
    QTcpSocket* socket = responder.socket();
    const bool close = ConnectionGuard::closeAfterReply(socket);
    responder.writeStatusLine(status);
    if (close) {
        responder.writeHeader("Connection", "close");
    }
    if (!mime.isEmpty()) {
        responder.writeHeader("Content-Type", mime);
    }
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeHeader("Cache-Control", "no-store");
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    if (mime.startsWith("text/html")) {
        // The page runs only its own files and talks only to this server.
        responder.writeHeader("Content-Security-Policy",
                              "default-src 'self'; connect-src 'self'; img-src 'self' data:; "
                              "frame-ancestors 'none'");
        responder.writeHeader("Referrer-Policy", "no-referrer");
    }
    responder.writeBody(body);
    if (close && socket) {
        socket->disconnectFromHost();
    }
}

} // namespace

struct RemoteServer::Client {
    QWebSocket* socket = nullptr;
    QHostAddress address;
    std::set<std::string, std::less<>> fields; // empty: every field
    bool closing = false;                      // its close frame is sent
};

struct RemoteServer::Rate {
    RateLimit limit;
};

RemoteServer::RemoteServer(ProgramState& ps, QObject* parent) : QObject(parent), ps_(ps) {
    setDrive(false, {});
    later_.setSingleShot(true);
    connect(&later_, &QTimer::timeout, this, [this] { sendNow(); });
}

RemoteServer::~RemoteServer() {
    stop();
}

std::string RemoteServer::makeToken() {
    QRandomGenerator* random = QRandomGenerator::system();
    std::string token;
    static const char digits[] = "0123456789abcdef";
    // bounded(16) gives 0 to 15, an index into digits; 32 digits of 4 bits each make 128 random
    // bits.
    for (int i = 0; i < 32; ++i) {
        token += digits[random->bounded(16)];
    }
    return token;
}

bool RemoteServer::start(const RemoteOptions& options, std::string& error) {
    stop();
    options_ = options; // also when it fails: the box names the port it tried
    startError_.clear();
    portTaken_ = false;
    if (options.token.size() < 16) {
        error = "the remote cab needs a token of at least 16 characters";
        startError_ = error;
        return false;
    }
    auto* tcp = new ConnectionGuard(this);
    const QHostAddress address = options.allowOthers ? QHostAddress(QHostAddress::Any)
                                                     : QHostAddress(QHostAddress::LocalHost);
    if (!tcp->listen(address, options.port)) {
        error = "cannot listen on port " + std::to_string(options.port) + ": " +
                tcp->errorString().toStdString();
        startError_ = error;
        portTaken_ = tcp->serverError() == QAbstractSocket::AddressInUseError;
        delete tcp;
        return false;
    }
    options_ = options;
    port_ = tcp->serverPort();
    RequestPolicy policy;
    policy.token = QByteArray::fromStdString(options.token);
    policy.hosts = hostNames();
    policy.port = port_;
    policy.maxBody = MaxMessageBytes;
    tcp->setPolicy(policy);
    guard_ = tcp;
    server_ = new QHttpServer(this);
    server_->bind(tcp);
    // Qt HTTP Server 6.4 hands a WebSocket upgrade over only when a route took the request;
    // the stream's route writes nothing, the socket then belongs to the WebSocket.
    auto any = [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        handle(request, responder);
    };
    auto file = [this](const QString&, const QHttpServerRequest& request,
                       QHttpServerResponder&& responder) { handle(request, responder); };
    server_->route(QStringLiteral("/"), any);
    server_->route(QStringLiteral("/api/state"), any);
    server_->route(QStringLiteral("/api/command"), any);
    server_->route(QStringLiteral("/api/train"), any);
    server_->route(QStringLiteral("/<arg>"), file);
    server_->route(QStringLiteral("/api/stream"), [](const QHttpServerRequest& request,
                                                     QHttpServerResponder&& responder) {
        if (request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) != 0) {
            responder.writeStatusLine(Status::UpgradeRequired);
            responder.writeHeader("Upgrade", "websocket");
            responder.writeHeader("Connection", "Upgrade");
            const QByteArray body = compact(
                errorReply(QStringLiteral("the stream is a WebSocket"), 426, "websocket-only"));
            responder.writeHeader("Content-Type", "application/json");
            responder.writeHeader("Content-Length", QByteArray::number(body.size()));
            responder.writeBody(body);
        }
    });
    server_->setMissingHandler([](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        reply(responder, Status::NotFound);
    });

    connect(server_, &QHttpServer::newWebSocketConnection, this, &RemoteServer::acceptStream);
    return true;
}

void RemoteServer::stop(CloseReason reason) {
    closeStreams(reason);
    later_.stop();
    // Aborting emits disconnected, whose handler looks the client up: take them out first.
    std::vector<std::unique_ptr<Client>> clients = std::move(clients_);
    clients_.clear();
    for (auto& client : clients) {
        client->socket->disconnect(this);
        client->socket->abort();
        client->socket->deleteLater();
    }
    const bool had = !clients.empty();
    lastLine_.clear();
    lastFields_.clear();
    if (server_) {
        // The listening socket goes with the server object.
        delete server_;
        server_ = nullptr;
        for (QTcpServer* tcp : findChildren<QTcpServer*>(Qt::FindDirectChildrenOnly)) {
            delete tcp;
        }
    }
    port_ = 0;
    rates_.clear();
    if (had) {
        Q_EMIT clientsChanged(0);
    }
}

void RemoteServer::closeStreams(CloseReason reason) {
    const CloseFrame frame = closeFrame(reason);
    // Closing may drop a client at once: walk a copy. The frame is written before the
    // socket closes.
    std::vector<QPointer<QWebSocket>> sockets;
    for (auto& c : clients_) {
        if (!c->closing) {
            c->closing = true;
            sockets.emplace_back(c->socket);
        }
    }
    const bool any = !sockets.empty();
    for (const QPointer<QWebSocket>& socket : sockets) {
        if (socket) {
            socket->close(static_cast<QWebSocketProtocol::CloseCode>(frame.code),
                          QString::fromLatin1(frame.reason));
        }
    }
    if (any) {
        // A client that does not answer the close frame is not waited for.
        QTimer::singleShot(1000, this, [this] {
            std::vector<QWebSocket*> late;
            for (auto& c : clients_) {
                if (c->closing) {
                    late.push_back(c->socket);
                }
            }
            for (QWebSocket* socket : late) {
                drop(socket);
            }
        });
    }
}

void RemoteServer::setReadOnly(bool on) {
    if (on == options_.readOnly) {
        return;
    }
    options_.readOnly = on;
    sendAll(std::string("{\"type\":\"readOnly\",\"readOnly\":") + (on ? "true" : "false") + "}");
}

void RemoteServer::sendAll(const std::string& message) {
    std::vector<Client*> targets;
    for (auto& c : clients_) {
        targets.push_back(c.get());
    }
    for (Client* c : targets) {
        sendText(c, message);
    }
}

// The names a request's Host may give: this computer's, and with other devices allowed its
// network addresses.
QStringList RemoteServer::hostNames() const {
    QStringList names{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"),
                      QStringLiteral("[::1]")};
    if (options_.allowOthers) {
        for (QHostAddress a : QNetworkInterface::allAddresses()) {
            a.setScopeId({});
            const QString text = a.toString().toLower();
            names += a.protocol() == QAbstractSocket::IPv6Protocol
                         ? QLatin1Char('[') + text + QLatin1Char(']')
                         : text;
        }
    }
    return names;
}

QString RemoteServer::panelUrl() const {
    QString host = QStringLiteral("127.0.0.1");
    if (options_.allowOthers) {
        // The first IPv4 address that is neither loopback nor link-local is taken; if there is
        // none, the loopback default stays.
        for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() &&
                !a.isLinkLocal()) {
                host = a.toString();
                break;
            }
        }
    }
    return QStringLiteral("http://%1:%2/?token=%3")
        .arg(host)
        .arg(port_)
        .arg(QString::fromStdString(options_.token));
}

// The program's language as a JSON string, only letters and '-' kept.
std::string RemoteServer::languageField() const {
    std::string out = "\"";
    for (char c : options_.language) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_') {
            out += c;
        }
    }
    return out + "\"";
}

bool RemoteServer::tokenMatches(const QString& given) const {
    return sameSecret(given.toUtf8(), QByteArray::fromStdString(options_.token));
}

void RemoteServer::setDrive(bool running, const std::string& train) {
    const QByteArray fields =
        compact(QJsonObject{{"DriveRunning", running},
                            {"DriveTrain", running ? QString::fromStdString(train) : QString()}});
    // Strips the braces and puts a comma in front, so that snapshot can splice the text into
    // another object: {"DriveRunning":false,"DriveTrain":""} becomes
    // ,"DriveRunning":false,"DriveTrain":"".
    std::string text = "," + fields.mid(1, fields.size() - 2).toStdString();
    // Comparing the finished text catches a change of either value. A train given while no drive
    // runs is not part of it and causes no message.
    if (text == driveFields_) {
        return;
    }
    driveRunning_ = running;
    driveFields_ = std::move(text);
    sendNow();
}

// The state line with the served fields added after its own: the drive's, then the limit
// that a warning stretch announces (the state line has only LimitWarning, its flag).
std::string RemoteServer::snapshot() const {
    std::string line;
    int warnedLimit = 0;
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        line = stateSnapshotJson(ps_);
        warnedLimit = ps_.lineSide.WarnedLimit;
    }
    if (!line.empty() && line.back() == '}') {
        line.pop_back();
        line += driveFields_;
        line += ",\"WarnedLimit\":";
        line += std::to_string(warnedLimit);
        line += '}';
    }
    return line;
}

void RemoteServer::keep(std::string line) {
    // lastFields_ holds views into lastLine_, so the line must be stored before it is split, and
    // the fields rebuilt whenever it changes. When the split fails, the empty list makes the next
    // sendNow treat every field as changed.
    lastLine_ = std::move(line);
    if (!splitJsonFields(lastLine_, lastFields_)) {
        lastFields_.clear();
    }
}

void RemoteServer::handle(const QHttpServerRequest& request, QHttpServerResponder& responder) {
    const QString path = request.url().path();
    QString token = request.query().queryItemValue(QStringLiteral("token"));
    const QByteArray auth = request.value("Authorization");
    if (token.isEmpty() && auth.startsWith("Bearer ")) {
        token = QString::fromUtf8(auth.mid(7).trimmed());
    }
    if (!tokenMatches(token)) {
        reply(responder, Status::Unauthorized);
        return;
    }
    // The guard decided on these already; the HTTP server's view of them agrees.
    const QByteArray hostHeader = request.value("Host");
    if (!hostAllowed(hostHeader, guard_ ? guard_->policy().hosts : QStringList(), port_)) {
        reply(responder, Status::Forbidden, "application/json",
              compact(errorReply(QStringLiteral("requests for another host are refused"), 403,
                                 "host")));
        return;
    }
    if (!originAllowed(request.value("Origin"), hostHeader)) {
        reply(responder, Status::Forbidden, "application/json",
              compact(errorReply(QStringLiteral("requests from another page are refused"), 403,
                                 "origin")));
        return;
    }
    const auto method = request.method();
    const bool get = method == QHttpServerRequest::Method::Get;
    if (path == QLatin1String("/api/state")) {
        if (!get) {
            reply(responder, Status::MethodNotAllowed);
            return;
        }
        reply(responder, Status::Ok, "application/json", QByteArray::fromStdString(snapshot()));
        return;
    }
    if (path == QLatin1String("/api/train")) {
        if (!get) {
            reply(responder, Status::MethodNotAllowed);
            return;
        }
        QByteArray train;
        {
            std::lock_guard<std::mutex> guard(ps_.lock);
            train = panelTrainJson(ps_);
        }
        reply(responder, Status::Ok, "application/json", train);
        return;
    }
    if (path == QLatin1String("/api/command")) {
        if (method != QHttpServerRequest::Method::Post) {
            reply(responder, Status::MethodNotAllowed);
            return;
        }
        int status = 200;
        const QJsonObject answer = command(request.body(), request.remoteAddress(), status);
        reply(responder, static_cast<Status>(status), "application/json", compact(answer));
        return;
    }
    // The panel's files: plain names in the panel folder, nothing else of the disk.
    static const QRegularExpression plainName(
        QStringLiteral("^/([A-Za-z0-9_-]+\\.(html|css|js|svg|png))$"));
    const QString name = path == QLatin1String("/") ? QStringLiteral("index.html")
                                                    : plainName.match(path).captured(1);
    if (!get || name.isEmpty()) {
        reply(responder, get ? Status::NotFound : Status::MethodNotAllowed);
        return;
    }
    QFile file(QString::fromStdString(options_.panelDir) + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly)) {
        reply(responder, Status::NotFound);
        return;
    }
    QByteArray body = file.readAll();
    if (name.endsWith(QLatin1String(".html"))) {
        // The page's own files are asked for with the token, as every request is.
        body.replace("%TOKEN%", QByteArray::fromStdString(options_.token));
    }
    reply(responder, Status::Ok, mimeType(name), body);
}

void RemoteServer::acceptStream() {
    while (server_ && server_->hasPendingWebSocketConnections()) {
        QWebSocket* socket = server_->nextPendingWebSocketConnection().release();
        socket->setParent(this);
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        if (guard_) {
            guard_->streamOpened(socket->peerAddress(), socket->peerPort());
        }
        const QUrl url = socket->requestUrl();
        QString token = QUrlQuery(url).queryItemValue(QStringLiteral("token"));
        const QByteArray auth = socket->request().rawHeader("Authorization");
        if (token.isEmpty() && auth.startsWith("Bearer ")) {
            token = QString::fromUtf8(auth.mid(7).trimmed());
        }
        const QByteArray host = socket->request().rawHeader("Host");
        // The guard let only the right token through; a wrong one learns nothing here either.
        if (url.path() != QLatin1String("/api/stream") || !tokenMatches(token) ||
            !originAllowed(socket->origin().toUtf8(), host)) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            continue;
        }
        // A message is whole in the socket's read buffer before it is taken.
        socket->setMaxAllowedIncomingMessageSize(2 * MaxMessageBytes);
        socket->setMaxAllowedIncomingFrameSize(2 * MaxMessageBytes);
        auto client = std::make_unique<Client>();
        client->socket = socket;
        client->address = socket->peerAddress();
        Client* raw = client.get();
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, raw](const QString& text) { onMessage(raw, text); });
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this, raw](const QByteArray&) {
            send(raw, errorReply(QStringLiteral("messages are JSON text"), 400, "not-text"));
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
        // The others get what changed first, so the newcomer's state and theirs agree.
        if (!clients_.empty()) {
            sendNow();
        } else {
            keep(snapshot());
            sinceSent_.restart();
        }
        clients_.push_back(std::move(client));
        sendText(raw, "{\"type\":\"hello\",\"version\":" + std::to_string(RemoteProtocolVersion) +
                          ",\"readOnly\":" + (options_.readOnly ? "true" : "false") +
                          ",\"language\":" + languageField() + ",\"state\":" + lastLine_ + "}");
        Q_EMIT clientsChanged(streamCount());
    }
}

void RemoteServer::onMessage(Client* client, const QString& text) {
    const QByteArray message = text.toUtf8();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(message, &parseError);
    if (message.size() <= MaxMessageBytes && doc.isObject() &&
        doc.object().contains(QLatin1String("subscribe"))) {
        // The fields this client wants in its stream; an empty list is every field.
        const QJsonValue wanted = doc.object().value(QLatin1String("subscribe"));
        if (!wanted.isArray()) {
            send(client, errorReply(QStringLiteral("subscribe takes a list of field names"), 400,
                                    "bad-subscribe"));
            return;
        }
        client->fields.clear();
        for (const QJsonValue& v : wanted.toArray()) {
            client->fields.insert(v.toString().toStdString());
        }
        send(client, QJsonObject{{"ok", true}});
        return;
    }
    int status = 200;
    send(client, command(message, client->address, status));
}

bool RemoteServer::takeRate(const QHostAddress& from) {
    if (rates_.size() > 64) {
        // Addresses that sent nothing for a second are at their full rate: forget them.
        for (auto it = rates_.begin(); it != rates_.end();) {
            it = it->second->limit.idle() ? rates_.erase(it) : std::next(it);
        }
    }
    auto& rate = rates_[addressKey(from)];
    if (!rate) {
        rate = std::make_unique<Rate>();
    }
    return rate->limit.take();
}

QJsonObject RemoteServer::command(const QByteArray& message, const QHostAddress& from,
                                  int& status) {
    QJsonObject answer;
    auto fail = [&](const QString& text, int code, const char* key) {
        status = code;
        answer = errorReply(text, code, key);
        return answer;
    };
    if (message.size() > MaxMessageBytes) {
        return fail(QStringLiteral("a command is at most %1 bytes").arg(MaxMessageBytes), 413,
                    "too-large");
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(message, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return fail(QStringLiteral("bad JSON: ") + jsonErrorText(parseError), 400, "bad-json");
    }
    if (!doc.isObject()) {
        return fail(QStringLiteral("a command is a JSON object"), 400, "not-object");
    }
    // Qt keeps the last of two equal keys; which one the client meant is not known.
    if (hasDuplicateKeys(message)) {
        return fail(QStringLiteral("a key is given twice"), 400, "duplicate-key");
    }
    const QJsonObject object = doc.object();
    const QJsonValue id = object.value(QLatin1String("id"));
    auto withId = [&](QJsonObject o) {
        if (!id.isUndefined()) {
            o.insert(QLatin1String("id"), id);
        }
        return o;
    };
    const QJsonValue name = object.value(QLatin1String("command"));
    if (!name.isString()) {
        return withId(fail(QStringLiteral("a command names its \"command\""), 400, "no-command"));
    }
    // The argument is the rest of the script line, a string; a station may be given as a
    // whole number too. Anything else is refused, never read as 0 or cut to an integer.
    const QString commandName = name.toString();
    const bool takesNone =
        commandName == QLatin1String("start") || commandName == QLatin1String("close");
    const QJsonValue argValue = object.value(QLatin1String("arg"));
    QString arg;
    bool argOk = true;
    if (argValue.isString()) {
        arg = argValue.toString();
        argOk = !takesNone || arg.isEmpty();
    } else if (argValue.isDouble()) {
        const double v = argValue.toDouble();
        argOk = commandName == QLatin1String("station") && std::isfinite(v) && v == std::floor(v) &&
                v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
        arg = QString::number(static_cast<long long>(argOk ? v : 0));
    } else if (!argValue.isUndefined() && !argValue.isNull()) {
        argOk = false;
    }
    if (!argOk) {
        return withId(
            fail(QStringLiteral("\"arg\" is not what '%1' takes").arg(commandName.left(40)), 400,
                 "bad-arg"));
    }
    if (options_.readOnly) {
        return withId(fail(QStringLiteral("the remote cab is read-only"), 403, "read-only"));
    }
    // One limit per client address, however many sockets it uses.
    if (!takeRate(from)) {
        return withId(
            fail(QStringLiteral("too many commands: at most %1 a second").arg(CommandsPerSecond),
                 429, "rate-limit"));
    }
    ScriptCommand cmd;
    std::string error;
    if (!parseRemoteCommand(commandName.toStdString(), arg.toStdString(), toSjis_, cmd, error)) {
        return withId(fail(QString::fromStdString(error), 400, "bad-command"));
    }
    if (!execute_) {
        return withId(fail(QStringLiteral("no driving window is open"), 409, "no-drive"));
    }
    error = execute_(cmd);
    if (!error.empty()) {
        return withId(fail(QString::fromStdString(error), 409, refusalKey(error).constData()));
    }
    // The change reaches the streams at once, not at the next slow step.
    sendNow();
    return withId(QJsonObject{{"ok", true}});
}

void RemoteServer::publish() {
    if (clients_.empty()) {
        return;
    }
    // Before the first message the clock is invalid and counts as a full interval. Thirty ms after
    // a message, the timer is set to the remaining 90 - 30 = 60 ms; further calls find it active
    // and add nothing, because sendNow reads the state afresh when it fires.
    const qint64 since = sinceSent_.isValid() ? sinceSent_.elapsed() : MinStreamMillis;
    if (since < MinStreamMillis) {
        if (!later_.isActive()) {
            later_.start(static_cast<int>(MinStreamMillis - since));
        }
        return;
    }
    sendNow();
}

// The changed fields are found and written as text, field by field against the last state
// line, without building JSON values: this runs after every slow step while a client streams.
void RemoteServer::sendNow() {
    later_.stop();
    if (clients_.empty()) {
        return;
    }
    const std::string line = snapshot();
    std::vector<JsonField> fields;
    if (!splitJsonFields(line, fields)) {
        return;
    }
    const bool aligned = fields.size() == lastFields_.size();
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const JsonField& f = fields[i];
        const JsonField* was =
            aligned && lastFields_[i].first == f.first ? &lastFields_[i] : nullptr;
        if (!was) {
            for (const JsonField& old : lastFields_) {
                if (old.first == f.first) {
                    was = &old;
                    break;
                }
            }
        }
        if (!was || was->second != f.second) {
            changed.push_back(i);
        }
    }
    sinceSent_.restart();
    if (!changed.empty()) {
        auto message = [&](const Client* c) {
            std::string text = "{\"type\":\"state\",\"changed\":{";
            bool any = false;
            for (std::size_t i : changed) {
                const JsonField& f = fields[i];
                if (c && !c->fields.empty() && c->fields.find(f.first) == c->fields.end()) {
                    continue;
                }
                text += any ? ",\"" : "\"";
                text.append(f.first);
                text += "\":";
                text.append(f.second);
                any = true;
            }
            return any ? text + "}}" : std::string();
        };
        const std::string all = message(nullptr);
        // Sending may drop a client: walk a copy.
        std::vector<Client*> targets;
        for (auto& c : clients_) {
            targets.push_back(c.get());
        }
        for (Client* c : targets) {
            if (c->closing) {
                continue;
            }
            const std::string mine = c->fields.empty() ? all : message(c);
            if (!mine.empty()) {
                sendText(c, mine);
            }
        }
    }
    keep(line);
}

void RemoteServer::send(Client* client, const QJsonObject& message) {
    sendText(client, compact(message).toStdString());
}

void RemoteServer::sendText(Client* client, const std::string& message) {
    if (client->closing) {
        return;
    }
    QWebSocket* socket = client->socket;
    socket->sendTextMessage(
        QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
    // Written now, while the loop is here anyway, rather than in a later round of it when
    // the socket reports it can take data: one wake-up a message fewer.
    socket->flush();
    // A client that stops reading is dropped, never waited on.
    if (socket->bytesToWrite() > MaxUnsentBytes) {
        drop(socket);
    }
}

void RemoteServer::drop(QWebSocket* socket) {
    auto it = std::find_if(clients_.begin(), clients_.end(),
                           [socket](const auto& c) { return c->socket == socket; });
    if (it == clients_.end()) {
        return;
    }
    // Erased before the abort, because aborting emits disconnected, which calls drop again; that
    // second call finds no entry and returns, so the count is signalled once.
    clients_.erase(it);
    socket->abort();
    socket->deleteLater();
    // Without streams there is nothing to compare with; the next newcomer sets a new baseline.
    if (clients_.empty()) {
        lastLine_.clear();
        lastFields_.clear();
    }
    Q_EMIT clientsChanged(streamCount());
}

} // namespace evo
