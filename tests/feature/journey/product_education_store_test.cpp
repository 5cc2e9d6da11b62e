// The lessons' stored record: its key per user, what reads as a record, and the steps that bring
// the server's record up to a merged one.
#include "feature/journey/product_education_store.h"

#include <QHash>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara::journey;
using namespace Qt::StringLiterals;

namespace {

// The store works only through three functions handed to it, one to read text, one to write it and
// one to name the current user, so a map can stand in for real storage. Tests follow a record from
// its key to its stored text and back. The last table then merges two records and lists the steps
// that the merged one still has to send, which needs no store at all.
struct KeyCase {
    const char *name;
    std::optional<QString> userId;
    const char *key;
};

class ProductEducationKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ProductEducationKeyTest, NamesTheRecordByTheTrimmedUserId)
{
    EXPECT_EQ(ProductEducationStore::keyFor(GetParam().userId), QString::fromLatin1(GetParam().key));
    // The store asks for the user signed in at that moment.
    std::optional<QString> user = GetParam().userId;
    // The read and write functions are left empty, so key() has to work from the user function
    // alone.
    ProductEducationStore store({{}, {}, [user] { return user; }});
    EXPECT_EQ(store.key(), QString::fromLatin1(GetParam().key));
}

// Trimming comes before the test for emptiness: " u42\t " becomes u42, while three blanks become
// nothing and share the guest key with a user who isn't signed in.
INSTANTIATE_TEST_SUITE_P(Users, ProductEducationKeyTest,
                         ::testing::Values(KeyCase{"Plain", u"u42"_s, "product_education_v1:u42"},
                                           KeyCase{"Blanks", u" u42\t "_s, "product_education_v1:u42"},
                                           KeyCase{"NoUser", std::nullopt, "product_education_v1:guest"},
                                           KeyCase{"BlankId", u"   "_s, "product_education_v1:guest"}),
                         [](const auto &param) { return std::string(param.param.name); });

// Storage in a map.
struct MapStorage {
    QHash<QString, QString> values;
    // Each call builds a new store over the same map, so what one store writes the next one reads.
    // The functions capture this, so the MapStorage must stay in place and outlive the stores it
    // gives out.
    ProductEducationStore store()
    {
        return ProductEducationStore(
            {[this](const QString &key) -> std::optional<QString> {
                 // The contains() check keeps a missing key apart from a stored empty string,
                 // which value() alone would return for both.
                 return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
             },
             [this](const QString &key, const QString &value) { values[key] = value; },
             [] { return std::optional<QString>(u"u42"_s); }});
    }
};

// An empty stored means that nothing is put under the key, which differs from storing blank text.
struct StoredCase {
    const char *name;
    std::optional<QString> stored;
    bool reads;
};

class ProductEducationStoredTest : public ::testing::TestWithParam<StoredCase> {};

TEST_P(ProductEducationStoredTest, ReadsOnlyAnObjectThatReadsAsARecord)
{
    MapStorage storage;
    if (GetParam().stored)
        storage.values[u"product_education_v1:u42"_s] = *GetParam().stored;
    const auto read = storage.store().read(u"product_education_v1:u42"_s);
    ASSERT_EQ(read.has_value(), GetParam().reads);
    if (read) {
        // The id shows that the stored content was read, since a default record has no dismissed
        // lessons.
        EXPECT_EQ(read->dismissedLessonIds, QStringList{u"at_mini_apps"_s});
    }
}

// QJsonDocument gives an empty object for broken text and for an array, and an empty object reads
// as a default record. The store therefore has to reject those before fromJson sees them, while
// the version given as text is a proper object that fromJson itself refuses.
INSTANTIATE_TEST_SUITE_P(
    Values, ProductEducationStoredTest,
    ::testing::Values(StoredCase{"Missing", std::nullopt, false}, StoredCase{"Blank", u"  "_s, false},
                      StoredCase{"NotJson", u"{progress"_s, false},
                      StoredCase{"NotAnObject", u"[\"at_mini_apps\"]"_s, false},
                      StoredCase{"VersionNotANumber", u"{\"version\":\"1\"}"_s, false},
                      StoredCase{"Record", u"{\"version\":1,\"dismissedLessonIds\":[\"at_mini_apps\"]}"_s,
                                 true}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(ProductEducationStoreTest, WritesTheRecordsJsonUnderTheGivenKey)
{
    MapStorage storage;
    ProductEducationProgress progress;
    progress.status = u"in_progress"_s;
    progress.completedLessonIds = {u"chat_basics"_s};
    progress.lastLessonId = u"chat_basics"_s;
    // The key is passed in and not taken from the current user, so a caller can hold on to one key
    // while the user changes.
    storage.store().write(u"product_education_v1:u42"_s, progress);
    ASSERT_EQ(storage.values.keys(), QStringList{u"product_education_v1:u42"_s});
    // The text is compared as a parsed object, so this check doesn't depend on key order.
    EXPECT_EQ(QJsonDocument::fromJson(storage.values.value(u"product_education_v1:u42"_s).toUtf8()).object(),
              progress.toJson());
    EXPECT_EQ(storage.store().read(u"product_education_v1:u42"_s), progress);
    EXPECT_FALSE(storage.store().read(u"product_education_v1:guest"_s));
}

// A refused record becomes a default one without a report, so the literals in the table below have
// to be valid records.
ProductEducationProgress progressOf(const char *json)
{
    return ProductEducationProgress::fromJson(QJsonDocument::fromJson(json).object())
        .value_or(ProductEducationProgress());
}

struct StepsCase {
    const char *name;
    const char *local;
    const char *server;
    QStringList steps; // "action" or "action:id"
};

class ProductEducationStepsTest : public ::testing::TestWithParam<StepsCase> {};

TEST_P(ProductEducationStepsTest, SendsWhatTheServerLacksInOrder)
{
    const auto server = progressOf(GetParam().server);
    // The server's record serves twice: as one side of the merge, then as the baseline that the
    // steps are counted from.
    const auto merged = ProductEducationProgress::merge(progressOf(GetParam().local), server);
    QStringList steps;
    for (const auto &step : merged.stepsMissingFrom(server)) {
        // A step names a lesson, a tip or neither; with neither, as for skip and complete, the
        // action stands alone without a colon.
        const QString id = step.lessonId.isEmpty() ? step.tipId : step.lessonId;
        steps << step.action + (id.isEmpty() ? QString() : u":"_s + id);
    }
    EXPECT_EQ(steps, GetParam().steps);
}

// In LessonsThenTipsThenDismissals the server already has chat_basics, so only at_mini_apps is
// sent, then the tip, then the dismissal. In EveryLessonSendsComplete the two local lessons fill
// the server's two up to four, the merged status becomes completed, and complete follows the
// lessons. A change to in_progress has no step of its own: the lesson sent to an empty server is
// enough.
INSTANTIATE_TEST_SUITE_P(
    Sides, ProductEducationStepsTest,
    ::testing::Values(
        StepsCase{"NothingMissing",
                  R"({"status":"in_progress","completedLessonIds":["chat_basics"]})",
                  R"({"status":"in_progress","completedLessonIds":["chat_basics"]})",
                  {}},
        StepsCase{"ALocalLessonOnAnEmptyServer",
                  R"({"status":"in_progress","completedLessonIds":["chat_basics"]})",
                  R"({})",
                  {u"complete_lesson:chat_basics"_s}},
        StepsCase{"LessonsThenTipsThenDismissals",
                  R"({"status":"in_progress","completedLessonIds":["at_mini_apps","chat_basics"],)"
                  R"("dismissedLessonIds":["scheduled_tasks"],"acknowledgedTipIds":["folder_drag"]})",
                  R"({"status":"in_progress","completedLessonIds":["chat_basics"]})",
                  {u"complete_lesson:at_mini_apps"_s, u"acknowledge_tip:folder_drag"_s,
                   u"dismiss_lesson:scheduled_tasks"_s}},
        StepsCase{"SkippedSendsSkipAndNotComplete",
                  R"({"status":"skipped"})",
                  R"({"status":"in_progress","completedLessonIds":["chat_basics"]})",
                  {u"skip"_s}},
        StepsCase{
            "EveryLessonSendsComplete",
            R"({"status":"in_progress","completedLessonIds":["conversation_history","scheduled_tasks"]})",
            R"({"status":"in_progress","completedLessonIds":["chat_basics","at_mini_apps"]})",
            {u"complete_lesson:conversation_history"_s, u"complete_lesson:scheduled_tasks"_s, u"complete"_s}},
        StepsCase{"ServerAheadNeedsNothing",
                  R"({})",
                  R"({"status":"completed","dismissedLessonIds":["at_mini_apps"]})",
                  {}}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
