// The store's compact numbers and the texts an operation derives: byte sizes, counts, rating
// summaries, progress lines and friendly failures.
#include "feature/store/model/saas_pack_operation.h"
#include "feature/store/model/store_format.h"
#include "store_fake_transport.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using storetest::object;

namespace {

// Shared by the byte size and the count suites: a number and the text it must give.
struct TextCase {
    // Becomes the last part of the test's name through the lambda in each instantiation, so it
    // must be unique within its suite and hold only characters that GoogleTest allows in names.
    const char *name;
    qint64 value;
    const char16_t *text;
};

// An empty fixture of its own keeps this suite's parameters apart from those of the counts, which
// use the same case type.
class ByteSizes : public ::testing::TestWithParam<TextCase> {};
TEST_P(ByteSizes, UsePowersOf1024WithOneDecimal)
{
    EXPECT_EQ(formatByteSize(GetParam().value), QString::fromUtf16(GetParam().text));
}
// Plain bytes carry no decimal; larger units always carry one, even when it is zero. For example
// 5000 / 1024 = 4.88, shown as 4.9 KB, and 1572864 / 1048576 = 1.5 MB. The values 1023 and 1024
// sit on either side of the first switch of unit.
INSTANTIATE_TEST_SUITE_P(Cases, ByteSizes,
                         ::testing::Values(TextCase{"zero", 0, u"0 B"}, TextCase{"below", 1023, u"1023 B"},
                                           TextCase{"oneKb", 1024, u"1.0 KB"},
                                           TextCase{"fiveThousand", 5000, u"4.9 KB"},
                                           TextCase{"oneAndAHalfMb", 1572864, u"1.5 MB"},
                                           TextCase{"twoGb", 2147483648LL, u"2.0 GB"}),
                         [](const auto &p) { return std::string(p.param.name); });

class CompactCounts : public ::testing::TestWithParam<TextCase> {};
TEST_P(CompactCounts, ShortenThousandsAndMillions)
{
    EXPECT_EQ(formatCompactStoreCount(GetParam().value), QString::fromUtf16(GetParam().text));
}
// Unlike byte sizes, a zero decimal is dropped, so 1000 is 1K. Below ten units one decimal is
// kept, 9949 giving 9.9K; from there on none is, 12345 giving 12K. The unit is chosen before
// rounding, so 999999 is 999.999 thousands and reads 1000K, not 1M. Negative counts show as 0.
INSTANTIATE_TEST_SUITE_P(Cases, CompactCounts,
                         ::testing::Values(TextCase{"negative", -5, u"0"}, TextCase{"below", 999, u"999"},
                                           TextCase{"thousand", 1000, u"1K"}, TextCase{"half", 1500, u"1.5K"},
                                           TextCase{"nineNine", 9949, u"9.9K"},
                                           TextCase{"twelve", 12345, u"12K"},
                                           TextCase{"almostMillion", 999999, u"1000K"},
                                           TextCase{"million", 1000000, u"1M"},
                                           TextCase{"twoAndAHalf", 2500000, u"2.5M"}),
                         [](const auto &p) { return std::string(p.param.name); });

// Holds the metrics as JSON text, so each case also passes through the reader and can leave a
// field out.
struct SummaryCase {
    const char *name;
    const char *metrics;
    const char16_t *text;
};
class RatingSummaries : public ::testing::TestWithParam<SummaryCase> {};
// The average is shown with one decimal, and the count goes through the same short form as above,
// 1200 becoming 1.2K. If the average is absent or the count is zero the whole text is empty, not
// half filled.
TEST_P(RatingSummaries, NeedAnAverageAndRatings)
{
    EXPECT_EQ(formatAgentRatingSummary(AgentStoreMetrics::fromJson(object(GetParam().metrics))),
              QString::fromUtf16(GetParam().text));
}
INSTANTIATE_TEST_SUITE_P(
    Cases, RatingSummaries,
    ::testing::Values(SummaryCase{"full", R"({"ratingAverage":4.56,"ratingCount":1200})", u"4.6 ★ (1.2K)"},
                      SummaryCase{"few", R"({"ratingAverage":3,"ratingCount":7})", u"3.0 ★ (7)"},
                      SummaryCase{"noRatings", R"({"ratingAverage":4.5,"ratingCount":0})", u""},
                      SummaryCase{"noAverage", R"({"ratingCount":12})", u""}),
    [](const auto &p) { return std::string(p.param.name); });

struct DetailCase {
    const char *name;
    const char *operation;
    // No value means there is no detail to show. That differs from an empty text, which a failure
    // without any error data gives, so the two must not be merged.
    std::optional<QString> detail;
};
class ProgressDetails : public ::testing::TestWithParam<DetailCase> {};
TEST_P(ProgressDetails, FollowTheStateAndTheError)
{
    // Compares the optionals themselves, so a missing detail and an empty one count as different.
    EXPECT_EQ(SaasPackOperation::fromJson(object(GetParam().operation)).progressDetail(), GetParam().detail);
}
// While downloading, a total of zero falls back to the bytes so far, and with no bytes either
// there is no detail. For failures, codes match in any letter case, and a token failure is still
// known with a suffix on its code. A cause outranks the token text: EAI_AGAIN gives the DNS
// wording. For an unlisted code the cause, trimmed and in any case, is joined with the stage,
// layer_pull reading "layer pull"; a stage without a cause leaves the error's own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressDetails,
    ::testing::Values(
        DetailCase{"waiting", R"({"state":"waiting_for_runtime"})",
                   u"Installation will continue when the runtime is available."_s},
        DetailCase{"ofTotal", R"({"state":"downloading","downloadedBytes":1572864,"totalBytes":41943040})",
                   u"1.5 MB of 40.0 MB"_s},
        DetailCase{"zeroTotal", R"({"state":"downloading","downloadedBytes":5000,"totalBytes":0})",
                   u"4.9 KB downloaded"_s},
        DetailCase{"nothingYet", R"({"state":"downloading","totalBytes":0})", std::nullopt},
        DetailCase{"verifying", R"({"state":"verifying","downloadedBytes":5000})", std::nullopt},
        DetailCase{"disk", R"({"state":"failed","error":{"code":"INSUFFICIENT_DISK_SPACE"}})",
                   u"There is not enough free space in your runtime to install this Agent."_s},
        DetailCase{"digest", R"({"state":"failed","error":{"code":"oci_manifest_digest_mismatch"}})",
                   u"The downloaded artifact did not pass integrity verification."_s},
        DetailCase{
            "tokenLowerCaseDns",
            R"({"state":"failed","error":{"code":"oci_token_request_failed","causeCode":"EAI_AGAIN"}})",
            u"Agent delivery failed: DNS lookup failed."_s},
        DetailCase{"tokenStageOnly",
                   R"({"state":"failed","error":{"code":"OCI_TOKEN_REQUEST_FAILED_TIMEOUT","stage":"pull"}})",
                   u"Artifact authorization expired or could not be renewed."_s},
        DetailCase{
            "unlistedStageCause",
            R"({"state":"failed","error":{"code":"X","message":"m","stage":"layer_pull","causeCode":" econnreset "}})",
            u"Agent delivery failed during layer pull: the connection was reset."_s},
        DetailCase{"unlistedStageOnly",
                   R"({"state":"failed","error":{"code":"X","message":"m","stage":"pull"}})", u"m"_s},
        DetailCase{"unlistedOtherCause", R"({"state":"failed","error":{"causeCode":"EPIPE"}})",
                   u"Agent delivery failed: connection error EPIPE."_s},
        DetailCase{"certificate",
                   R"({"state":"failed","error":{"stage":"fetch","causeCode":"CERT_HAS_EXPIRED"}})",
                   u"Agent delivery failed during fetch: TLS certificate validation failed."_s},
        DetailCase{"nothing", R"({"state":"failed"})", u""_s},
        DetailCase{"restarted", R"({"state":"failed","error":{"code":"RUNTIME_RESTARTED_DURING_OPERATION"}})",
                   u"The runtime restarted while applying this Agent."_s}),
    [](const auto &p) { return std::string(p.param.name); });

// Retrying needs both a failed state and one of the listed kinds. Determinate progress needs both
// a downloading state and a percentage. The negative checks below each break just one half of a
// pair.
TEST(SaasPackOperation, RetriesOnlyFailuresOfKnownKindsAndKnowsDeterminateProgress)
{
    for (const char *kind : {"enable", "disable", "sync", "update", "rollback"}) {
        // The kind is pasted in without escaping, which holds because the names in the list are
        // plain letters.
        const QString json = uR"({"state":"failed","kind":")"_s + QString::fromLatin1(kind) + u"\"}"_s;
        // The byte array is a temporary that lives until the end of this full expression, so its
        // pointer is valid during the parse. Keeping the pointer in a variable of its own would
        // leave it dangling.
        EXPECT_TRUE(SaasPackOperation::fromJson(object(json.toUtf8().constData())).canRetry()) << kind;
    }
    EXPECT_FALSE(SaasPackOperation::fromJson(object(R"({"state":"failed","kind":"install"})")).canRetry());
    // Enable is a kind that can be retried, so it is the cancelled state alone that rules this one
    // out.
    EXPECT_FALSE(SaasPackOperation::fromJson(object(R"({"state":"cancelled","kind":"enable"})")).canRetry());
    EXPECT_TRUE(SaasPackOperation::fromJson(object(R"({"state":"downloading","percentage":3})"))
                    .hasDeterminateProgress());
    EXPECT_FALSE(SaasPackOperation::fromJson(object(R"({"state":"downloading"})")).hasDeterminateProgress());
    // A percentage left in the record after the download does not count once the state has moved
    // on to verifying.
    EXPECT_FALSE(SaasPackOperation::fromJson(object(R"({"state":"verifying","percentage":3})"))
                     .hasDeterminateProgress());
}

} // namespace
