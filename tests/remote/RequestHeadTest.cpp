/*
 * Drives the request-head code and the JSON duplicate-key check with literal bytes, without
 * opening a socket. Head cases go through one helper that parses the text and then judges it
 * against a fixed policy, so one number tells unreadable, refused and accepted heads apart.
 * Separate tests pin the offset where a head ends and which JSON texts repeat a key. The tests
 * share no mutable state and can run in any order.
 */
#include <gtest/gtest.h>

#include "remote/JsonFields.h"
#include "remote/RequestHead.h"

namespace evo {

namespace {

// The literal heads below depend on these values: the token must match the one spelled in the
// cases, and the Content-Length cases sit on either side of maxBody. Changing a value here means
// changing those cases too.
RequestPolicy policy() {
    RequestPolicy p;
    p.token = "0123456789abcdef0123456789abcdef";
    p.hosts = {"127.0.0.1", "localhost", "[::1]"};
    p.port = 8765;
    p.maxBody = 4096;
    return p;
}

// Parsing comes first because judgeRequest needs a filled RequestHead. A head that fails to parse
// never reaches the policy, so -1 stays distinct from the 0 and HTTP statuses expected of judged
// heads.
RequestVerdict judge(const QByteArray& head) {
    RequestHead h;
    if (!readRequestHead(head, h)) {
        RequestVerdict v;
        v.status = -1; // does not read
        return v;
    }
    return judgeRequest(h, policy());
}

TEST(RequestHead, TheHeadAloneDecides) {
    const QByteArray t = "token=0123456789abcdef0123456789abcdef";
    struct Case {
        QByteArray head;
        int status;
    };
    // Status 0 means accepted. Apart from the 401 rows, each refused row carries the valid token,
    // so its result comes from the other flaw. An Origin must agree with the Host sent: localhost
    // is an allowed host, yet it gets 403 when Host says 127.0.0.1. A length of 4096 passes, 4097
    // gives 413, and a number too long for 64 bits gives 400 instead.
    const Case cases[] = {
        {"GET /api/state?" + t + " HTTP/1.1\r\nHost: 127.0.0.1:8765\r\n\r\n", 0},
        {"GET /api/state HTTP/1.1\r\nHost: localhost:8765\r\nAuthorization: Bearer "
         "0123456789abcdef0123456789abcdef\r\n\r\n",
         0},
        {"GET /api/state?token=%30123456789abcdef0123456789abcdef HTTP/1.1\r\nHost: "
         "[::1]:8765\r\n\r\n",
         0}, // the token as the address spells it, decoded
        {"GET /api/state?token=0123456789abcdef0123456789abcdeF HTTP/1.1\r\nHost: "
         "127.0.0.1\r\n\r\n",
         401},
        {"GET /api/state?token= HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 401},
        {"GET /api/state?" + t + " HTTP/1.1\r\nHost: 127.0.0.1:8765\r\nHost: evil\r\n\r\n", 403},
        {"GET /api/state?" + t + " HTTP/1.1\r\nHost: user@127.0.0.1:8765\r\n\r\n", 403},
        {"GET /api/state?" + t + " HTTP/1.1\r\nHost: 127.0.0.1.evil.example\r\n\r\n", 403},
        {"GET /?" + t +
             " HTTP/1.1\r\nHost: 127.0.0.1:8765\r\nOrigin: http://127.0.0.1:8765\r\n\r\n",
         0},
        {"GET /?" + t +
             " HTTP/1.1\r\nHost: 127.0.0.1:8765\r\nOrigin: http://localhost:8765\r\n\r\n",
         403},
        {"GET /?" + t + " HTTP/1.1\r\nHost: 127.0.0.1:8765\r\nOrigin: null\r\n\r\n", 403},
        {"POST /api/command?" + t + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4096\r\n\r\n",
         0},
        {"POST /api/command?" + t + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4097\r\n\r\n",
         413},
        {"POST /api/command?" + t +
             " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
             "99999999999999999999999\r\n\r\n",
         400},
        {"POST /api/command?" + t + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: -1\r\n\r\n",
         400},
        {"POST /api/command?" + t +
             " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n",
         400},
        {"POST /api/command?" + t +
             " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: gzip\r\n\r\n",
         400},
        {"GET /other?" + t +
             " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n\r\n",
         400},
        {"GET /?" + t + " HTTP/2.0\r\nHost: 127.0.0.1\r\n\r\n", -1},
        {"GET  /?" + t + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", -1},
        {"GET /?" + t + " HTTP/1.1\r\n folded: line\r\nHost: 127.0.0.1\r\n\r\n", -1},
        {"GET /?" + t + " HTTP/1.1\nHost: 127.0.0.1\r\n\r\n", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judge(c.head).status, c.status) << c.head.toStdString();
    }
    // Upgrade is second in the Connection list and WebSocket is in mixed case, so the match must
    // work per list item and ignore case.
    const RequestVerdict stream =
        judge("GET /api/stream?" + t +
              " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive, Upgrade\r\nUpgrade: "
              "WebSocket\r\n\r\n");
    EXPECT_EQ(stream.status, 0);
    EXPECT_TRUE(stream.upgrade);
    EXPECT_TRUE(
        judge("GET /?" + t + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n").close);
    // HTTP/1.0 without a Connection header must also end in close.
    EXPECT_TRUE(judge("GET /?" + t + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n").close);
    EXPECT_TRUE(judge("POST /api/command?" + t +
                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n")
                    .chunked);
}

TEST(RequestHead, TheHeadEndsAtTheEmptyLine) {
    EXPECT_EQ(requestHeadEnd("GET / HTTP/1.1\r\nHost: a\r\n"), -1);
    // The result is the offset just past the empty line: 14 characters of request line plus two
    // CRLF pairs make 18, where BODY starts.
    EXPECT_EQ(requestHeadEnd("GET / HTTP/1.1\r\n\r\nBODY"), 18);
    // The body holds backslashes followed by n, not real line feeds, so the end stays at 16 + 9 +
    // 2 = 27.
    EXPECT_EQ(requestHeadEnd("GET / HTTP/1.1\r\nHost: a\r\n\r\n{\"a\":\"\\n\\n\"}"), 27);
    // Lines ended by LF alone (printf piped to a socket) end the head there, and are refused
    // at once instead of waiting for the client's time to run out.
    const std::pair<const char*, qsizetype> bare[] = {
        {"GET / HTTP/1.1\nHost: a\n\n", 24},
        {"GET / HTTP/1.1\r\nHost: a\n\r\n", 26},
        {"GET / HTTP/1.1\r\nHost: a\r\n\nBODY", 26},
    };
    for (const auto& [head, end] : bare) {
        EXPECT_EQ(requestHeadEnd(head), end) << head;
        RequestHead h;
        // The slice uses the expected end, so this check does not depend on what requestHeadEnd
        // returned.
        EXPECT_FALSE(readRequestHead(QByteArrayView(head).first(end), h)) << head;
    }
}

TEST(JsonFields, DuplicateKeysAreFoundAtEveryDepthAsTheStringsTheySpell) {
    const std::pair<const char*, bool> cases[] = {
        {R"({"a":1,"b":2})", false},
        {R"({"a":1,"a":2})", true},
        {R"({ "a" : 1 , "\u0061" : 2 })", true},
        {R"({"a":{"a":1},"b":[{"a":1},{"a":2}]})", false},
        {R"({"a":{"b":1,"b":2}})", true},
        {R"({"a":"\"a\":","b":1})", false},
        {R"(["a","a"])", false},
    };
    for (const auto& [json, duplicate] : cases) {
        EXPECT_EQ(hasDuplicateKeys(json), duplicate) << json;
    }
}

} // namespace

} // namespace evo
