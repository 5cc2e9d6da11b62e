/*
 * Checks that decision words are trimmed and matched without regard to case, that unknown or empty
 * text yields no decision rather than a default, and that a decision turns back into its
 * lower-case word.
 */
#include "feature/chat/runtime/approval_decision.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;

namespace {

TEST(ApprovalDecisionTest, UnknownWordsAreRefused)
{
    EXPECT_EQ(approvalDecisionFromText(u"  Allow-Always "_s), ApprovalDecision::allowAlways);
    EXPECT_EQ(approvalDecisionFromText(u"deny"_s), ApprovalDecision::deny);
    EXPECT_EQ(approvalDecisionFromText(u"allow-once"_s), ApprovalDecision::allowOnce);
    EXPECT_FALSE(approvalDecisionFromText(u"yes"_s));
    EXPECT_FALSE(approvalDecisionFromText(QString()));
    EXPECT_EQ(approvalDecisionText(ApprovalDecision::allowAlways), u"allow-always"_s);
}

} // namespace
