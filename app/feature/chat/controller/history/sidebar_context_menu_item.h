#pragma once
// SidebarContextMenuItem: one entry of the history's popup menus, and the entries of the
// conversation, move-to-folder and folder menus.
#include "feature/chat/model/conversation_folder.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

struct SidebarContextMenuItem {
    Q_GADGET
    QML_VALUE_TYPE(sidebarContextMenuItem)
    QML_UNCREATABLE("Built by the history")
    Q_PROPERTY(QString value MEMBER value FINAL)
    Q_PROPERTY(QString label MEMBER label FINAL)
    Q_PROPERTY(QString icon MEMBER icon FINAL)
    Q_PROPERTY(bool destructive MEMBER destructive FINAL)
public:
    QString value; // what choosing the entry answers
    QString label;
    QString icon; // a glyph of the icon font
    bool destructive = false;

    bool operator==(const SidebarContextMenuItem &) const = default;

    // "Change linked goal" only while the journey is on, "Move to folder" only with folders.
    static QList<SidebarContextMenuItem> conversationActions(bool journeyEnabled, bool hasFolders);
    // "No folder" when the conversation is in one, then every other folder with an id.
    static QList<SidebarContextMenuItem> moveToFolder(const QList<ConversationFolder> &folders,
                                                      const QString &currentFolderId);
    static QList<SidebarContextMenuItem> folderActions();
};

} // namespace osvara::chat
