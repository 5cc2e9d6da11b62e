// The guarded REST call: a reply passes through, a failure of its own keeps its error, an HTTP error
// becomes the server's error response or the exception named after the guard's operation.
#include "core/network/rest_call.h"
#include "wait.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace {

// Builds the error of a server that answered with a bad status. The request is repeated in the
// response, and data is parsed from the same bytes as body so that the two agree.
HttpError httpError(int status, const QByteArray &body)
{
    HttpError e;
    e.kind = HttpErrorKind::badResponse;
    e.message = u"status "_s + QString::number(status);
    e.request.method = "GET";
    e.request.path = u"/conversations"_s;
    HttpResponse r;
    r.statusCode = status;
    r.body = body;
    r.request = e.request;
    // A body that is not a JSON object gives an empty object here instead of an error.
    r.data = QJsonDocument::fromJson(body).object();
    e.response = r;
    return e;
}

// Runs the guard over an outcome that is already there, so no network is involved. The guard gets
// a log line, the operation name and the endpoint; the last two are what an exception is expected
// to carry.
rest::CallResult callWith(EnvelopeOutcome outcome)
{
    return osvara::test::await(rest::guarded(
        Future<EnvelopeOutcome>::ready(std::move(outcome)), QentLogger::load(u"RestCallTest"_s),
        {rest::errorLine(u"fetching conversations"_s), u"conversations.list"_s, u"/conversations"_s}));
}

} // namespace

TEST(RestCall, AReplyPassesThrough)
{
    const auto reply =
        ServerResponse::fromJson(QJsonDocument::fromJson(R"({"statusCode":200,"message":"ok"})").object());
    ASSERT_TRUE(reply.hasValue());
    // The result has two layers: the outer one tells success from exception, the inner one whether
    // there is a response at all.
    const rest::CallResult result = callWith(std::optional<ServerResponse>(reply.value()));
    ASSERT_TRUE(result.hasValue());
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->message(), u"ok"_s);
    // No response is still a success, so callers have to check the inner optional before they use
    // it.
    EXPECT_FALSE(callWith(std::optional<ServerResponse>()).value().has_value());
}

TEST(RestCall, AFailureOfItsOwnKeepsItsError)
{
    const rest::CallResult result =
        callWith(unexpected(RestFailure::invalid(u"the reply is not a JSON object"_s, u"/conversations"_s)));
    ASSERT_FALSE(result.hasValue());
    // The category set by the failure must survive; the guard may not turn it into an http one.
    EXPECT_EQ(result.error().category, rest::invalidResponseCategory);
    EXPECT_EQ(result.error().endpoint, u"/conversations"_s);
}

TEST(RestCall, AnHttpErrorBecomesTheServersResponseOrTheGuardsException)
{
    // A 404 with a readable envelope comes back as a value, so success of the call does not mean
    // success of the request: the caller still has to look at statusCode.
    const rest::CallResult refused =
        callWith(unexpected(RestFailure::http(httpError(404, R"({"statusCode":404,"message":"Not here"})"))));
    ASSERT_TRUE(refused.hasValue());
    ASSERT_TRUE(refused->has_value());
    EXPECT_EQ((*refused)->message(), u"Not here"_s);
    EXPECT_EQ((*refused)->statusCode(), 404);

    // A 500 becomes an exception even though its body is just as readable an envelope. The
    // category is built from the status, here http_500, and the operation is the guard's.
    const rest::CallResult fault =
        callWith(unexpected(RestFailure::http(httpError(500, R"({"statusCode":500,"message":"trace"})"))));
    ASSERT_FALSE(fault.hasValue());
    EXPECT_EQ(fault.error().category, u"http_500"_s);
    EXPECT_EQ(fault.error().operation, u"conversations.list"_s);
    EXPECT_EQ(fault.error().endpoint, u"/conversations"_s);
}
