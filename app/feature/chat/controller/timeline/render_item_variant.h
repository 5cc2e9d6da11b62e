#pragma once
// RenderItemVariant: which parts a render item's bubble shows.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat::RenderItemVariant {
Q_NAMESPACE
QML_ELEMENT
enum Value {
    Default,         // an assistant's text
    Interactive,     // an interactive ask's card or receipt
    ScheduledResult, // a scheduled task's result, as its card
    Scheduled,       // a scheduled task's result that cannot be read: the text after its first line
    Thinking,
    ToolNotice,
    Notice,
    Summary, // a context summary
    User,
    Work,
};
Q_ENUM_NS(Value)
} // namespace osvara::chat::RenderItemVariant
