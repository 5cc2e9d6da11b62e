#pragma once
// RenderItemKind: which of the message list's three delegates a render item takes.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat::RenderItemKind {
Q_NAMESPACE
QML_ELEMENT
enum Value {
    Work,      // one turn's work summary
    User,      // a user message
    Assistant, // any other row; its variant says which parts it shows
};
Q_ENUM_NS(Value)
} // namespace osvara::chat::RenderItemKind
