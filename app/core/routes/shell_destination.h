#pragma once
// ShellDestination: the signed-in shell's four destinations, in the sidebar's order.
#include <QObject>

namespace osvara::core::shell_destination {
Q_NAMESPACE
enum class ShellDestination { Discover, Work, Scheduled, Journey };
Q_ENUM_NS(ShellDestination)
} // namespace osvara::core::shell_destination

namespace osvara::core {
using shell_destination::ShellDestination;
} // namespace osvara::core
