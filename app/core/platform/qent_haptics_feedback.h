#pragma once
// Haptic feedback: a desktop has no actuator, so presses produce none.
namespace osvara::core {
class QentHapticsFeedback {};
} // namespace osvara::core
