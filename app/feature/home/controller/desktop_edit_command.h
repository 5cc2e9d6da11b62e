#pragma once
// DesktopEditCommand: the Edit menu's commands, each run on the control that holds the keyboard
// focus when that control takes it (text fields and areas take them all).
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::home {

namespace DesktopEditCommand {
Q_NAMESPACE
QML_ELEMENT
enum Value { Undo, Redo, Cut, Copy, Paste, SelectAll };
Q_ENUM_NS(Value)

// Runs the command on the target; false when there is none or it has no such command.
bool run(Value command, QObject *target);
} // namespace DesktopEditCommand

} // namespace osvara::home
