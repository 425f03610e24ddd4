#pragma once

#include <QHostAddress>
#include <QTcpServer>

#include <vector>

#include "remote/RequestHead.h"

class QTcpSocket;

namespace evo {

class GuardedConnection;

// The listening socket of the remote cab, in front of Qt HTTP Server (which in Qt 6.4 reads a
// request's whole body before its handler sees the headers, and keeps every connection open
// for as long as the client likes). Each accepted connection is watched here first:
//   - its request heads are judged as they arrive (RequestHead.h): one without the token,
//     from another page or host, or with too long a body is answered at once and closed
//     before any of its body is read; chunked bodies are counted as they come;
//   - a connection that has not sent a whole request within RequestMillis is closed;
//   - connections are capped in all and per client address: a newcomer over a cap takes the
//     place of the oldest connection that has not shown the token for EvictAfterMillis, or is
//     refused;
//   - a descriptor kept in reserve lets an accept that failed for want of descriptors take the
//     waiting connection and close it, so the listening socket never wakes the loop in vain;
//   - accepted sockets send at once (TCP_NODELAY) and read at most ReadBufferBytes ahead.
// Only connections whose first request passed are handed on to the HTTP server.
class ConnectionGuard : public QTcpServer {
    Q_OBJECT
public:
    static constexpr int RequestMillis = 5000;
    // How long and how much of a refused request's body is read and dropped before closing.
    static constexpr int LingerMillis = 1000;
    static constexpr qint64 LingerBytes = 256 * 1024;
    static constexpr qint64 ReadBufferBytes = 16 * 1024;
    static constexpr int MaxPerAddress = 32;
    // A connection this young is not evicted: a real client's request is on its way.
    static constexpr int EvictAfterMillis = 200;

    explicit ConnectionGuard(QObject* parent = nullptr);
    ~ConnectionGuard() override;

    void setPolicy(const RequestPolicy& policy) { policy_ = policy; }
    const RequestPolicy& policy() const { return policy_; }
    // Connections in all: from the descriptors this process may open (half of them, less
    // some for the program's own files), between 8 and 256.
    int maxConnections() const { return maxConnections_; }
    int connectionCount() const { return static_cast<int>(connections_.size()); }

    // The WebSocket of that peer is open: its connection has no more deadline.
    void streamOpened(const QHostAddress& peer, quint16 peerPort);
    // The client of this socket's request asked to close (or sent chunks): the reply closes.
    static bool closeAfterReply(QTcpSocket* socket);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    friend class GuardedConnection;
    void forget(GuardedConnection* connection);
    void handOff(QTcpSocket* socket);
    void acceptFailed();
    // The oldest connection that has not passed a request, of `address` or of any address.
    GuardedConnection* evictable(const QHostAddress* address) const;

    RequestPolicy policy_;
    std::vector<GuardedConnection*> connections_; // oldest first
    int maxConnections_ = 64;
    int reserve_ = -1; // a descriptor held for when there are none left
};

// Raises this process's soft limit of open descriptors to its hard limit (the default soft
// limit of 1 024 is far below what the system allows).
void raiseDescriptorLimit();

} // namespace evo
