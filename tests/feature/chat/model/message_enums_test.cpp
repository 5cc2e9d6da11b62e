/*
 * Pins the JSON names, indexes, text form and parsing rules of the chat model's enumerations. A
 * constant is wrapped in its class before a member is called on it, so the checks go through the
 * same object that the model's code handles. Parsing comes in two kinds: status, sender, channel
 * and type match a name exactly, while the trigger goes through a table of looser spellings.
 * Unknown or absent text gives an empty optional, not a default member.
 */
#include "chat_model_test_support.h"
#include "feature/chat/model/attachment_upload_stage.h"
#include "feature/chat/model/chat_upload_phase.h"
#include "feature/chat/model/message_channel.h"
#include "feature/chat/model/message_sender.h"
#include "feature/chat/model/message_status.h"
#include "feature/chat/model/message_trigger.h"
#include "feature/chat/model/message_type.h"

using namespace osvara::chat;
using namespace Qt::StringLiterals;

TEST(MessageEnums, JsonValuesAndIndexesFollowDeclarationOrder)
{
    QStringList types;
    for (const MessageType t : MessageType::values())
        types << t.jsonValue();
    // The order counts as much as the names: indexes start at 0, so compaction, fourth in this
    // list, must have index 3 in the check below.
    EXPECT_EQ(types, (QStringList{u"text"_s, u"thinking"_s, u"notify"_s, u"compaction"_s, u"image"_s,
                                  u"video"_s, u"audio"_s, u"file"_s}));
    EXPECT_EQ(MessageType(MessageType::compaction).index(), 3);
    EXPECT_EQ(MessageStatus(MessageStatus::cancelled).jsonValue(), u"cancelled"_s);
    EXPECT_EQ(MessageTrigger(MessageTrigger::userMessage).jsonValue(), u"userMessage"_s);
    EXPECT_EQ(MessageChannel(MessageChannel::whatsapp).index(), 1);
}

TEST(MessageEnums, TextFormIsEnumerationDotMember)
{
    // The class name is part of the text, so this form differs from the bare jsonValue and cannot
    // stand in for it.
    EXPECT_EQ(MessageType(MessageType::thinking).toString(), u"MessageType.thinking"_s);
    EXPECT_EQ(MessageSender(MessageSender::user).toString(), u"MessageSender.user"_s);
    EXPECT_EQ(AttachmentUploadStage(AttachmentUploadStage::finalizing).toString(),
              u"AttachmentUploadStage.finalizing"_s);
    EXPECT_EQ(ChatUploadPhase(ChatUploadPhase::uploading).toString(), u"ChatUploadPhase.uploading"_s);
    EXPECT_EQ(ChatUploadPhase::values().size(), 3);
}

TEST(MessageEnums, FromValueIsExactForFourEnumerations)
{
    EXPECT_EQ(MessageStatus::fromValue(u"delivered"_s), MessageStatus::delivered);
    EXPECT_EQ(MessageStatus::fromValue(u"Delivered"_s), std::nullopt);
    EXPECT_EQ(MessageStatus::fromValue(u" sent"_s), std::nullopt);
    // The record reader turns this word into its streaming flag instead of a status.
    EXPECT_EQ(MessageStatus::fromValue(u"streaming"_s), std::nullopt);
    EXPECT_EQ(MessageStatus::fromValue(std::nullopt), std::nullopt);
    EXPECT_EQ(MessageSender::fromValue(u"USER"_s), std::nullopt);
    EXPECT_EQ(MessageChannel::fromValue(u"whatsapp"_s), MessageChannel::whatsapp);
    EXPECT_EQ(MessageType::fromValue(u"file"_s), MessageType::file);
}

struct TriggerCase {
    std::optional<QString> text;
    std::optional<MessageTrigger> trigger;
};

class TriggerFromValue : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerFromValue, IsTrimmedAndCaseBlind)
{
    EXPECT_EQ(MessageTrigger::fromValue(GetParam().text), GetParam().trigger);
}

// Text is trimmed and its case ignored, and both the camel and the underscore spelling count: "
// USER_MESSAGE " and "userMessage" give the same member. A hyphen is not taken for an underscore,
// and the bare prefix "user" is not enough.
INSTANTIATE_TEST_SUITE_P(Table, TriggerFromValue,
                         ::testing::Values(TriggerCase{std::nullopt, std::nullopt},
                                           TriggerCase{u"   "_s, std::nullopt},
                                           TriggerCase{u"  USER_MESSAGE "_s, MessageTrigger::userMessage},
                                           TriggerCase{u"userMessage"_s, MessageTrigger::userMessage},
                                           TriggerCase{u"agent_response"_s, MessageTrigger::agentResponse},
                                           TriggerCase{u"AgentResponse"_s, MessageTrigger::agentResponse},
                                           TriggerCase{u"agent-response"_s, std::nullopt},
                                           TriggerCase{u"user"_s, std::nullopt}));
