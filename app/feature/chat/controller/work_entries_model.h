#pragma once
// WorkEntriesModel: the timeline inside one work group as the work summary draws it: tool sections
// and rows, each entry matched by its key and compared field by field, so a streamed revision
// reaches the view as the changed roles of one entry (a growing commentary's text), and a tool
// step's label gets only its one line, never a whole answer.
#include "feature/chat/controller/keyed_rows_model.h"
#include "feature/chat/controller/timeline/chat_render_item.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class WorkEntriesModel : public KeyedRowsModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the timeline model")
public:
    enum Role {
        EntryKeyRole = Qt::UserRole + 1,
        KindRole,        // an EntryKind
        LineRole,        // a tool step's one line, a section's title; empty for commentary
        TextRole,        // commentary and notices: the Markdown; empty for a tool step
        ActiveRole,      // "running": a running step, a running section
        ToolRole,        // a tool work step
        FailedRole,      // a failed step, a section with a failed step
        IconRole,        // activityIconName of the step or section
        IsStreamingRole, // "streaming": commentary still streaming
        HeaderToolRole,  // section: the identity of its header step
        RowsRole,        // section: its rows under the header, as maps of the row roles' names
    };
    Q_ENUM(Role)
    // What draws an entry: a tool section, or a row (a step, commentary, a notice).
    enum EntryKind { SectionEntry, RowEntry };
    Q_ENUM(EntryKind)

    struct Entry {
        QString key;
        bool section = false;
        QString line;
        QString text;
        bool active = false;
        bool tool = false;
        bool failed = false;
        QString icon;
        bool isStreaming = false;
        QString headerTool;
        QVariantList rows;
        bool operator==(const Entry &) const = default;
    };

    using KeyedRowsModel::KeyedRowsModel;

    int count() const override { return int(_entries.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const QList<Entry> &entries() const { return _entries; }

    // Follows the group's rows; unchanged entries are not reported.
    void update(const ChatRenderItem &group);

    // The entries of an open group's timeline, keys made unique.
    static QList<Entry> entriesOf(const ChatRenderItem &group);
    // The first line of a text, at most 512 characters: what a one-line label lays out.
    static QString oneLine(const QString &text);

private:
    QList<Entry> _entries;
};

} // namespace osvara::chat
