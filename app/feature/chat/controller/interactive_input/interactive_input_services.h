#pragma once
// What interactive input runs on: the chat it sends answers through and uploads files with (the
// composer's ports), the scheduler of its timers, haptics and the error toast.
#include "core/async/scheduler.h"
#include "core/platform/qent_haptics_feedback.h"
#include "feature/chat/controller/composer/composer_ports.h"

#include <QString>
#include <functional>

namespace osvara::chat {

struct InteractiveInputServices {
    ComposerChat *chat = nullptr;
    ComposerUploader *uploader = nullptr;
    core::Scheduler *scheduler = nullptr;
    core::QentHapticsFeedback *haptics = nullptr; // none: no haptics
    std::function<void(const QString &)> showError;
    bool reducedMotion = false;
};

} // namespace osvara::chat
