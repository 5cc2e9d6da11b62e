#pragma once
// InteractivePinState: the pin above the composer for the active request, as one value.
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

struct InteractivePinState {
    Q_GADGET
    QML_VALUE_TYPE(interactivePinState)
    QML_UNCREATABLE("Published by the interactive input controller")
    Q_PROPERTY(bool visible MEMBER visible FINAL)
    Q_PROPERTY(QString requestId MEMBER requestId FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString statusText MEMBER statusText FINAL)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName FINAL)
public:
    // A supported request whose session built its surface.
    bool visible = false;
    QString requestId;
    QString title;
    QString statusText; // "1/3 answered", or "Optional details" without required fields
    QString accessibleName;

    bool operator==(const InteractivePinState &) const = default;
};

} // namespace osvara::chat
