/*
 * Finds where an HTTP request's head ends, parses it and decides whether the request may go on,
 * working on bytes alone. requestHeadEnd gives the head's length, readRequestHead turns exactly
 * that many bytes into a RequestHead, and judgeRequest measures the result against a
 * RequestPolicy. The token is judged first, then host, origin, body length and upgrade; the first
 * check that fails sets the status and key of the verdict. Nothing is kept between calls.
 */
#include "remote/RequestHead.h"

#include <QUrl>
#include <QUrlQuery>

namespace evo {

namespace {

bool isToken(char c) {
    // The characters of a method or a field name.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool allToken(QByteArrayView s) {
    if (s.isEmpty()) {
        return false;
    }
    for (char c : s) {
        if (!isToken(c)) {
            return false;
        }
    }
    return true;
}

// A refusal also closes the connection: it can come before the body's length is known, and then
// nobody could tell where the next request begins.
RequestVerdict refuse(int status, const char* key) {
    RequestVerdict v;
    v.status = status;
    v.key = key;
    v.close = true;
    return v;
}

// Compares whole list elements, so "keep-alive, Upgrade" holds "upgrade" but "upgrades" does not.
bool hasToken(QByteArrayView list, QByteArrayView word) {
    for (const QByteArray& part : list.toByteArray().split(',')) {
        if (part.trimmed().compare(word, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

bool originAllowed(QByteArrayView origin, QByteArrayView host) {
    if (origin.isEmpty()) {
        return true; // not a browser: scripts and programs send none
    }
    const QUrl page(QString::fromLatin1(origin));
    const QUrl server(QStringLiteral("http://") + QString::fromLatin1(host));
    return page.isValid() && page.scheme() == QLatin1String("http") && page.path().isEmpty() &&
           page.host().compare(server.host(), Qt::CaseInsensitive) == 0 &&
           page.port(80) == server.port(80);
}

// Gives the first field of that name. A missing field and an empty one look alike here; count
// tells them apart.
QByteArray RequestHead::value(QByteArrayView name) const {
    for (const auto& [n, v] : fields) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            return v;
        }
    }
    return {};
}

int RequestHead::count(QByteArrayView name) const {
    int n = 0;
    for (const auto& f : fields) {
        n += f.first.compare(name, Qt::CaseInsensitive) == 0;
    }
    return n;
}

qsizetype requestHeadEnd(QByteArrayView data) {
    // The empty line ends the head. One ended by a bare LF ends it too, so that a client
    // writing LF alone is answered at once (readRequestHead refuses it) rather than kept
    // waiting for a CRLF that never comes. In a head of CRLF lines neither comes earlier.
    const qsizetype crlf = data.indexOf(QByteArrayView("\n\r\n"));
    const qsizetype lf = data.indexOf(QByteArrayView("\n\n"));
    if (lf >= 0 && (crlf < 0 || lf < crlf)) {
        return lf + 2;
    }
    // The length includes the empty line: in "GET / HTTP/1.1\r\n\r\n" the match is at 15, so 18 is
    // returned. -1 means more bytes are needed.
    return crlf < 0 ? -1 : crlf + 3;
}

// On false, out may be partly filled and must not be used.
bool readRequestHead(QByteArrayView head, RequestHead& out) {
    out = {};
    const QList<QByteArray> lines = head.toByteArray().split('\n');
    // Every line ends in CRLF; the last two entries are the empty line and what follows it.
    if (lines.size() < 3 || !lines.back().isEmpty()) {
        return false;
    }
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].endsWith('\r')) {
            return false;
        }
    }
    // Splitting keeps empty parts, so a doubled space gives more than three and is refused.
    const QList<QByteArray> parts = lines[0].chopped(1).split(' ');
    if (parts.size() != 3 || !allToken(parts[0]) || !parts[1].startsWith('/') ||
        (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0")) {
        return false;
    }
    out.method = parts[0];
    out.target = parts[1];
    out.version = parts[2];
    for (qsizetype i = 1; i + 2 < lines.size(); ++i) {
        const QByteArray line = lines[i].chopped(1);
        const qsizetype colon = line.indexOf(':');
        // A folded line (starting with a space) or a name with a space is refused.
        if (colon <= 0 || !allToken(QByteArrayView(line).first(colon))) {
            return false;
        }
        out.fields.append({line.first(colon), line.mid(colon + 1).trimmed()});
    }
    return true;
}

QByteArray requestToken(const RequestHead& head) {
    // The query stays encoded until its items are split, so an encoded "&" inside the token does
    // not cut it short. The query's token wins over the header's.
    const QUrlQuery query(QUrl::fromEncoded(head.target).query(QUrl::FullyEncoded));
    QByteArray token = query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded).toUtf8();
    const QByteArray auth = head.value("Authorization");
    if (token.isEmpty() && auth.startsWith("Bearer ")) {
        token = auth.mid(7).trimmed();
    }
    return token;
}

// An empty secret matches nothing, not even another empty one. Differences are gathered over the
// full length, so the time taken does not show where the first one lies.
bool sameSecret(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size() || a.isEmpty()) {
        return false;
    }
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

bool hostAllowed(QByteArrayView host, const QStringList& hosts, quint16 port) {
    const QUrl url(QStringLiteral("http://") + QString::fromLatin1(host));
    // A host without a port is taken to mean the policy's port.
    if (!url.isValid() || !url.userInfo().isEmpty() || !url.path().isEmpty() ||
        url.port(port) != port) {
        return false;
    }
    QString name = url.host().toLower();
    // QUrl strips the brackets of an IPv6 address; they are put back, so hosts must list "[::1]",
    // in lower case.
    if (name.contains(QLatin1Char(':'))) {
        name = QLatin1Char('[') + name + QLatin1Char(']');
    }
    return hosts.contains(name);
}

RequestVerdict judgeRequest(const RequestHead& head, const RequestPolicy& policy) {
    if (!sameSecret(requestToken(head), policy.token)) {
        return refuse(401, "token");
    }
    const QByteArray host = head.value("Host");
    // value reads only the first field, so a second Host would go unjudged; hence exactly one is
    // required.
    if (head.count("Host") != 1 || !hostAllowed(host, policy.hosts, policy.port)) {
        return refuse(403, "host");
    }
    if (head.count("Origin") > 1 || !originAllowed(head.value("Origin"), host)) {
        return refuse(403, "origin");
    }
    RequestVerdict v;
    const QByteArray encoding = head.value("Transfer-Encoding");
    const int lengths = head.count("Content-Length");
    if (!encoding.isEmpty()) {
        // Both a length and chunks, or another coding, would be read two ways.
        if (lengths > 0 || head.count("Transfer-Encoding") > 1 ||
            encoding.compare("chunked", Qt::CaseInsensitive) != 0) {
            return refuse(400, "bad-request");
        }
        v.chunked = true;
    } else if (lengths > 0) {
        bool ok = false;
        const QByteArray text = head.value("Content-Length");
        const qint64 n = text.toLongLong(&ok);
        // toLongLong takes "+5" as 5, and "+" is a token character, so the sign needs its own
        // test.
        if (lengths > 1 || !ok || n < 0 || !allToken(text) || text.startsWith('+')) {
            return refuse(400, "bad-request");
        }
        if (n > policy.maxBody) {
            return refuse(413, "too-large");
        }
        v.bodyBytes = n;
    }
    const QByteArray connection = head.value("Connection");
    v.upgrade = hasToken(connection, "upgrade") &&
                head.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
    if (v.upgrade && !head.target.startsWith(policy.streamPath)) {
        return refuse(400, "bad-request");
    }
    // HTTP/1.1 stays open unless told to close; HTTP/1.0 closes unless asked to keep alive.
    v.close = hasToken(connection, "close") ||
              (head.version == "HTTP/1.0" && !hasToken(connection, "keep-alive"));
    return v;
}

} // namespace evo
