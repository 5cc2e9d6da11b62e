#pragma once
// ImagePhase: where an attachment picture stands: waiting for an address, drawing, or failed.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat::ImagePhase {
Q_NAMESPACE
QML_ELEMENT
enum Value {
    Loading, // no address yet, or a fresh one is on its way
    Drawing,
    Failed,
};
Q_ENUM_NS(Value)
} // namespace osvara::chat::ImagePhase
