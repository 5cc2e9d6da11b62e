#pragma once
// The user's answer to an approval. Only the three known words are sent; anything else is
// refused rather than taken as a permission.
#include <QString>
#include <optional>

namespace osvara::chat {

enum class ApprovalDecision { allowOnce, allowAlways, deny };

// Trimmed and lower-cased "allow-once", "allow-always" or "deny"; nothing otherwise.
std::optional<ApprovalDecision> approvalDecisionFromText(const QString &text);
// The wire word of a decision.
QString approvalDecisionText(ApprovalDecision decision);

} // namespace osvara::chat
