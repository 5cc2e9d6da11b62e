// Uploading the composer's files pairs the i-th path with the i-th uploaded payload while both
// last; a failure of the pipeline comes back unchanged.
#include "feature/chat/runtime/chat_message_coordinator.h"
#include "runtime_port_stub.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Runs uploadAttachmentPaths of a coordinator whose upload step is a lambda that answers with an
// already finished future. The parameterised test hands over numbered paths and payloads in
// differing counts and looks each expected pair up by its path. The second test answers with a
// local file failure and reads the same path and message out of the result.
ChatAttachmentPayloadDto payload(const QString &id)
{
    ChatAttachmentPayloadDto p;
    p.attachmentId = id;
    p.url = u"osvara-attachment://"_s + id;
    return p;
}

// The expected size of the map is the smaller of the two counts: 3 paths with 2 payloads give 2
// entries, and so do 2 paths with 3 payloads.
struct PairingCase {
    const char *name;
    int paths;
    int payloads;
    int mapped;
};

class UploadAttachmentPaths : public ::testing::TestWithParam<PairingCase> {};

TEST_P(UploadAttachmentPaths, PairsPathsWithPayloadsByIndex)
{
    QStringList paths;
    for (int i = 0; i < GetParam().paths; ++i)
        paths << u"/tmp/file-%1.png"_s.arg(i);
    QList<ChatAttachmentPayloadDto> uploaded;
    for (int i = 0; i < GetParam().payloads; ++i)
        uploaded << payload(u"att-%1"_s.arg(i));
    // Filled by reference from inside the upload lambda, so it must live until the await below has
    // returned.
    QStringList handed;
    ChatMessageCoordinator::Rest rest;
    rest.upload = [&](const QStringList &p, const ChatUploadService::CancelTokens &,
                      ChatUploadService::Progress, ChatUploadService::StateReport,
                      const QHash<QString, QString> &) {
        handed = p;
        return core::Future<ChatUploadService::Result>::ready(ChatUploadService::Result(uploaded));
    };
    osvara::test::RuntimePortStub runtime;
    ChatMessageCoordinator coordinator(
        rest, [](const std::optional<core::ServerResponse> &) { return false; }, runtime);
    const auto result =
        osvara::test::await(coordinator.uploadAttachmentPaths(paths, {}, [](const QString &, double) {}));
    // A fatal check, because the lines after it call value(), which needs a result that holds one.
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(handed, paths);
    // The loop below looks only at the expected pairs. The size is what catches an extra entry,
    // such as one for the third path when there are 2 payloads.
    EXPECT_EQ(result.value().size(), GetParam().mapped);
    for (int i = 0; i < GetParam().mapped; ++i)
        EXPECT_EQ(result.value().value(paths.at(i)).attachmentId, u"att-%1"_s.arg(i));
}

INSTANTIATE_TEST_SUITE_P(Cases, UploadAttachmentPaths,
                         ::testing::Values(PairingCase{"fewerPayloads", 3, 2, 2},
                                           PairingCase{"fewerPaths", 2, 3, 2}, PairingCase{"equal", 2, 2, 2},
                                           PairingCase{"none", 0, 0, 0}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(UploadAttachmentPathsFailure, ThePipelinesFailureComesBackUnchanged)
{
    ChatMessageCoordinator::Rest rest;
    rest.upload = [](const QStringList &, const ChatUploadService::CancelTokens &,
                     ChatUploadService::Progress, ChatUploadService::StateReport,
                     const QHash<QString, QString> &) {
        return core::Future<ChatUploadService::Result>::ready(ChatUploadService::Result(
            core::unexpected(UploadFailure{LocalFileError{u"/tmp/a"_s, u"gone"_s}})));
    };
    osvara::test::RuntimePortStub runtime;
    ChatMessageCoordinator coordinator(
        rest, [](const std::optional<core::ServerResponse> &) { return false; }, runtime);
    const auto result = osvara::test::await(
        coordinator.uploadAttachmentPaths({u"/tmp/a"_s}, {}, [](const QString &, double) {}));
    ASSERT_FALSE(result.hasValue());
    // localFile() is a pointer that the next lines dereference, so a failure of another kind has
    // to stop the test here.
    ASSERT_NE(result.error().localFile(), nullptr);
    EXPECT_EQ(result.error().localFile()->path, u"/tmp/a"_s);
    EXPECT_EQ(result.error().localFile()->message, u"gone"_s);
}

} // namespace
