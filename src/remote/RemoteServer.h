#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "remote/JsonFields.h"
#include "shell/HeadlessScript.h"

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QWebSocket;

namespace evo {

class ConnectionGuard;
struct ProgramState;

// How the remote interface listens. It listens on the loopback address unless other devices
// are allowed; every request carries the token.
struct RemoteOptions {
    quint16 port = 8765;
    bool allowOthers = false; // all interfaces instead of 127.0.0.1 alone
    bool readOnly = false;    // commands are refused
    std::string token;        // the secret every request and WebSocket carries
    std::string panelDir;     // the folder of the panel page's files
    std::string language;     // the program's language for the panel ("ja", "en"); "" the browser's
};

// The panel's language from the user's language choice ("ja", "en"): that language, or "" (the
// browser's) when the program follows the system's.
inline std::string panelLanguage(const std::string& choice) {
    return choice == "ja" || choice == "en" ? choice : std::string();
}

// The protocol's version, sent first on every stream.
constexpr int RemoteProtocolVersion = 1;

// The remote cab: the train's state as JSON (the headless runner's state line), a WebSocket
// stream of its changes and the driver's commands, and the panel page. It runs on the thread
// that made it (the window thread), on Qt's event loop, and never waits on a client: a client
// whose unsent data grows past a limit is dropped.
class RemoteServer : public QObject {
    Q_OBJECT
public:
    // Carries out one command; returns "" or the error text for the reply.
    using Execute = std::function<std::string(const ScriptCommand&)>;
    // Commands a client may send a second, and the longest message taken.
    static constexpr int CommandsPerSecond = 30;
    static constexpr int MaxMessageBytes = 4096;
    // Unsent bytes after which a client that stops reading is dropped.
    static constexpr qint64 MaxUnsentBytes = 1 << 20;
    // The shortest time between two messages of the stream after slow steps.
    static constexpr int MinStreamMillis = 90;

    // Why the server closes a stream: the close frame's code and its reason, a key the page
    // translates.
    enum class CloseReason {
        Stopped,      // 1001 "server-stopped": the interface was turned off
        TokenChanged, // 4001 "token-changed": a new token; this address is no longer valid
        DriveEnded,   // 1000 "drive-ended": a headless run ended with its script
    };

    explicit RemoteServer(ProgramState& ps, QObject* parent = nullptr);
    ~RemoteServer() override;

    // Starts listening; false with a one-line reason (the port is taken, say).
    bool start(const RemoteOptions& options, std::string& error);
    // Closes every stream with the reason's close frame, then stops listening.
    void stop(CloseReason reason = CloseReason::Stopped);
    // The reason the last start failed ("" after a start that listens), and whether it was
    // that another program listens on the port.
    const std::string& startError() const { return startError_; }
    bool portTaken() const { return portTaken_; }
    bool running() const { return server_ != nullptr; }
    const RemoteOptions& options() const { return options_; }
    quint16 port() const { return port_; }
    // The panel's address with its token, on the host a client types ("127.0.0.1", or this
    // machine's network address when other devices are allowed).
    QString panelUrl() const;
    // Open streams hear of the change: {"type":"readOnly","readOnly":…}.
    void setReadOnly(bool on);
    // Sends each stream the reason's close frame; the streams go as their clients answer.
    void closeStreams(CloseReason reason);

    // Where commands go; null refuses them ("no driving window").
    void setExecutor(Execute execute) { execute_ = std::move(execute); }
    // Turns a serial command's typed text into the controller's bytes (Shift-JIS).
    void setTextCodec(ToSjis toSjis) { toSjis_ = std::move(toSjis); }
    // Whether a drive is running and its train's prefix; the served state carries them as
    // DriveRunning and DriveTrain ("" without a drive), so that a panel can tell a finished
    // drive from a live one. A change reaches the streams at once.
    void setDrive(bool running, const std::string& train);
    bool driveRunning() const { return driveRunning_; }
    // Sends the fields changed since the last message to every stream (after a slow step); at
    // most one message every MinStreamMillis, the later ones joined into one.
    void publish();
    int streamCount() const { return static_cast<int>(clients_.size()); }

    // A fresh random token (32 hexadecimal digits from the system's random source).
    static std::string makeToken();

Q_SIGNALS:
    // The number of streaming clients changed.
    void clientsChanged(int count);

private:
    struct Client;
    void handle(const QHttpServerRequest& request, QHttpServerResponder& responder);
    struct Rate;
    void acceptStream();
    void onMessage(Client* client, const QString& text);
    QJsonObject command(const QByteArray& message, const QHostAddress& from, int& status);
    bool takeRate(const QHostAddress& from);
    void sendAll(const std::string& message);
    void sendNow();
    void send(Client* client, const QJsonObject& message);
    void sendText(Client* client, const std::string& message);
    void drop(QWebSocket* socket);
    std::string snapshot() const;
    void keep(std::string line);
    bool tokenMatches(const QString& given) const;
    std::string languageField() const;
    QStringList hostNames() const;

    ProgramState& ps_;
    RemoteOptions options_;
    QHttpServer* server_ = nullptr;
    quint16 port_ = 0;
    Execute execute_;
    ToSjis toSjis_;
    std::vector<std::unique_ptr<Client>> clients_;
    QPointer<ConnectionGuard> guard_;
    // The rate limits, per client address: one client on many sockets shares one.
    std::map<QString, std::unique_ptr<Rate>> rates_;
    std::string startError_;
    bool portTaken_ = false;
    std::string lastLine_;              // the state line last sent to the streams
    std::vector<JsonField> lastFields_; // its fields, in lastLine_
    QElapsedTimer sinceSent_;           // since that message
    QTimer later_;                      // a message held back by the rate limit
    bool driveRunning_ = false;
    std::string driveFields_; // ,"DriveRunning":…,"DriveTrain":… for the state
};

} // namespace evo
