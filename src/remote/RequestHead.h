#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace evo {

// The request line and header fields of one HTTP request, as the connection guard reads them
// before the HTTP server sees the request: enough to decide on it, not a parser of HTTP.
struct RequestHead {
    QByteArray method;
    QByteArray target;  // as sent: path and query
    QByteArray version; // HTTP/1.1 or HTTP/1.0
    QList<QPair<QByteArray, QByteArray>> fields;
    // The first field of that name (case-insensitive), or null.
    QByteArray value(QByteArrayView name) const;
    int count(QByteArrayView name) const;
};

// The longest request head taken (request line and fields).
constexpr qsizetype MaxRequestHeadBytes = 8192;

// Where the head that starts `data` ends (past its empty line, also one of a bare LF); -1
// while it has not ended.
qsizetype requestHeadEnd(QByteArrayView data);

// Splits a head that requestHeadEnd found; false when it is not of the form
// "METHOD TARGET HTTP/1.x" followed by "Name: value" lines.
bool readRequestHead(QByteArrayView head, RequestHead& out);

// What the guard knows of the interface, to decide on a request.
struct RequestPolicy {
    QByteArray token;   // the secret a request carries
    QStringList hosts;  // the names a Host header may give (lower case; IPv6 in brackets)
    quint16 port = 0;   // the listening port
    qint64 maxBody = 0; // the longest body taken
    QByteArray streamPath = "/api/stream";
};

// The guard's decision on one head: 0 to hand the request on, else the status to answer
// with (and close) and a key naming the reason for the page.
struct RequestVerdict {
    int status = 0;
    QByteArray key;
    qint64 bodyBytes = 0; // the body that follows (Content-Length)
    bool chunked = false; // a body of chunks, counted as it comes
    bool upgrade = false; // a WebSocket's opening handshake
    bool close = false;   // the client asked to close after the reply
};

// Decides from the head alone, before any of the body is read: a head that does not read
// (400), no or a wrong token (401), a Host that is not this machine's or an Origin that is not
// the page's own (403), a body over the limit (413).
RequestVerdict judgeRequest(const RequestHead& head, const RequestPolicy& policy);

// The token a request carries: `?token=` in its target or "Authorization: Bearer TOKEN".
QByteArray requestToken(const RequestHead& head);

// Compares without stopping at the first different byte; an empty secret matches nothing.
bool sameSecret(QByteArrayView a, QByteArrayView b);

// An Origin header, when a browser sends one, must be the page's own address: the Host's.
bool originAllowed(QByteArrayView origin, QByteArrayView host);

// Whether a Host header names this server: one of `hosts` (case-insensitive), and its port,
// when given, the listening one.
bool hostAllowed(QByteArrayView host, const QStringList& hosts, quint16 port);

} // namespace evo
