#pragma once
// HistoryFolderTip: the sidebar history's side of the lessons' folder tip. While the list offers
// something to file (a folder and a chat outside folders, no search text, no drag, the sidebar's
// own history shown expanded) it asks for the tip 420 ms later, when all of that still holds;
// a search text hides it after the current frame, a drag hides it for its length, and a drag
// into a folder acknowledges it as completed.
#include "core/async/scheduler.h"
#include "core/education/product_education.h"

#include <QObject>
#include <functional>

namespace osvara::chat {

class HistoryFolderTip : public QObject {
    Q_OBJECT
public:
    static constexpr int startDelayMs = 420;

    struct Inputs {
        bool searchEmpty = true;
        bool hasFolders = false;
        bool hasUnfiled = false;
        bool dragging = false;
        bool sidebarShown = false;
    };

    // The education (null: none) and the scheduler outlive the tip.
    HistoryFolderTip(core::ProductEducation *education, core::Scheduler &scheduler,
                     std::function<Inputs()> inputs, QObject *parent = nullptr);
    ~HistoryFolderTip() override;

    // The list was built again or one of the inputs changed.
    void reconsider();
    void dragBegan();
    void dragCancelled();
    // A move of a chat ended; intoFolder: its target was a folder; dragged: the chat moved is the
    // one being dragged.
    void moveEnded(bool accepted, bool intoFolder, bool dragged);
    // The bubble's "Dismiss tip".
    void dismiss();

    // The bubble shows: the tip is active, no drag runs and no search text is typed.
    bool shown() const;

signals:
    void changed();

private:
    bool eligible(const Inputs &in) const;
    void cancelTimer();

    core::ProductEducation *_education;
    core::Scheduler &_scheduler;
    std::function<Inputs()> _inputs;
    core::Scheduler::TimerId _timer = 0;
    bool _suspendQueued = false;
};

} // namespace osvara::chat
