// The process-wide lifecycle: only a return to active from another state is a resume.
#include "core/platform/app_lifecycle.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using osvara::core::AppLifecycle;

TEST(AppLifecycle, OnlyAReturnToActiveIsAResume)
{
    AppLifecycle &lifecycle = AppLifecycle::instance();
    // The spies are attached after this report, so whatever state the shared instance was left in,
    // both counts start from active.
    lifecycle.report(Qt::ApplicationActive);
    QSignalSpy resumes(&lifecycle, &AppLifecycle::resumed);
    QSignalSpy changes(&lifecycle, &AppLifecycle::stateChanged);

    lifecycle.report(Qt::ApplicationActive); // already active: nothing
    EXPECT_EQ(resumes.count(), 0);
    EXPECT_EQ(changes.count(), 0);

    lifecycle.report(Qt::ApplicationInactive);
    lifecycle.report(Qt::ApplicationHidden);
    EXPECT_EQ(resumes.count(), 0);
    EXPECT_EQ(lifecycle.state(), Qt::ApplicationHidden);

    lifecycle.report(Qt::ApplicationActive);
    EXPECT_EQ(resumes.count(), 1);
    // Inactive, hidden and active make three changes; only the last is also a resume, and the
    // repeated active report at the start adds none.
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(lifecycle.state(), Qt::ApplicationActive);
}
