/*
 * Builds the steps of a menu flow. Each factory starts from a default step, whose kind is None,
 * and fills only the fields its kind uses, so the others stay empty and steps compare equal by
 * content.
 */
#include "feature/chat/controller/history/history_menu_step.h"

namespace osvara::chat {

HistoryMenuStep HistoryMenuStep::menu(QList<SidebarContextMenuItem> entries)
{
    HistoryMenuStep step;
    // Still of kind None, so callers need not check for an empty list.
    if (entries.isEmpty())
        return step;
    step.kind = HistoryMenuStepKind::Menu;
    step.entries = std::move(entries);
    return step;
}

HistoryMenuStep HistoryMenuStep::prompt(QString title, QString hint, QString initial)
{
    HistoryMenuStep step;
    step.kind = HistoryMenuStepKind::Prompt;
    step.title = std::move(title);
    step.text = std::move(hint);
    step.value = std::move(initial);
    return step;
}

HistoryMenuStep HistoryMenuStep::confirmation(QString title, QString message)
{
    HistoryMenuStep step;
    step.kind = HistoryMenuStepKind::Confirmation;
    step.title = std::move(title);
    step.text = std::move(message);
    return step;
}

} // namespace osvara::chat
