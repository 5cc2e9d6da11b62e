#pragma once
// The open conversation's timeline as the page reads it: each render item by its role names.
#include "feature/chat/controller/attachment/attachment_entry_value.h"
#include "feature/chat/controller/chat_controller_base.h"
#include "feature/chat/controller/timeline/render_item_kind.h"

#include <QVariantMap>

namespace osvara::chat::test_support {

// An attachment entry as a map of its shown name and its locator.
inline QVariantMap attachmentMap(const QVariant &entry)
{
    const auto value = entry.value<AttachmentEntryValue>();
    return {{QStringLiteral("name"), value.title()}, {QStringLiteral("locator"), value.source()}};
}

inline QVariantMap itemAt(ChatControllerBase &c, int i)
{
    QVariantMap item;
    ChatRenderItemModel &items = *c.items();
    const auto roles = items.roleNames();
    for (auto it = roles.begin(); it != roles.end(); ++it)
        item.insert(QString::fromUtf8(it.value()), items.data(items.index(i), it.key()));
    QVariantList files;
    for (const QVariant &entry : item.value(QStringLiteral("attachments")).toList())
        files.append(attachmentMap(entry));
    item.insert(QStringLiteral("attachments"), files);
    return item;
}

inline QList<QVariantMap> itemsOf(ChatControllerBase &c)
{
    QList<QVariantMap> out;
    for (int i = 0; i < c.items()->count(); ++i)
        out.append(itemAt(c, i));
    return out;
}

inline bool isUserItem(const QVariantMap &item)
{
    return item.value(QStringLiteral("kind")).toInt() == RenderItemKind::User;
}

// An item of the user (or of the assistant) whose text holds needle, streaming when asked.
inline bool hasItem(ChatControllerBase &c, bool user, const QString &needle, bool streaming = false)
{
    for (const QVariantMap &item : itemsOf(c)) {
        const bool assistant = item.value(QStringLiteral("kind")).toInt() == RenderItemKind::Assistant;
        if ((user ? isUserItem(item) : assistant) &&
            item.value(QStringLiteral("text")).toString().contains(needle) &&
            (!streaming || item.value(QStringLiteral("isStreaming")).toBool()))
            return true;
    }
    return false;
}

} // namespace osvara::chat::test_support
