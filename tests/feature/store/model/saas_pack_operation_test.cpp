// The pack operation record: defaults, the integer rule, the clamped percentage, the error object
// and the state table.
#include "feature/store/model/saas_pack_operation.h"
#include "feature/store/model/service_detail_route_args.h"
#include "store_fake_transport.h"

#include <QVariantMap>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using storetest::object;

namespace {

// Goes through the same fromJson path as a server reply, so the cases below can be written as JSON
// text.
SaasPackOperation readOperation(const char *json)
{
    return SaasPackOperation::fromJson(object(json));
}

TEST(SaasPackOperation, DefaultsOfAnEmptyObject)
{
    // With no state sent the operation counts as queued, which is why it is both running and
    // cancellable below.
    const SaasPackOperation o = readOperation("{}");
    EXPECT_EQ(o.operationId(), u""_s);
    EXPECT_EQ(o.packId(), u""_s);
    EXPECT_EQ(o.kind(), u""_s);
    EXPECT_EQ(o.state(), u"queued"_s);
    EXPECT_EQ(o.generation(), 0);
    EXPECT_EQ(o.downloadedBytes(), 0);
    // A missing total stays absent rather than 0, so an unknown size can be told from an empty
    // download. The downloaded count does default to 0.
    EXPECT_FALSE(o.totalBytes());
    EXPECT_FALSE(o.percentage());
    EXPECT_FALSE(o.code());
    EXPECT_TRUE(o.isRunning());
    EXPECT_TRUE(o.canCancel());
}

// Each case sets one JSON field and lists the expected value of all three, so it also shows that
// the other two keep their defaults.
struct FieldCase {
    // Becomes the suffix of the test's name, so it must be unique in the list and use only
    // letters, digits and underscores.
    const char *name;
    const char *json;
    std::optional<double> percentage;
    qint64 generation;
    std::optional<qint64> totalBytes;
};

class OperationFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(OperationFields, FollowTheirRules)
{
    const SaasPackOperation o = readOperation(GetParam().json);
    // Compared as optionals, so an absent percentage and one of 0 are different results.
    EXPECT_EQ(o.percentage(), GetParam().percentage);
    EXPECT_EQ(o.generation(), GetParam().generation);
    EXPECT_EQ(o.totalBytes(), GetParam().totalBytes);
}

// Percentages are clamped to 0 to 100, so 130 gives 100 and -3.5 gives 0, while a text gives none.
// Whole numbers are read more loosely: the text "7" gives 7, 7.9 is cut to 7, and a word or list
// gives 0. For the total, null means absent but an unreadable word gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperationFields,
    ::testing::Values(FieldCase{"percentageAbove", R"({"percentage":130})", 100.0, 0, std::nullopt},
                      FieldCase{"percentageText", R"({"percentage":"40"})", std::nullopt, 0, std::nullopt},
                      FieldCase{"percentageBelow", R"({"percentage":-3.5})", 0.0, 0, std::nullopt},
                      FieldCase{"percentageReal", R"({"percentage":42.5})", 42.5, 0, std::nullopt},
                      FieldCase{"generationText", R"({"generation":"7"})", std::nullopt, 7, std::nullopt},
                      FieldCase{"generationWord", R"({"generation":"x"})", std::nullopt, 0, std::nullopt},
                      FieldCase{"generationReal", R"({"generation":7.9})", std::nullopt, 7, std::nullopt},
                      FieldCase{"generationList", R"({"generation":[7]})", std::nullopt, 0, std::nullopt},
                      FieldCase{"totalNull", R"({"totalBytes":null})", std::nullopt, 0, std::nullopt},
                      FieldCase{"totalText", R"({"totalBytes":"12"})", std::nullopt, 0, 12},
                      FieldCase{"totalWord", R"({"totalBytes":"lots"})", std::nullopt, 0, 0}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(SaasPackOperation, TextsFromAnyScalarAndTheErrorObject)
{
    // Numbers are accepted where text is expected, so the id 12 and stage 3 arrive as "12" and
    // "3". The null cause code stays absent instead of becoming empty text.
    const SaasPackOperation o = readOperation(
        R"({"operationId":12,"packId":"p1","kind":"enable","state":"failed",
            "error":{"code":"RUNTIME_DISCONNECTED","message":"gone","stage":3,"causeCode":null}})");
    EXPECT_EQ(o.operationId(), u"12"_s);
    EXPECT_EQ(o.code(), std::optional<QString>(u"RUNTIME_DISCONNECTED"_s));
    EXPECT_EQ(o.message(), std::optional<QString>(u"gone"_s));
    EXPECT_EQ(o.stage(), std::optional<QString>(u"3"_s));
    EXPECT_FALSE(o.causeCode());
    EXPECT_TRUE(o.isTerminal());

    // An error that is not an object is ignored completely. Its text is not used as the message.
    const SaasPackOperation notObject = readOperation(R"({"error":"boom"})");
    EXPECT_FALSE(notObject.code());
    EXPECT_FALSE(notObject.message());
    EXPECT_FALSE(notObject.stage());
    EXPECT_FALSE(notObject.causeCode());
}

// One state name with the two answers expected for it. Whether it is running is not listed,
// because it must be the opposite of terminal.
struct StateCase {
    const char *state;
    bool terminal;
    bool cancellable;
};

class OperationStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(OperationStates, TerminalAndCancellable)
{
    // The state is pasted into the JSON without escaping, so the names in the table must not
    // contain quotes or backslashes.
    const SaasPackOperation o = SaasPackOperation::fromJson(
        object((R"({"state":")" + std::string(GetParam().state) + R"("})").c_str()));
    EXPECT_EQ(o.isTerminal(), GetParam().terminal);
    // Running is defined by not being terminal, so a state can never be both or neither.
    EXPECT_EQ(o.isRunning(), !GetParam().terminal);
    EXPECT_EQ(o.canCancel(), GetParam().cancellable);
}

// Activating is the one known state that is running but can no longer be cancelled. An unknown
// name such as "paused" is treated the same way, and since names are case-sensitive "READY" is
// unknown too and does not end the operation.
INSTANTIATE_TEST_SUITE_P(
    Table, OperationStates,
    ::testing::Values(StateCase{"queued", false, true}, StateCase{"waiting_for_runtime", false, true},
                      StateCase{"starting_runtime", false, true}, StateCase{"resolving", false, true},
                      StateCase{"downloading", false, true}, StateCase{"verifying", false, true},
                      StateCase{"extracting", false, true}, StateCase{"health_checking", false, true},
                      StateCase{"activating", false, false}, StateCase{"ready", true, false},
                      StateCase{"failed", true, false}, StateCase{"cancelled", true, false},
                      StateCase{"paused", false, false}, StateCase{"READY", false, false}));

// --- detail route arguments ---

struct RouteCase {
    const char *name;
    // Held as a QVariant because route arguments can be a map, a plain value, nothing at all or
    // the route's own type.
    QVariant arguments;
    std::optional<QString> packId;
};

class DetailRouteArgs : public ::testing::TestWithParam<RouteCase> {};

TEST_P(DetailRouteArgs, FromObject)
{
    const auto args = ServiceDetailRouteArgs::fromObject(GetParam().arguments);
    // Reduces the result to its pack id, so refused arguments and accepted ones can be compared
    // with a single expected value.
    EXPECT_EQ(args ? std::optional<QString>(args->packId()) : std::nullopt, GetParam().packId);
}

// Ids are trimmed and numbers become text, so "  p1 " gives p1 and 42 gives "42". A missing, blank
// or list value is refused, as is a plain text. The last case dereferences forPack directly, which
// needs an id that is not blank; " p2 " qualifies and is trimmed to p2.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetailRouteArgs,
    ::testing::Values(RouteCase{"mapPadded", QVariantMap{{u"packId"_s, u"  p1 "_s}}, u"p1"_s},
                      RouteCase{"mapNumber", QVariantMap{{u"packId"_s, 42}}, u"42"_s},
                      RouteCase{"mapWithout", QVariantMap{{u"id"_s, u"p1"_s}}, std::nullopt},
                      RouteCase{"mapBlank", QVariantMap{{u"packId"_s, u"   "_s}}, std::nullopt},
                      RouteCase{"mapList", QVariantMap{{u"packId"_s, QVariantList{u"p1"_s}}}, std::nullopt},
                      RouteCase{"plainText", QVariant(u"p1"_s), std::nullopt},
                      RouteCase{"none", QVariant(), std::nullopt},
                      RouteCase{"ownKind", QVariant::fromValue(*ServiceDetailRouteArgs::forPack(u" p2 "_s)),
                                u"p2"_s}),
    [](const auto &p) { return std::string(p.param.name); });

} // namespace
