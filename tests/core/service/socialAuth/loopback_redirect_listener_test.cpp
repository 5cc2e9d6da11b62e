// The loopback listener that receives the provider's redirect: what it hands over, and what it
// answers without handing anything over (another path, an oversized or malformed request).
#include "core/service/socialAuth/loopback_redirect_listener.h"
#include "wait.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::session::LoopbackRedirectListener;
using osvara::test::waitFor;

namespace {

// Gives each test a listener of its own, already listening, and a spy on what it hands over.
class LoopbackRedirectListenerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(listener.listen()); }

    // Sends the raw request and returns the status line of the answer (empty when none came).
    QByteArray exchange(const QByteArray &request)
    {
        QTcpSocket socket;
        // The port is taken from redirectUri() once the listener is listening, so the test sends
        // to the address a provider would be given.
        socket.connectToHost(QHostAddress::LocalHost, quint16(listener.redirectUri().port()));
        if (!socket.waitForConnected(5000))
            return {};
        socket.write(request);
        QByteArray answer;
        // An answer may arrive in pieces, so each check adds what has come in. The wait ends at
        // the blank line after the headers, or when the connection closes without one.
        waitFor([&] {
            answer += socket.readAll();
            return answer.contains("\r\n\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
        });
        // Without a line end indexOf() gives -1 and left() returns an empty array, which is how a
        // missing answer shows.
        return answer.left(answer.indexOf("\r\n"));
    }

    LoopbackRedirectListener listener{u"/oauth2/callback"_s};
    // Declared after the listener because members are built in this order and the spy connects to
    // it.
    QSignalSpy redirected{&listener, &LoopbackRedirectListener::redirected};
};

TEST_F(LoopbackRedirectListenerTest, TheExpectedPathHandsOverQueryAndPostedForm)
{
    EXPECT_EQ(listener.redirectUri().host(), u"127.0.0.1"_s);
    // The query is percent-encoded: "c%201" has to arrive as "c 1".
    EXPECT_EQ(exchange("GET /oauth2/callback?code=c%201&state=s HTTP/1.1\r\nHost: x\r\n\r\n"),
              "HTTP/1.1 200 OK");
    ASSERT_TRUE(waitFor([&] { return redirected.count() == 1; }));
    auto parameters = redirected.at(0).at(0).value<QHash<QString, QString>>();
    EXPECT_EQ(parameters.value(u"code"_s), u"c 1"_s);
    EXPECT_EQ(parameters.value(u"state"_s), u"s"_s);

    // The same parameters sent as a form in the body. The length is computed from the text, and
    // "%7B%22x%22%3A1%7D" decodes to {"x":1}.
    const QByteArray form = "state=s2&id_token=a.b.c&user=%7B%22x%22%3A1%7D";
    EXPECT_EQ(exchange("POST /oauth2/callback HTTP/1.1\r\nContent-Length: " +
                       QByteArray::number(form.size()) + "\r\n\r\n" + form),
              "HTTP/1.1 200 OK");
    ASSERT_TRUE(waitFor([&] { return redirected.count() == 2; }));
    parameters = redirected.at(1).at(0).value<QHash<QString, QString>>();
    EXPECT_EQ(parameters.value(u"state"_s), u"s2"_s);
    EXPECT_EQ(parameters.value(u"user"_s), u"{\"x\":1}"_s);
}

// A raw request and the status line it must get; the name goes into the trace of a failure.
struct RefusedCase {
    const char *name;
    QByteArray request;
    QByteArray status;
};

TEST_F(LoopbackRedirectListenerTest, RequestsItRefusesHandNothingOver)
{
    // The path must match as a whole, since "/oauth2/callback/x" gets 404. Size is refused in
    // three ways: 71680 bytes of request line without an end, 10000000 bytes announced with just 7
    // sent, and 70000 bytes announced and sent.
    const RefusedCase cases[] = {
        {"another path", "GET /favicon.ico?code=c&state=s HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"a longer path", "GET /oauth2/callback/x?code=c&state=s HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"another method", "DELETE /oauth2/callback?code=c&state=s HTTP/1.1\r\n\r\n",
         "HTTP/1.1 404 Not Found"},
        {"headers that never end", "GET /oauth2/callback?code=" + QByteArray(70 * 1024, 'a'),
         "HTTP/1.1 413 Payload Too Large"},
        {"a body announced beyond the limit",
         "POST /oauth2/callback HTTP/1.1\r\nContent-Length: 10000000\r\n\r\nstate=s",
         "HTTP/1.1 413 Payload Too Large"},
        {"a body sent beyond the limit",
         "POST /oauth2/callback HTTP/1.1\r\nContent-Length: 70000\r\n\r\n" + QByteArray(70000, 'a'),
         "HTTP/1.1 413 Payload Too Large"},
        {"a negative length", "POST /oauth2/callback HTTP/1.1\r\nContent-Length: -4\r\n\r\nstate=s",
         "HTTP/1.1 400 Bad Request"},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exchange(c.request), c.status);
    }
    // A good redirect after all of them is still handed over, and it is the only one.
    EXPECT_EQ(exchange("GET /oauth2/callback?state=s HTTP/1.1\r\n\r\n"), "HTTP/1.1 200 OK");
    ASSERT_TRUE(waitFor([&] { return redirected.count() == 1; }));
    // Gives events still queued a chance to run, so a late redirect from a refused request would
    // show up in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(redirected.count(), 1);
}

} // namespace
