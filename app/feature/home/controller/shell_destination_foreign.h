#pragma once
// The shell's destinations as the shell's views name them: ShellDestination.Work.
#include "core/routes/shell_destination.h"

#include <QtQml/qqmlregistration.h>

namespace osvara::home::shell_destination_foreign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(osvara::core::shell_destination)
QML_NAMED_ELEMENT(ShellDestination)
} // namespace osvara::home::shell_destination_foreign
