/*
 * Turns window width and user input into one sidebar width: the setters store raw values and emit
 * one shared signal, and the getters apply the limits on each read.
 */
#include "feature/home/controller/desktop_workspace_state.h"

#include "feature/home/controller/desktop_edit_command.h"

#include <algorithm>

namespace osvara::home {

void DesktopWorkspaceState::setAvailableWidth(qreal width)
{
    // The added 1 makes the relative comparison usable at 0, the starting width.
    if (qFuzzyCompare(width + 1, _availableWidth + 1))
        return;
    _availableWidth = width;
    emit changed();
}

qreal DesktopWorkspaceState::maximumWidth() const
{
    return std::min(_availableWidth * 0.38, largestWidth);
}

qreal DesktopWorkspaceState::sidebarWidth() const
{
    if (!shownExpanded())
        return railWidth;
    // A window too narrow for the minimum still shows the minimum.
    return std::clamp(_sidebarWidth, minimumWidth, std::max(minimumWidth, maximumWidth()));
}

void DesktopWorkspaceState::toggle()
{
    if (!wide())
        return;
    _sidebarExpanded = !_sidebarExpanded;
    emit changed();
}

void DesktopWorkspaceState::drag(qreal distance)
{
    if (_sidebarExpanded) {
        const qreal w = _sidebarWidth + distance;
        if (w >= minimumWidth) {
            // std::clamp needs ordered bounds: at 600 wide the maximum is 228, so std::max lifts
            // it to 232.
            _sidebarWidth = std::clamp(w, minimumWidth, std::max(minimumWidth, maximumWidth()));
        } else {
            // Dragging below 232 collapses to the rail and resets the width, so the next toggle
            // opens at 312.
            _sidebarExpanded = false;
            _sidebarWidth = defaultWidth;
        }
    } else {
        if (distance <= 0)
            return;
        _sidebarExpanded = true;
        _sidebarWidth = dragOutBase + distance;
    }
    emit changed();
}

bool DesktopWorkspaceState::edit(int command, QObject *focusItem) const
{
    if (command < DesktopEditCommand::Undo || command > DesktopEditCommand::SelectAll)
        return false;
    return DesktopEditCommand::run(DesktopEditCommand::Value(command), focusItem);
}

} // namespace osvara::home
