#pragma once
// TimelineToolActivity: the line and icon shown for a running or finished tool call.
#include "feature/chat/runtime/activity_icon.h"

#include <QString>

namespace osvara::chat {

struct TimelineToolActivity {
    QString label; // never empty
    ActivityIcon icon = ActivityIcon::stars;

    bool operator==(const TimelineToolActivity &) const = default;
};

} // namespace osvara::chat
