/*
 * Builds the entries of the history's popup menus in the order they are shown. An entry's value is
 * the answer handed back when it is chosen, so changing one means changing the code that reads it.
 * Labels and glyphs are only for display, and deletion is the one action marked destructive.
 */
#include "feature/chat/controller/history/sidebar_context_menu_item.h"

#include "feature/chat/controller/history/history_glyphs.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

QList<SidebarContextMenuItem> SidebarContextMenuItem::conversationActions(bool journeyEnabled,
                                                                          bool hasFolders)
{
    QList<SidebarContextMenuItem> entries;
    if (journeyEnabled)
        entries.append({u"goal"_s, u"Change linked goal"_s, glyphs::flag(), false});
    entries.append({u"rename"_s, u"Rename"_s, glyphs::pencil(), false});
    if (hasFolders)
        entries.append({u"move"_s, u"Move to folder"_s, glyphs::folder(), false});
    entries.append({u"delete"_s, u"Delete"_s, glyphs::trash(), true});
    return entries;
}

QList<SidebarContextMenuItem> SidebarContextMenuItem::moveToFolder(const QList<ConversationFolder> &folders,
                                                                   const QString &currentFolderId)
{
    const QString current = currentFolderId.trimmed();
    QList<SidebarContextMenuItem> entries;
    // The bare prefix stands for no folder; it is offered only when there is a folder to leave.
    if (!current.isEmpty())
        entries.append({u"folder:"_s, u"No folder"_s, glyphs::tray(), false});
    for (const ConversationFolder &folder : folders) {
        const QString id = folder.id.value_or(QString()).trimmed();
        // An empty id would produce the same value as "No folder". With current "a" and folders
        // "a" and "b", the values are "folder:" and "folder:b".
        if (id.isEmpty() || id == current)
            continue;
        const QString name = folder.name.value_or(QString()).trimmed();
        entries.append(
            {u"folder:"_s + id, name.isEmpty() ? u"Untitled folder"_s : name, glyphs::folder(), false});
    }
    return entries;
}

QList<SidebarContextMenuItem> SidebarContextMenuItem::folderActions()
{
    return {{u"new"_s, u"New work"_s, glyphs::plus(), false},
            {u"rename"_s, u"Rename"_s, glyphs::pencil(), false},
            {u"delete"_s, u"Delete"_s, glyphs::trash(), true}};
}

} // namespace osvara::chat
