#pragma once
// DesktopWorkspaceState: the sidebar's geometry of the desktop workspace, from the window's width,
// the user's choice of expanded sidebar and the user's width. Kept in memory only; it starts
// expanded at 312 with each shell. It also runs the Edit menu's commands on the focused control.
// UI thread only.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::home {

class DesktopWorkspaceState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the shell")
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY changed FINAL)
    Q_PROPERTY(bool wide READ wide NOTIFY changed FINAL)
    Q_PROPERTY(bool shownExpanded READ shownExpanded NOTIFY changed FINAL)
    Q_PROPERTY(qreal sidebarWidth READ sidebarWidth NOTIFY changed FINAL)
    Q_PROPERTY(qreal maximumWidth READ maximumWidth NOTIFY changed FINAL)
public:
    static constexpr qreal wideFrom = 900;
    static constexpr qreal railWidth = 60;
    static constexpr qreal defaultWidth = 312;
    static constexpr qreal minimumWidth = 232;
    static constexpr qreal largestWidth = 380;
    static constexpr qreal dragOutBase = 276;

    explicit DesktopWorkspaceState(QObject *parent = nullptr) : QObject(parent) {}

    qreal availableWidth() const { return _availableWidth; }
    void setAvailableWidth(qreal width);
    // The sidebar can expand and be resized.
    bool wide() const { return _availableWidth >= wideFrom; }
    bool shownExpanded() const { return wide() && _sidebarExpanded; }
    // The smaller of 0.38 of the available width and 380.
    qreal maximumWidth() const;
    // The width the sidebar is shown at: the rail, or the user's width within its limits.
    qreal sidebarWidth() const;
    // The user's own choice and width, whatever the window shows.
    bool sidebarExpanded() const { return _sidebarExpanded; }
    qreal userWidth() const { return _sidebarWidth; }

    // Flips the user's choice; only when wide.
    Q_INVOKABLE void toggle();
    // One horizontal drag update of the resize strip (positive to the right).
    Q_INVOKABLE void drag(qreal distance);
    // A DesktopEditCommand on the control with the keyboard focus; false when it takes none.
    Q_INVOKABLE bool edit(int command, QObject *focusItem) const;

signals:
    void changed();

private:
    qreal _availableWidth = 0;
    bool _sidebarExpanded = true;
    qreal _sidebarWidth = defaultWidth;
};

} // namespace osvara::home
