#pragma once
// VideoPhase: what the lightbox player shows: the spinner, the retry or the video.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat::VideoPhase {
Q_NAMESPACE
QML_ELEMENT
enum Value { Loading, Error, Ready };
Q_ENUM_NS(Value)
} // namespace osvara::chat::VideoPhase
