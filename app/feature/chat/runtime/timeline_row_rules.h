#pragma once
// How the timeline classifies one row: its render key, whether it is the final answer of an
// assistant turn, work of a turn, a tool step, an interactive ask or a scheduled-task result.
// Texts are compared trimmed and lower-cased; a missing text counts as empty.
#include "feature/chat/model/chat_message.h"

#include <QString>
#include <optional>

namespace osvara::chat {

class ChatState;

// Trimmed and lower-cased, empty when absent.
QString lowerTrimmed(const std::optional<QString> &text);

// The content metadata value "eventType" as text, trimmed and lower-cased; empty when missing.
QString timelineEventType(const ChatMessage &row);

// The row's identity in the timeline: the trimmed stream part id, client id or id, the first
// that is not empty; otherwise sender, type (or "unknown"), creation time (or "no-time") and the
// hash of the trimmed text, joined with "-". Stable for the life of the process, never stored.
QString messageRenderKey(const ChatMessage &row);

// An agent row of agent type "tool_ask" whose metadata carries an interactive request.
bool isInteractiveAskRow(const ChatMessage &row);

// An agent row of agent type "scheduled_result", or whose text holds the task-result marker.
bool isStandaloneScheduledResult(const ChatMessage &row);

// A finished agent row without a phase that the transcript holds as the assistant's answer.
bool isCompletedUnphasedTranscriptAssistant(const ChatMessage &row);

// Whether the row is the answer of its turn. With requireExplicitFinalPhase only a row of phase
// "final_answer" is.
bool isFinalAssistantResult(const ChatMessage &row, bool requireExplicitFinalPhase = false);

// Commentary, tool, activity and work rows of an assistant turn (never a final answer).
bool isAssistantWorkMessage(const ChatMessage &row);

// A tool step, whoever sent it: the row kind contains "tool" or the event type starts "tool.".
bool isToolActivityMessage(const ChatMessage &row);

// The assistant is working on the open conversation: processing, thinking or typing, or the
// conversation is listed among the processing ones.
bool isChatTurnActive(const ChatState &state);

} // namespace osvara::chat
