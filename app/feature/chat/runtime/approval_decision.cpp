/*
 * Two hand-written mappings between decisions and wire words; they have to agree, so that a
 * decision written as text reads back as the same decision.
 */
#include "feature/chat/runtime/approval_decision.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

std::optional<ApprovalDecision> approvalDecisionFromText(const QString &text)
{
    const QString word = text.trimmed().toLower();
    if (word == u"allow-once"_s)
        return ApprovalDecision::allowOnce;
    if (word == u"allow-always"_s)
        return ApprovalDecision::allowAlways;
    if (word == u"deny"_s)
        return ApprovalDecision::deny;
    return std::nullopt;
}

QString approvalDecisionText(ApprovalDecision decision)
{
    switch (decision) {
    case ApprovalDecision::allowOnce:
        return u"allow-once"_s;
    case ApprovalDecision::allowAlways:
        return u"allow-always"_s;
    case ApprovalDecision::deny:
        return u"deny"_s;
    }
    // Reached only by a value outside the three enumerators; approvalDecisionFromText does not
    // accept the empty text.
    return {};
}

} // namespace osvara::chat
