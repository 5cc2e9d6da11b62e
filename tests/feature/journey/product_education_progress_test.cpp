// The lessons' progress record: the lenient reader, the fixed writer, the merge of the local and
// the server's sides, and the phase a course rests in.
#include "feature/journey/product_education_controller.h"
#include "feature/journey/product_education_progress.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara::journey;
using osvara::core::EducationLesson;
using osvara::core::EducationPhase;
using namespace Qt::StringLiterals;

namespace {

// JSON literals are parsed into records, and the results of reading, merging, writing and
// resolving the phase are compared with expected values. This helper is the way in for nearly all
// of it: a refused object is reported with its text, and a default record takes its place so that
// the check can go on. The tables hold their inputs as text too, and no test leaves state behind
// for another.
ProductEducationProgress read(const char *json)
{
    const auto p = ProductEducationProgress::fromJson(QJsonDocument::fromJson(json).object());
    EXPECT_TRUE(p.has_value()) << json;
    return p.value_or(ProductEducationProgress());
}

TEST(ProductEducationProgressTest, ReadsLenientlyAndWritesOneForm)
{
    EXPECT_EQ(read("{}"), ProductEducationProgress());
    // Each field here is off in its own way: 1.4 is cut to 1, the repeated id is kept once, the
    // number 7 becomes the text "7", and a string where a list belongs gives an empty list. The
    // absent status falls back to not_started.
    const auto p = read(R"({"version":1.4,"completedLessonIds":["chat_basics","chat_basics",7],)"
                        R"("dismissedLessonIds":"chat_basics","lastLessonId":"at_mini_apps"})");
    EXPECT_EQ(p.version, 1);
    EXPECT_EQ(p.status, u"not_started"_s);
    EXPECT_EQ(p.completedLessonIds, (QStringList{u"chat_basics"_s, u"7"_s}));
    EXPECT_TRUE(p.dismissedLessonIds.isEmpty());
    EXPECT_EQ(p.lastLessonId, u"at_mini_apps"_s);
    // A version given as text refuses the whole record instead of falling back. fromJson is called
    // directly because read() would report the refusal as a failure.
    EXPECT_FALSE(ProductEducationProgress::fromJson(QJsonDocument::fromJson(R"({"version":"1"})").object()));
    // Five keys are the version, the status and the three lists; lastLessonId is written only when
    // it is set.
    EXPECT_EQ(ProductEducationProgress().toJson().keys().size(), 5);
    EXPECT_EQ(p.toJson().value(u"lastLessonId"_s).toString(), u"at_mini_apps"_s);
    EXPECT_EQ(read(QJsonDocument(p.toJson()).toJson().constData()), p);
}

// Both sides are JSON texts, and completed is compared in order, so a case fixes the sequence of
// the ids as well as the set.
struct MergeCase {
    const char *name;
    const char *local;
    const char *server;
    const char *status;
    QStringList completed;
};

class ProgressMergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(ProgressMergeTest, AddsTheLocalIdsToTheServersAndSettlesTheStatus)
{
    // The local side comes first and the server's second. The order matters, because the two sides
    // have different precedence for the ids and for the last lesson.
    const auto merged = ProductEducationProgress::merge(read(GetParam().local), read(GetParam().server));
    EXPECT_EQ(merged.status, QString::fromLatin1(GetParam().status));
    EXPECT_EQ(merged.completedLessonIds, GetParam().completed);
}

// In ServerOrderFirst the server's a, c come first, then the local b is added and the local a is
// dropped as already present, giving a, c, b. In EveryLessonCompletes neither side says completed,
// but two lessons from each make all four, and that settles the status. A dismissed lesson doesn't
// count as progress.
INSTANTIATE_TEST_SUITE_P(
    Sides, ProgressMergeTest,
    ::testing::Values(
        MergeCase{"LocalLessonAddsToAnEmptyServer",
                  R"({"status":"in_progress","completedLessonIds":["chat_basics"]})",
                  R"({})",
                  "in_progress",
                  {u"chat_basics"_s}},
        MergeCase{"ServerOrderFirst",
                  R"({"completedLessonIds":["b","a"]})",
                  R"({"status":"in_progress","completedLessonIds":["a","c"]})",
                  "in_progress",
                  {u"a"_s, u"c"_s, u"b"_s}},
        MergeCase{"SkippedWinsOverInProgress",
                  R"({"status":"skipped"})",
                  R"({"status":"in_progress","completedLessonIds":["chat_basics"]})",
                  "skipped",
                  {u"chat_basics"_s}},
        MergeCase{
            "EveryLessonCompletes",
            R"({"completedLessonIds":["chat_basics","at_mini_apps"]})",
            R"({"status":"in_progress","completedLessonIds":["conversation_history","scheduled_tasks"]})",
            "completed",
            {u"conversation_history"_s, u"scheduled_tasks"_s, u"chat_basics"_s, u"at_mini_apps"_s}},
        MergeCase{"DismissedAloneStaysNotStarted",
                  R"({})",
                  R"({"dismissedLessonIds":["at_mini_apps"]})",
                  "not_started",
                  {}}),
    [](const auto &param) { return std::string(param.param.name); });

struct TextCase {
    const char *name;
    const char *record;
    const char *text;
};

class ProductEducationTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ProductEducationTextTest, WritesTheKeysInTheRecordsOrder)
{
    const auto p = read(GetParam().record);
    // The comparison is byte for byte, so key order and the lack of spaces count. A QJsonObject
    // would sort its keys by name, which is why this form is checked apart from toJson().
    EXPECT_EQ(p.toJsonText(), QByteArray(GetParam().text));
    // The text reads back as the same record.
    EXPECT_EQ(read(p.toJsonText().constData()), p);
}

// LastLessonLast gives its keys shuffled to show that the input order has no effect. QuotedText
// shows that an unknown status is kept as it is and that its quote is escaped again on writing.
INSTANTIATE_TEST_SUITE_P(
    Records, ProductEducationTextTest,
    ::testing::Values(
        TextCase{"Default", "{}",
                 R"({"version":1,"status":"not_started","completedLessonIds":[],"dismissedLessonIds":[],)"
                 R"("acknowledgedTipIds":[]})"},
        TextCase{
            "LastLessonLast",
            R"({"lastLessonId":"at_mini_apps","acknowledgedTipIds":["folder_drag"],"status":"in_progress",)"
            R"("completedLessonIds":["chat_basics","at_mini_apps"],"dismissedLessonIds":["scheduled_tasks"]})",
            R"({"version":1,"status":"in_progress","completedLessonIds":["chat_basics","at_mini_apps"],)"
            R"("dismissedLessonIds":["scheduled_tasks"],"acknowledgedTipIds":["folder_drag"],)"
            R"("lastLessonId":"at_mini_apps"})"},
        TextCase{"QuotedText", R"({"status":"a\"b"})",
                 R"({"version":1,"status":"a\"b","completedLessonIds":[],"dismissedLessonIds":[],)"
                 R"("acknowledgedTipIds":[]})"}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(ProductEducationProgressTest, ALocalLastLessonWins)
{
    const auto merged =
        ProductEducationProgress::merge(read(R"({"lastLessonId":"a"})"), read(R"({"lastLessonId":"b"})"));
    EXPECT_EQ(merged.lastLessonId, u"a"_s);
    // With no local last lesson the server's is taken, so an empty local value never wipes it.
    EXPECT_EQ(ProductEducationProgress::merge(read("{}"), read(R"({"lastLessonId":"b"})")).lastLessonId,
              u"b"_s);
}

TEST(ProductEducationProgressTest, TheRestingPhase)
{
    const auto notStarted = read("{}");
    // An untouched course is offered only with true first and false last; changing either one
    // gives idle.
    EXPECT_EQ(ProductEducationController::restingPhase(true, notStarted, false), EducationPhase::offered);
    EXPECT_EQ(ProductEducationController::restingPhase(true, notStarted, true), EducationPhase::idle);
    EXPECT_EQ(ProductEducationController::restingPhase(false, notStarted, false), EducationPhase::idle);
    EXPECT_EQ(ProductEducationController::restingPhase(true, read(R"({"status":"completed"})"), false),
              EducationPhase::completed);
    EXPECT_EQ(ProductEducationController::restingPhase(true, read(R"({"status":"skipped"})"), false),
              EducationPhase::skipped);
    // A started course rests in idle, not offered, even with the arguments that would offer an
    // untouched one.
    EXPECT_EQ(ProductEducationController::restingPhase(true, read(R"({"status":"in_progress"})"), false),
              EducationPhase::idle);
}

TEST(ProductEducationProgressTest, LessonNamesReadBothForms)
{
    EXPECT_EQ(osvara::core::educationLessonOf(u"conversationHistory"_s),
              EducationLesson::conversationHistory);
    EXPECT_EQ(osvara::core::educationLessonOf(u"scheduled_tasks"_s), EducationLesson::scheduledTasks);
    // folder_drag appears in the records as a tip id, so as a lesson name it gives none, like any
    // unknown name.
    EXPECT_EQ(osvara::core::educationLessonOf(u"folder_drag"_s), EducationLesson::none);
}

} // namespace
