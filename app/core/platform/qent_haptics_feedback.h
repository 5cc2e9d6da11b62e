#pragma once
// Haptic feedback: light and medium impacts and the selection click. A desktop has no actuator,
// so each is a no-op; tests derive to record what was asked.
namespace osvara::core {

class QentHapticsFeedback {
public:
    virtual ~QentHapticsFeedback() = default;
    virtual void light() {}
    virtual void medium() {}
    virtual void selection() {}
};

} // namespace osvara::core
