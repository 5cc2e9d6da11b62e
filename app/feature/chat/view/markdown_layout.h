#pragma once
// MarkdownLayout: how a chat Markdown view lays out its text.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat::MarkdownLayout {
Q_NAMESPACE
QML_ELEMENT
enum Value {
    Plain,
    Rich,    // text segments and link rows
    Sources, // the text, then its Sources list
};
Q_ENUM_NS(Value)
} // namespace osvara::chat::MarkdownLayout
