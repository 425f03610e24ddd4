#include "remote/ConnectionGuard.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace evo {

namespace {

const char* reasonPhrase(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Error";
    }
}

// The address a cap counts by: an IPv4 client seen on an IPv6 socket is the IPv4 one.
QHostAddress clientAddress(const QTcpSocket& socket) {
    QHostAddress a = socket.peerAddress();
    bool v4 = false;
    const quint32 ip = a.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip) : a;
}

} // namespace

// One accepted connection as the guard follows it; a child of its socket, so that it goes
// with the socket whoever deletes that.
class GuardedConnection : public QObject {
public:
    enum class Stage { Head, Body, Chunked, Upgraded, Stream, Closing };

    GuardedConnection(ConnectionGuard& guard, QTcpSocket& socket)
        : QObject(&socket), guard_(&guard), socket_(socket), address_(clientAddress(socket)) {
        deadline_.setSingleShot(true);
        deadline_.setParent(this);
        connect(&deadline_, &QTimer::timeout, this, [this] { expire(); });
        deadline_.start(ConnectionGuard::RequestMillis);
        age_.start();
        connect(&socket_, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(&socket_, &QTcpSocket::bytesWritten, this, [this] { onWritten(); });
        connect(&socket_, &QTcpSocket::disconnected, this, [this] {
            leave();
            if (!handed_) {
                socket_.deleteLater();
            }
        });
    }
    ~GuardedConnection() override { leave(); }

    const QHostAddress& address() const { return address_; }
    quint16 peerPort() const { return socket_.peerPort(); }
    bool passed() const { return passed_; }
    qint64 age() const { return age_.elapsed(); }
    bool closeAfter() const { return closeAfter_; }
    Stage stage() const { return stage_; }

    void streamOpened() {
        stage_ = Stage::Stream;
        deadline_.stop();
    }

    // Closes at once: evicted for a newcomer, or out of time.
    void drop() {
        leave();
        stage_ = Stage::Closing;
        deadline_.stop();
        socket_.abort();
    }

    // The guard goes first.
    void detach() { guard_ = nullptr; }

private:
    // Takes the connection out of the guard's count (once).
    void leave() {
        if (guard_) {
            guard_->forget(this);
            guard_ = nullptr;
        }
    }

    void onReadyRead() {
        if (handingOff_ || stage_ == Stage::Upgraded || stage_ == Stage::Stream) {
            return;
        }
        if (stage_ == Stage::Closing) {
            discard();
            return;
        }
        // Before the hand-off nothing reads the socket, so what was seen is still there; after
        // it the HTTP server reads everything in its own handler, which runs after this one.
        const QByteArray data = socket_.peek(socket_.bytesAvailable());
        const qsizetype from = handed_ ? 0 : seen_;
        seen_ = data.size();
        feed(QByteArrayView(data).sliced(std::min(from, data.size())));
        if (passed_ && !handed_ && stage_ != Stage::Closing && guard_) {
            handed_ = true;
            handingOff_ = true;
            guard_->handOff(&socket_);
            handingOff_ = false;
        }
    }

    void feed(QByteArrayView fresh) {
        qsizetype i = 0;
        while (i < fresh.size()) {
            switch (stage_) {
            case Stage::Head: {
                const qsizetype before = head_.size();
                head_.append(fresh.sliced(i).first(
                    std::min(fresh.size() - i, MaxRequestHeadBytes + 4 - before)));
                const qsizetype end = requestHeadEnd(head_);
                if (end < 0) {
                    if (head_.size() > MaxRequestHeadBytes) {
                        refuse(431, "head-too-large");
                        return;
                    }
                    i = fresh.size();
                    break;
                }
                i += end - before;
                RequestHead head;
                const bool ok = readRequestHead(QByteArrayView(head_).first(end), head);
                head_.clear();
                if (!ok || !guard_) {
                    refuse(400, "bad-request");
                    return;
                }
                const RequestVerdict v = judgeRequest(head, guard_->policy());
                if (v.status != 0) {
                    refuse(v.status, v.key);
                    return;
                }
                passed_ = true;
                closeAfter_ = v.close;
                if (v.upgrade) {
                    // The rest is the WebSocket's.
                    stage_ = Stage::Upgraded;
                    return;
                }
                if (v.chunked) {
                    // Where chunks end is the HTTP server's to find: the reply closes.
                    stage_ = Stage::Chunked;
                    closeAfter_ = true;
                    chunked_ = 0;
                } else if (v.bodyBytes > 0) {
                    stage_ = Stage::Body;
                    bodyLeft_ = v.bodyBytes;
                } else {
                    requestDone();
                }
                break;
            }
            case Stage::Body: {
                const qsizetype take = std::min<qint64>(bodyLeft_, fresh.size() - i);
                bodyLeft_ -= take;
                i += take;
                if (bodyLeft_ == 0) {
                    requestDone();
                }
                break;
            }
            case Stage::Chunked:
                // The chunks' sizes and line ends count too: twice the body's limit.
                chunked_ += fresh.size() - i;
                i = fresh.size();
                if (guard_ && chunked_ > 2 * guard_->policy().maxBody) {
                    refuse(413, "too-large");
                    return;
                }
                break;
            default:
                return;
            }
        }
    }

    // A whole request is in: the next one has its own time.
    void requestDone() {
        stage_ = Stage::Head;
        deadline_.start(ConnectionGuard::RequestMillis);
    }

    // Answers with `status` and closes, reading and dropping what the client still sends
    // for a moment, so that it sees the answer rather than a reset connection.
    void refuse(int status, const QByteArray& key) {
        stage_ = Stage::Closing;
        discard();
        QByteArray body;
        if (status != 401) { // a wrong token learns nothing
            body = "{\"error\":\"" + key + "\",\"code\":" + QByteArray::number(status) +
                   ",\"key\":\"" + key + "\"}";
        }
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                           "\r\nContent-Length: " + QByteArray::number(body.size()) +
                           "\r\nCache-Control: no-store\r\nConnection: close\r\n";
        if (!body.isEmpty()) {
            reply += "Content-Type: application/json\r\n";
        }
        reply += "\r\n" + body;
        socket_.write(reply);
        socket_.flush();
        deadline_.start(ConnectionGuard::LingerMillis);
        onWritten();
    }

    void onWritten() {
        if (stage_ == Stage::Closing && !shutDown_ && socket_.bytesToWrite() == 0 &&
            socket_.state() == QAbstractSocket::ConnectedState) {
            shutDown_ = true;
            ::shutdown(static_cast<int>(socket_.socketDescriptor()), SHUT_WR);
        }
    }

    void discard() {
        if (socket_.isTransactionStarted()) {
            socket_.commitTransaction(); // a refused request's bytes are no one's
        }
        drained_ += socket_.skip(socket_.bytesAvailable());
        if (drained_ > ConnectionGuard::LingerBytes) {
            drop(); // a client that goes on sending is not listened to any longer
        }
    }

    void expire() {
        if (stage_ == Stage::Stream) {
            return;
        }
        drop();
        if (!handed_) {
            socket_.deleteLater();
        }
    }

    QPointer<ConnectionGuard> guard_;
    QTcpSocket& socket_;
    QHostAddress address_;
    QTimer deadline_;
    QElapsedTimer age_;
    Stage stage_ = Stage::Head;
    QByteArray head_;     // the head read so far
    qsizetype seen_ = 0;  // bytes examined before the hand-off
    qint64 bodyLeft_ = 0; // of a body with a length
    qint64 chunked_ = 0;  // bytes of a chunked body so far
    qint64 drained_ = 0;  // bytes dropped after a refusal
    bool passed_ = false; // a request showed the token
    bool handed_ = false; // the HTTP server has the socket
    bool handingOff_ = false;
    bool closeAfter_ = false;
    bool shutDown_ = false;
};

ConnectionGuard::ConnectionGuard(QObject* parent) : QTcpServer(parent) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const long spare = (static_cast<long>(limit.rlim_cur) - 64) / 2;
        maxConnections_ = static_cast<int>(std::clamp(spare, 8L, 256L));
    } else {
        maxConnections_ = 256;
    }
    reserve_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    connect(this, &QTcpServer::acceptError, this, [this] { acceptFailed(); });
}

ConnectionGuard::~ConnectionGuard() {
    for (GuardedConnection* c : connections_) {
        c->detach();
    }
    connections_.clear();
    if (reserve_ >= 0) {
        ::close(reserve_);
    }
}

void ConnectionGuard::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(static_cast<int>(descriptor));
        delete socket;
        return;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setReadBufferSize(ReadBufferBytes);
    const QHostAddress address = clientAddress(*socket);
    const auto fromThere =
        std::count_if(connections_.begin(), connections_.end(),
                      [&](const GuardedConnection* c) { return c->address() == address; });
    GuardedConnection* victim = nullptr;
    if (fromThere >= MaxPerAddress) {
        victim = evictable(&address);
    } else if (connectionCount() >= maxConnections_) {
        victim = evictable(nullptr);
    }
    if (victim) {
        victim->drop();
    } else if (fromThere >= MaxPerAddress || connectionCount() >= maxConnections_) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    connections_.push_back(new GuardedConnection(*this, *socket));
}

GuardedConnection* ConnectionGuard::evictable(const QHostAddress* address) const {
    for (GuardedConnection* c : connections_) {
        if (!c->passed() && c->age() >= EvictAfterMillis &&
            (!address || c->address() == *address)) {
            return c;
        }
    }
    return nullptr;
}

void ConnectionGuard::forget(GuardedConnection* connection) {
    connections_.erase(std::remove(connections_.begin(), connections_.end(), connection),
                       connections_.end());
}

void ConnectionGuard::handOff(QTcpSocket* socket) {
    addPendingConnection(socket);
    Q_EMIT newConnection();
    // The HTTP server now reads the socket: it reads what is already there.
    Q_EMIT socket->readyRead();
}

void ConnectionGuard::streamOpened(const QHostAddress& peer, quint16 peerPort) {
    bool v4 = false;
    const quint32 ip = peer.toIPv4Address(&v4);
    const QHostAddress address = v4 ? QHostAddress(ip) : peer;
    for (GuardedConnection* c : connections_) {
        if (c->stage() == GuardedConnection::Stage::Upgraded && c->peerPort() == peerPort &&
            c->address() == address) {
            c->streamOpened();
            return;
        }
    }
}

bool ConnectionGuard::closeAfterReply(QTcpSocket* socket) {
    if (!socket) {
        return false;
    }
    for (QObject* child : socket->children()) {
        if (auto* c = dynamic_cast<GuardedConnection*>(child)) {
            return c->closeAfter();
        }
    }
    return false;
}

// Out of descriptors: the reserve makes room to take the waiting connection and close it, so
// that the listening socket is not ready again at once; accepting resumes a moment later.
void ConnectionGuard::acceptFailed() {
    if (reserve_ >= 0) {
        ::close(reserve_);
        reserve_ = -1;
    }
    const int fd = ::accept4(static_cast<int>(socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
    }
    reserve_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    QTimer::singleShot(100, this, [this] {
        if (isListening()) {
            resumeAccepting();
        }
    });
}

void raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace evo
