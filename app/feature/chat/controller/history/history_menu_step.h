#pragma once
// HistoryMenuStep: what the history's view shows next in a menu flow: nothing, a menu of entries,
// a name prompt (title, hint, the name to start from) or a deletion confirmation (title, message).
// The view opens what it names and hands the answer back to the history.
#include "feature/chat/controller/history/sidebar_context_menu_item.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

namespace HistoryMenuStepKind {
Q_NAMESPACE
QML_ELEMENT
enum Value { None, Menu, Prompt, Confirmation };
Q_ENUM_NS(Value)
} // namespace HistoryMenuStepKind

struct HistoryMenuStep {
    Q_GADGET
    QML_VALUE_TYPE(historyMenuStep)
    QML_UNCREATABLE("Answered by the history")
    Q_PROPERTY(int kind MEMBER kind FINAL)
    Q_PROPERTY(QList<osvara::chat::SidebarContextMenuItem> entries MEMBER entries FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString text MEMBER text FINAL)
    Q_PROPERTY(QString value MEMBER value FINAL)
public:
    int kind = HistoryMenuStepKind::None;
    QList<SidebarContextMenuItem> entries; // a menu's
    QString title;                         // a prompt's or a confirmation's
    QString text;                          // a prompt's hint, a confirmation's message
    QString value;                         // what a prompt's field starts with

    bool operator==(const HistoryMenuStep &) const = default;

    // A menu without entries is no step: nothing opens.
    static HistoryMenuStep menu(QList<SidebarContextMenuItem> entries);
    static HistoryMenuStep prompt(QString title, QString hint, QString initial);
    static HistoryMenuStep confirmation(QString title, QString message);
};

} // namespace osvara::chat
