/*
 * Holds the strings and numbers that the chat's REST code puts on the wire or applies to a
 * request, so that its users share one spelling. Paths start with a slash and have none at the
 * end, so they can be sent as they stand or serve as the base to which id segments are joined. The
 * values are inline, so the source files that include them share one object of each.
 */
#pragma once
// Wire strings of the chat's REST client: endpoints, query keys and fixed body values.
#include <QString>

namespace osvara::chat::netkeys {

inline const QString conversations = QStringLiteral("/conversations");
inline const QString conversationFolders = QStringLiteral("/conversation-folders");
inline const QString approvals = QStringLiteral("/approvals");
inline const QString messages = QStringLiteral("/messages");
inline const QString uploadConstraints = QStringLiteral("/uploads/constraints");
inline const QString uploadPresign = QStringLiteral("/uploads/presign");
inline const QString uploadMultipart = QStringLiteral("/uploads/multipart");
inline const QString uploadAttachments = QStringLiteral("/uploads/attachments");
inline const QString transcriptions = QStringLiteral("/transcriptions");
inline const QString linksMetadata = QStringLiteral("/links/metadata");
inline const QString usersMe = QStringLiteral("/users/me");
inline const QString creditBalance = QStringLiteral("/billing/credits/balance");
inline const QString modelStrength = QStringLiteral("/billing/model-strength");
inline const QString modelStrengthOptions = QStringLiteral("/billing/model-strength/options");
inline const QString tasks = QStringLiteral("/tasks");
inline const QString taskRuns = QStringLiteral("/task-runs");

inline const QString cursor = QStringLiteral("cursor");
inline const QString limit = QStringLiteral("limit");
inline const QString nextCursor = QStringLiteral("nextCursor");
inline const QString unreadCount = QStringLiteral("unreadCount");

inline const QString channelMobile = QStringLiteral("mobile");
inline const QString channelTypeWebsocket = QStringLiteral("websocket");

// This name is placed between quotes in the dictation form's Content-Disposition header, so it
// must hold no quote character.
inline const QString dictationFileName = QStringLiteral("dictation.m4a");

// The page size of the conversation list.
inline constexpr int conversationPageSize = 30;
// Time-outs of the requests that do not use the shared client's.
inline constexpr int transcriptionSendTimeoutMs = 45000;
inline constexpr int transcriptionReceiveTimeoutMs = 50000;
// 300000 ms gives the reply to a multipart completion five minutes.
inline constexpr int multipartCompleteReceiveTimeoutMs = 300000;

} // namespace osvara::chat::netkeys
