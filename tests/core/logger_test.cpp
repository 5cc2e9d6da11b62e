/*
 * Loads one name twice and checks that both loggers share a category, prefixed "osvara.", with
 * debug and warning output off when NDEBUG is set.
 */
#include "core/logging/qent_logger.h"

#include <gtest/gtest.h>

using namespace osvara::core;

TEST(QentLogger, NamedCategoriesAreSharedPerName)
{
    const QentLogger a = QentLogger::load(QStringLiteral("MessageService"));
    const QentLogger b = QentLogger::load(QStringLiteral("MessageService"));
    EXPECT_EQ(&a.category(), &b.category());
    EXPECT_STREQ(a.category().categoryName(), "osvara.MessageService");
#ifdef NDEBUG
    EXPECT_FALSE(a.category().isDebugEnabled());
    EXPECT_FALSE(a.category().isWarningEnabled());
#endif
}
