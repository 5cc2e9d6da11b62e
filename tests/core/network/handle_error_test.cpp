/*
 * Checks how a failed HTTP call becomes either the server's own envelope or an exception with
 * message, category, endpoint and fingerprint. Three routes lead to the mapping: hand-built errors
 * from a table, ready-made results given to readServerResponse, and real requests over the local
 * network. The last route also covers what the client itself reports for a timeout, a failed
 * handshake and a refused port. Its scripted replies must be posted to the control path before the
 * request goes out.
 */
#include "core/http/http_client.h"
#include "core/network/handle_error.h"
#include "dev_server_suite.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace {

// A status of 0 leaves the response empty, as when no reply came. Otherwise the body is decoded
// into data: valid JSON as an object or array, other non-empty text as a string. So the HTML page
// and the cut-off JSON both end up as text, and an empty body leaves data unset.
HttpError makeError(HttpErrorKind kind, int status = 0, const QByteArray &body = {})
{
    HttpError e;
    e.kind = kind;
    e.request.method = "GET";
    e.request.path = u"/billing/balance"_s;
    if (status > 0) {
        HttpResponse r;
        r.statusCode = status;
        r.body = body;
        r.request = e.request;
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error == QJsonParseError::NoError && !doc.isNull())
            r.data = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        else if (!body.isEmpty())
            r.data = QString::fromUtf8(body);
        e.response = r;
    }
    return e;
}

struct ErrorCase {
    const char *name;
    HttpErrorKind kind;
    int status; // 0: no response
    const char *body;
    bool completes;       // with the server's envelope
    const char *message;  // envelope message, or the exception's message
    const char *category; // the exception's category
};

void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class HandleErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(HandleErrorTest, MapsTheFailure)
{
    const ErrorCase &c = GetParam();
    const HttpError error = makeError(c.kind, c.status, QByteArray(c.body));
    auto result = QentAppException::handleError(error, u"billing.credit_balance"_s);
    // Must stop here on a mismatch, since the code below reads either the value or the error by
    // it.
    ASSERT_EQ(result.hasValue(), c.completes);
    if (c.completes) {
        EXPECT_EQ(result->message(), QString::fromUtf8(c.message));
        EXPECT_FALSE(result->isSuccess());
        EXPECT_EQ(result->statusCode(), c.status);
        return;
    }
    const QentAppException &e = result.error();
    EXPECT_EQ(e.message, QString::fromUtf8(c.message));
    EXPECT_EQ(e.category, QString::fromUtf8(c.category));
    EXPECT_EQ(e.operation, u"billing.credit_balance"_s);
    if (c.status > 0)
        EXPECT_EQ(e.statusCode, c.status);
    else
        EXPECT_EQ(e.statusCode, std::nullopt);
    // The expected list is rebuilt by hand: marker, operation, the status if there is one, then
    // the kind of failure. A 502 gives the marker, billing.credit_balance, 502 and http_502; a
    // cancelled call gives the marker, the operation and cancelled. With a status the last entry
    // follows it and not the category, so the text_status_code row has the category
    // invalid_response but ends in http_400.
    QStringList fingerprint{u"{{ default }}"_s, u"billing.credit_balance"_s};
    if (c.status > 0)
        fingerprint << QString::number(c.status);
    fingerprint << (c.status > 0 ? u"http_"_s + QString::number(c.status) : QString::fromUtf8(c.category));
    EXPECT_EQ(e.fingerprint, fingerprint);
}

// An object with a numeric statusCode completes with the server's envelope for 404 and 422, and a
// missing message becomes "Response received". The 500 does not, even with a good envelope, so
// "stack trace" is kept out of the message. A text statusCode is invalid_response; a list, a page,
// broken JSON or no body gives http_ plus the status. Without a status the error kind alone picks
// message and category.
const ErrorCase errorCases[] = {
    {"envelope_404", HttpErrorKind::badResponse, 404, R"({"statusCode":404,"message":"Not here"})", true,
     "Not here", ""},
    {"envelope_without_message", HttpErrorKind::badResponse, 422, R"({"statusCode":422})", true,
     "Response received", ""},
    {"server_fault_500", HttpErrorKind::badResponse, 500, R"({"statusCode":500,"message":"stack trace"})",
     false, "sorry its our fault, please try again later.", "http_500"},
    {"text_status_code", HttpErrorKind::badResponse, 400, R"({"statusCode":"400","message":"x"})", false,
     "Error occured please try again", "invalid_response"},
    {"array_body", HttpErrorKind::badResponse, 400, R"([{"statusCode":400}])", false,
     "sorry its our fault, please try again later.", "http_400"},
    {"html_page", HttpErrorKind::badResponse, 502, "<html><body>Bad gateway</body></html>", false,
     "sorry its our fault, please try again later.", "http_502"},
    {"malformed_json", HttpErrorKind::badResponse, 400, R"({"statusCode":400,)", false,
     "sorry its our fault, please try again later.", "http_400"},
    {"empty_body", HttpErrorKind::badResponse, 503, "", false, "sorry its our fault, please try again later.",
     "http_503"},
    {"connect_timeout", HttpErrorKind::connectionTimeout, 0, "", false,
     "Please check your internet connection.", "timeout"},
    {"send_timeout", HttpErrorKind::sendTimeout, 0, "", false, "Stayed Long - Please check your network",
     "timeout"},
    {"receive_timeout", HttpErrorKind::receiveTimeout, 0, "", false,
     "Stayed Long - Please check your network", "timeout"},
    {"tls_failure", HttpErrorKind::badCertificate, 0, "", false, "Please Try again", "bad_certificate"},
    {"bad_response_no_status", HttpErrorKind::badResponse, 0, "", false,
     "sorry its our fault, please try again later.", "bad_response"},
    {"cancelled", HttpErrorKind::cancel, 0, "", false, "please try again", "cancelled"},
    {"connection_error", HttpErrorKind::connectionError, 0, "", false,
     "Please check your internet connection.", "network"},
    {"unknown", HttpErrorKind::unknown, 0, "", false, "Oops! Something went wrong, please try again later.",
     "unknown"},
};

INSTANTIATE_TEST_SUITE_P(Cases, HandleErrorTest, ::testing::ValuesIn(errorCases),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(HandleError, EndpointFallsBackToTheRequestPath)
{
    // makeError sets the path /billing/balance, which is used when no endpoint is given; a given
    // one replaces it.
    auto fallback = QentAppException::handleError(makeError(HttpErrorKind::connectionTimeout));
    EXPECT_EQ(fallback.error().endpoint, u"/billing/balance"_s);
    auto given = QentAppException::handleError(makeError(HttpErrorKind::connectionTimeout), {}, u"/given"_s);
    EXPECT_EQ(given.error().endpoint, u"/given"_s);
}

// The error does carry a request path, but an envelope that cannot be read does not fall back to
// it. The status comes from the HTTP response, as the body's "x" is no number.
TEST(HandleError, InvalidEnvelopeKeepsOnlyTheGivenEndpoint)
{
    auto result =
        QentAppException::handleError(makeError(HttpErrorKind::badResponse, 400, R"({"statusCode":"x"})"));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().endpoint.isEmpty());
    EXPECT_EQ(result.error().statusCode, 400);
}

TEST(HandleError, BlankOperationAddsNothingToTheFingerprint)
{
    // A blank operation is trimmed to nothing and left out, so just the marker and the category
    // remain.
    auto result = QentAppException::handleError(makeError(HttpErrorKind::connectionTimeout), u"   "_s);
    EXPECT_EQ(result.error().fingerprint, (QStringList{u"{{ default }}"_s, u"timeout"_s}));
}

TEST(HandleError, OperationIsTrimmedInTheFingerprint)
{
    auto result =
        QentAppException::handleError(makeError(HttpErrorKind::badResponse, 500), u"  chat.send "_s);
    EXPECT_EQ(result.error().fingerprint,
              (QStringList{u"{{ default }}"_s, u"chat.send"_s, u"500"_s, u"http_500"_s}));
}

TEST(ReadServerResponse, ReadsASuccessfulBodyAndRejectsANonEnvelope)
{
    HttpResponse ok;
    ok.statusCode = 200;
    ok.data = QJsonObject{{u"statusCode"_s, 200}, {u"data"_s, 7}};
    auto read = readServerResponse(HttpResult(ok));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isSuccess());
    EXPECT_EQ(read->data(), QJsonValue(7));

    // The copy keeps HTTP status 200, so the list body alone makes it invalid. Unlike handleError
    // above, the endpoint here is the request's path although none was given.
    HttpResponse list = ok;
    list.data = QJsonArray{1};
    list.request.path = u"/x"_s;
    auto invalid = readServerResponse(HttpResult(list), u"op"_s);
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error().category, u"invalid_response"_s);
    EXPECT_EQ(invalid.error().message, u"Error occured please try again"_s);
    EXPECT_EQ(invalid.error().endpoint, u"/x"_s);

    // An error in the result gets the same mapping as in handleError: cancel gives cancelled.
    auto failed = readServerResponse(HttpResult(unexpected(makeError(HttpErrorKind::cancel))));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().category, u"cancelled"_s);
}

// The same mapping for real replies of the stand-in backend.
class HandleErrorOverHttp : public osvara::test::DevServerSuite<> {
protected:
    // Sends one request, to the dev server unless base names another address. The wait is capped
    // at 15 seconds, well above the 3-second delay used below, and reply or error alike goes
    // through readServerResponse.
    Expected<ServerResponse, QentAppException> fetch(HttpRequest request, const QString &base = {})
    {
        HttpClient client;
        client.setBaseUrl(base.isEmpty() ? server->url().toString() : base);
        auto future = client.fetch(std::move(request));
        EXPECT_TRUE(osvara::test::waitFor([&] { return future.isFinished(); }, 15000));
        return readServerResponse(future.result(), u"test.op"_s);
    }
};

HttpRequest get(const QString &path)
{
    HttpRequest r;
    r.path = path;
    return r;
}

TEST_F(HandleErrorOverHttp, ScriptedFailuresMapToTheirCategories)
{
    struct Case {
        int status;
        QJsonValue body;
        bool completes;
        QString expected; // message
        QString category;
    };
    const Case cases[] = {
        {404,
         QJsonObject{{u"statusCode"_s, 404}, {u"message"_s, u"No such user"_s}},
         true,
         u"No such user"_s,
         {}},
        {500, QJsonObject{{u"statusCode"_s, 500}, {u"message"_s, u"internal"_s}}, false,
         u"sorry its our fault, please try again later."_s, u"http_500"_s},
        {400, QJsonObject{{u"statusCode"_s, u"400"_s}}, false, u"Error occured please try again"_s,
         u"invalid_response"_s},
        {409, QJsonArray{1, 2}, false, u"sorry its our fault, please try again later."_s, u"http_409"_s},
    };
    for (const Case &c : cases) {
        // All cases share one path, so the status in the trace tells which one failed.
        SCOPED_TRACE(c.status);
        // Sets the status and body for this path anew in each round, before the fetch that meets
        // them.
        server->post(u"/__control/fail"_s, QJsonObject{{u"method"_s, u"GET"_s},
                                                       {u"path"_s, u"/users/me"_s},
                                                       {u"status"_s, c.status},
                                                       {u"body"_s, c.body}});
        auto result = fetch(get(u"/users/me"_s));
        ASSERT_EQ(result.hasValue(), c.completes);
        if (c.completes) {
            EXPECT_EQ(result->message(), c.expected);
        } else {
            EXPECT_EQ(result.error().message, c.expected);
            EXPECT_EQ(result.error().category, c.category);
            EXPECT_EQ(result.error().statusCode, c.status);
        }
    }
}

TEST_F(HandleErrorOverHttp, ReceiveTimeoutWithoutResponse)
{
    server->post(u"/__control/fail"_s, QJsonObject{{u"method"_s, u"GET"_s},
                                                   {u"path"_s, u"/slow"_s},
                                                   {u"status"_s, 200},
                                                   {u"delayMs"_s, 3000}});
    HttpRequest r = get(u"/slow"_s);
    // The reply is held back 3000 ms against a limit of 200 ms, so the client gives up first and
    // the scripted 200 leaves no status code in the error. Connect and receive limits both map to
    // the category timeout, so the result is the same whichever runs out.
    r.receiveTimeoutMs = 200;
    r.connectTimeoutMs = 200;
    auto result = fetch(r);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().category, u"timeout"_s);
    EXPECT_EQ(result.error().endpoint, u"/slow"_s);
    EXPECT_EQ(result.error().statusCode, std::nullopt);
}

TEST_F(HandleErrorOverHttp, TlsFailureIsABadCertificate)
{
    // Speaking TLS to a plain HTTP port fails the handshake.
    auto result = fetch(get(u"/health"_s), u"https://127.0.0.1:%1"_s.arg(server->port()));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().category, u"bad_certificate"_s);
    EXPECT_EQ(result.error().message, u"Please Try again"_s);
}

TEST_F(HandleErrorOverHttp, RefusedConnectionIsANetworkFailure)
{
    // Listening without a port number makes the system pick a free one. It must be read before
    // close, which resets it; after that nobody listens there and the connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    auto result = fetch(get(u"/health"_s), u"http://127.0.0.1:%1"_s.arg(port));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().category, u"network"_s);
    EXPECT_EQ(result.error().message, u"Please check your internet connection."_s);
}

} // namespace
