#pragma once
// AttachmentKind: which tile or gallery page shows an attachment.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat::AttachmentKind {
Q_NAMESPACE
QML_ELEMENT
enum Value { Image, Video, Audio, File };
Q_ENUM_NS(Value)
} // namespace osvara::chat::AttachmentKind
