#pragma once
// ProductEducation: the in-app lessons as the chat page and the composer drive and read them: the
// course's phase, the active lesson, the folder tip and the two flags of the composer's tips, and
// the triggers the views call. The application's form runs over the profile REST client; tests give a fake.
#include "core/async/future.h"

#include <QObject>
#include <QString>
#include <optional>

namespace osvara::core {

enum class EducationPhase { loading, idle, offered, running, completed, skipped };

enum class EducationLesson { none, chatBasics, atMiniApps, conversationHistory, scheduledTasks };

// "chat_basics", "at_mini_apps", "conversation_history", "scheduled_tasks"; empty for none.
inline QString educationLessonId(EducationLesson lesson)
{
    switch (lesson) {
    case EducationLesson::chatBasics:
        return QStringLiteral("chat_basics");
    case EducationLesson::atMiniApps:
        return QStringLiteral("at_mini_apps");
    case EducationLesson::conversationHistory:
        return QStringLiteral("conversation_history");
    case EducationLesson::scheduledTasks:
        return QStringLiteral("scheduled_tasks");
    case EducationLesson::none:
        break;
    }
    return {};
}

// The lesson of a wire id or of its camel-case name ("conversationHistory"); none for others.
inline EducationLesson educationLessonOf(const QString &name)
{
    for (auto lesson : {EducationLesson::chatBasics, EducationLesson::atMiniApps,
                        EducationLesson::conversationHistory, EducationLesson::scheduledTasks}) {
        const QString id = educationLessonId(lesson);
        QString camel;
        for (const QString &part : id.split(u'_'))
            camel += camel.isEmpty() ? part : part.left(1).toUpper() + part.mid(1);
        if (name == id || name == camel)
            return lesson;
    }
    return EducationLesson::none;
}

struct ProductEducationState {
    EducationPhase phase = EducationPhase::idle;
    bool enabled = true;
    EducationLesson activeLesson = EducationLesson::none;
    bool discoveryTipActive = false;
    bool discoveryTipSuspended = false;
    bool pickerOpened = false;       // during atMiniApps: the agent picker has opened
    bool quickActionsOpened = false; // during scheduledTasks: the quick actions are open

    // The phase is running with an active lesson.
    bool lessonRunning() const
    {
        return phase == EducationPhase::running && activeLesson != EducationLesson::none;
    }
    bool operator==(const ProductEducationState &) const = default;
};

class ProductEducation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual ProductEducationState state() const = 0;
    // Loads the progress, told whether the user has conversations, and settles the phase.
    virtual Future<Done> load(bool hasConversations) = 0;
    // Starts atMiniApps ("first_empty_chat") when enabled and offered; gives whether it started.
    virtual Future<bool> startFirstUseLessonIfEligible() = 0;
    virtual void maybeStartContextualLesson(EducationLesson lesson, const QString &source) = 0;
    virtual void composerFocused() = 0;
    virtual void miniAppPickerOpened() = 0;
    virtual void miniAppSelected() = 0;
    virtual void quickActionsOpened() = 0;
    virtual void quickActionsClosed() = 0;
    virtual void scheduledTasksOpened() = 0;
    virtual void closeLesson() = 0;
    virtual void dismissActiveDiscoveryTip() = 0;
    // The folder tip of the sidebar: shown when it may be; hidden while a chat is dragged or a
    // search is typed and shown again after; acknowledged for good ("completed" when a chat was
    // dragged into a folder, "dismissed" from its bubble).
    virtual void maybeStartDiscoveryTip() = 0;
    virtual void suspendDiscoveryTip() = 0;
    virtual void resumeDiscoveryTip() = 0;
    virtual Future<Done> acknowledgeDiscoveryTip(const QString &outcome) = 0;

signals:
    // The state changed.
    void changed();
};

} // namespace osvara::core
