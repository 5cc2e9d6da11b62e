#pragma once
// HistoryView: what the history pane shows: its list, the loading state or one of the empty ones.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat::HistoryView {
Q_NAMESPACE
QML_ELEMENT
enum Value {
    List,
    Loading,
    NoWork,  // no conversation at all
    NoMatch, // none matches the search
};
Q_ENUM_NS(Value)
} // namespace osvara::chat::HistoryView
