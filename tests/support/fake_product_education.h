/*
 * Views report what the user did, and each report becomes a line in `calls`. Views read the state
 * back through state() and learn of changes through the changed signal. By default the reports
 * leave the state alone, so a test places it with set(); with `live` on, some of them also move
 * it. Each such move copies the current state, edits the copy and hands it to set(), so one step
 * gives one signal.
 */
#pragma once
// Lessons that record each trigger the views call ("focused", "pickerOpened", "selected", ...) and
// hold the state a test sets.
#include "core/education/product_education.h"

#include <QStringList>

namespace osvara::test {

using namespace Qt::StringLiterals;

class FakeEducation final : public core::ProductEducation {
public:
    core::ProductEducationState now;
    QStringList calls;
    // When set, a contextual lesson starts at once, and the quick actions' opening and closing
    // and the folder tip's steps reach the state, as the real lessons do.
    bool live = false;

    // Replaces the whole state and signals even when nothing differs. The state is stored first,
    // so slots that call state() see the new one.
    void set(core::ProductEducationState next)
    {
        now = next;
        emit changed();
    }
    core::ProductEducationState state() const override { return now; }
    core::Future<core::Done> load(bool) override { return core::Future<core::Done>::ready({}); }
    core::Future<bool> startFirstUseLessonIfEligible() override { return core::Future<bool>::ready(false); }
    void maybeStartContextualLesson(core::EducationLesson lesson, const QString &source) override
    {
        // The lesson is written by its id and followed by the source, joined with colons.
        calls << u"contextual:"_s + core::educationLessonId(lesson) + u":"_s + source;
        // A running lesson is not replaced: a second trigger is recorded but leaves the state as
        // it is.
        if (live && now.activeLesson == core::EducationLesson::none) {
            core::ProductEducationState next = now;
            next.phase = core::EducationPhase::running;
            next.activeLesson = lesson;
            // Clears what an earlier lesson may have left, so the new one starts with the quick
            // actions closed.
            next.quickActionsOpened = false;
            set(next);
        }
    }
    void composerFocused() override { calls << u"focused"_s; }
    void miniAppPickerOpened() override
    {
        // Repeats in a row collapse into one line. Opened, opened, selected, opened is recorded as
        // three lines, not four.
        if (calls.isEmpty() || calls.last() != u"pickerOpened"_s)
            calls << u"pickerOpened"_s;
    }
    void miniAppSelected() override { calls << u"selected"_s; }
    void quickActionsOpened() override
    {
        calls << u"quickOpened"_s;
        setQuickActionsOpened(true);
    }
    void quickActionsClosed() override
    {
        calls << u"quickClosed"_s;
        setQuickActionsOpened(false);
    }
    void scheduledTasksOpened() override { calls << u"scheduled"_s; }
    void closeLesson() override { calls << u"close"_s; }
    void dismissActiveDiscoveryTip() override { calls << u"dismissTip"_s; }
    void maybeStartDiscoveryTip() override
    {
        calls << u"startTip"_s;
        // A suspended tip does not start anew; it has to come back through resumeDiscoveryTip().
        if (live && !now.discoveryTipActive && !now.discoveryTipSuspended) {
            core::ProductEducationState next = now;
            next.discoveryTipActive = true;
            set(next);
        }
    }
    void suspendDiscoveryTip() override
    {
        calls << u"suspendTip"_s;
        // Only a tip on screen can be suspended, so a suspend with no tip does not let a later
        // resume bring one up.
        if (live && now.discoveryTipActive) {
            core::ProductEducationState next = now;
            next.discoveryTipActive = false;
            next.discoveryTipSuspended = true;
            set(next);
        }
    }
    void resumeDiscoveryTip() override
    {
        calls << u"resumeTip"_s;
        if (live && now.discoveryTipSuspended) {
            core::ProductEducationState next = now;
            next.discoveryTipActive = true;
            next.discoveryTipSuspended = false;
            set(next);
        }
    }
    core::Future<core::Done> acknowledgeDiscoveryTip(const QString &outcome) override
    {
        calls << u"acknowledgeTip:"_s + outcome;
        // Ends the tip whether it was showing or suspended, so a later resume does nothing and a
        // new start is possible.
        if (live) {
            core::ProductEducationState next = now;
            next.discoveryTipActive = false;
            next.discoveryTipSuspended = false;
            set(next);
        }
        return core::Future<core::Done>::ready({});
    }

private:
    void setQuickActionsOpened(bool open)
    {
        // Opening or closing the quick actions matters to the scheduled tasks lesson alone; under
        // other lessons the call is just recorded.
        if (!live || now.activeLesson != core::EducationLesson::scheduledTasks)
            return;
        core::ProductEducationState next = now;
        next.quickActionsOpened = open;
        set(next);
    }
};

} // namespace osvara::test
