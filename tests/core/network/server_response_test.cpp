/*
 * Checks how a server reply's JSON object is read into a response envelope. A table of small JSON
 * texts runs through one parameterized test that compares status, success, message and error with
 * what is expected, including the fallback texts. Only a status of the wrong kind makes the parse
 * fail; a wrong kind of message or error falls back to the default text. The remaining tests cover
 * the data value, equality, the server's own message and the default envelope.
 */
#include "core/network/server_response.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::core::ServerResponse;

namespace {

// Text that is not a JSON object ends up as an empty object, which still parses as an envelope
// without a status. A typo in a test's JSON therefore shows up as wrong values and not as a parse
// error.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// One row of the table. When parses is false the fields after it are not looked at.
struct EnvelopeCase {
    const char *name;
    const char *json;
    bool parses;
    // Empty for a status that is missing or null; neither makes the parse fail.
    std::optional<int> statusCode;
    bool isSuccess;
    const char *message;
    const char *error;
};

// GoogleTest finds this by its name and parameter type and prints the row's name in place of its
// raw bytes.
void PrintTo(const EnvelopeCase &c, std::ostream *os)
{
    *os << c.name;
}

class EnvelopeTest : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(EnvelopeTest, ReadsTheEnvelope)
{
    const EnvelopeCase &c = GetParam();
    const QJsonObject json = parse(c.json);
    auto r = ServerResponse::fromJson(json);
    // This has to stop the test on a mismatch, because the lines below read through the result.
    ASSERT_EQ(r.hasValue(), c.parses);
    if (!c.parses)
        return;
    EXPECT_EQ(r->statusCode(), c.statusCode);
    EXPECT_EQ(r->isSuccess(), c.isSuccess);
    EXPECT_EQ(r->message(), QString::fromUtf8(c.message));
    EXPECT_EQ(r->error(), QString::fromUtf8(c.error));
    EXPECT_EQ(r->json(), json);
}

// Success covers 200 to 299 with both ends included, so 199 and 300 fail. A status must be a whole
// number that fits an int: 201.0 reads as 201, 200.5 is refused, and 1e12 is whole but too large.
// The fallback error text begins with a space.
const EnvelopeCase envelopeCases[] = {
    {"ok", R"({"statusCode":200,"message":"Done","data":{"a":1},"error":"none"})", true, 200, true, "Done",
     "none"},
    {"lower_edge", R"({"statusCode":200})", true, 200, true, "Response received", " Please try again"},
    {"upper_edge", R"({"statusCode":299})", true, 299, true, "Response received", " Please try again"},
    {"just_above", R"({"statusCode":300})", true, 300, false, "Response received", " Please try again"},
    {"just_below", R"({"statusCode":199})", true, 199, false, "Response received", " Please try again"},
    {"missing_status", R"({"message":"hi"})", true, std::nullopt, false, "hi", " Please try again"},
    {"null_status", R"({"statusCode":null})", true, std::nullopt, false, "Response received",
     " Please try again"},
    {"numeric_message", R"({"statusCode":400,"message":42})", true, 400, false, "Response received",
     " Please try again"},
    {"list_message", R"({"statusCode":400,"message":["a"]})", true, 400, false, "Response received",
     " Please try again"},
    {"object_error", R"({"statusCode":400,"error":{"code":1}})", true, 400, false, "Response received",
     " Please try again"},
    {"whole_real_status", R"({"statusCode":201.0})", true, 201, true, "Response received",
     " Please try again"},
    {"text_status", R"({"statusCode":"200"})", false, std::nullopt, false, "", ""},
    {"fraction_status", R"({"statusCode":200.5})", false, std::nullopt, false, "", ""},
    {"bool_status", R"({"statusCode":true})", false, std::nullopt, false, "", ""},
    {"huge_status", R"({"statusCode":1e12})", false, std::nullopt, false, "", ""},
};

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EnvelopeTest, ::testing::ValuesIn(envelopeCases),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(ServerResponse, KeepsDataUnchangedAndAbsentWhenMissing)
{
    auto withList = ServerResponse::fromJson(parse(R"({"statusCode":200,"data":[1,"x",null]})"));
    ASSERT_TRUE(withList);
    // The list is kept as it came, mixed types and the null included.
    EXPECT_EQ(withList->data(), QJsonValue(QJsonArray{1, u"x"_s, QJsonValue()}));
    auto withNull = ServerResponse::fromJson(parse(R"({"statusCode":200,"data":null})"));
    EXPECT_TRUE(withNull->data().isNull());
    auto without = ServerResponse::fromJson(parse(R"({"statusCode":200})"));
    // A missing data reads as undefined and an explicit null as null, so callers can tell the two
    // apart.
    EXPECT_TRUE(without->data().isUndefined());
}

TEST(ServerResponse, EqualityFollowsJsonMessageErrorAndStatus)
{
    auto a = ServerResponse::fromJson(parse(R"({"statusCode":200,"message":"m"})"));
    auto b = ServerResponse::fromJson(parse(R"({"statusCode":200,"message":"m"})"));
    auto c = ServerResponse::fromJson(parse(R"({"statusCode":200,"message":"n"})"));
    // Differs from the first envelope only in data, which counts in the comparison because the
    // whole JSON does.
    auto d = ServerResponse::fromJson(parse(R"({"statusCode":200,"message":"m","data":1})"));
    EXPECT_EQ(*a, *b);
    EXPECT_NE(*a, *c);
    EXPECT_NE(*a, *d);
}

// Where message() would fill in Response received, serverMessage() stays empty, also for a message
// of nothing but spaces.
TEST(ServerResponse, ServerMessageIsAbsentWhenTheEnvelopeHasNone)
{
    EXPECT_EQ(ServerResponse::fromJson(parse(R"({"statusCode":400})"))->serverMessage(), std::nullopt);
    EXPECT_EQ(ServerResponse::fromJson(parse(R"({"statusCode":400,"message":"  "})"))->serverMessage(),
              std::nullopt);
    EXPECT_EQ(ServerResponse::fromJson(parse(R"({"statusCode":400,"message":"Nope"})"))->serverMessage(),
              u"Nope"_s);
}

TEST(ServerResponse, DefaultIsAnEmptyFailedEnvelope)
{
    const ServerResponse empty;
    EXPECT_FALSE(empty.isSuccess());
    // Parsing an empty object succeeds and gives the same envelope as the default constructor, one
    // without a status and hence not a success.
    EXPECT_EQ(empty, *ServerResponse::fromJson({}));
}

} // namespace
