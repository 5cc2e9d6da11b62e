#pragma once
// ConversationHistoryRows: one presentation of the history (the sidebar's or the pane's) as a flat
// list for the view: a header per visible folder, its rows or its empty hint while open, then the
// rows outside folders. Rows are keyed ("folder:", "hint:", "conversation:" and the id), so a new
// state or a new letter of the search moves, inserts and changes rows and never resets the list.
#include "feature/chat/controller/history/conversation_history_layout.h"
#include "feature/chat/controller/history/conversation_row_rules.h"
#include "feature/chat/controller/history/work_history_icon_resolver.h"
#include "feature/chat/controller/keyed_rows_model.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <memory>

namespace osvara::chat {

// The texts of a conversation that do not depend on the clock or the search, kept while the
// conversation stays the same value, so a search over thousands of rows resolves and lower-cases
// none again. An entry never changes once made: a changed conversation gets a new one, so a list
// holding the entries of one state keeps the texts of that state.
class ConversationRowCache {
public:
    struct Entry {
        Conversation source;
        QString title;
        QString titleLowered; // history::unitLowerCase of the title
        QString preview;
        WorkHistoryIconPresentation icon;
        std::optional<history::ActivityTime> activity;
        // The name, first message, last message and id, trimmed and lower-cased, for the search.
        std::array<QString, 4> searchable;
        bool matches(const QString &query) const;
    };
    using Shared = std::shared_ptr<const Entry>;
    Shared of(const Conversation &conversation);
    // Drops the entries of conversations no longer listed.
    void retain(const QList<Conversation> &conversations);

private:
    QHash<QString, Shared> _entries;
};

// What both presentations are built from.
struct HistoryInputs {
    QList<Conversation> conversations;
    QList<ConversationFolder> folders;
    QString openConversationId; // trimmed
    QSet<QString> workingIds;   // trimmed
    bool loadingConversations = false;
    QStringList expandedFolderIds;
    QDateTime now;
};

// The base is named in full: QML's type registrar finds a base class only by its qualified name,
// and views bind to the rows as the QObject they are.
class ConversationHistoryRows : public osvara::chat::KeyedRowsModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the conversation history")
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged FINAL)
    // "list", "loading", "noWork" or "noMatch".
    Q_PROPERTY(QString view READ view NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool hasUnfiled READ hasUnfiled NOTIFY viewChanged FINAL)
public:
    enum Kind { FolderKind, HintKind, ConversationKind };
    Q_ENUM(Kind)
    enum Role {
        KeyRole = Qt::UserRole + 1,
        KindRole,
        ConversationIdRole,
        FolderIdRole,
        InFolderRole,
        TitleRole,
        TitleBeforeRole,
        TitleMatchRole,
        TitleAfterRole,
        PreviewRole,
        AgeRole,
        SelectedRole,
        WorkingRole,
        IconGlyphRole,
        IconForegroundRole,
        IconBackgroundRole,
        FolderNameRole,
        CountTextRole,
        CollapsedRole,
        FirstInSectionRole,
        LastInSectionRole,
    };
    Q_ENUM(Role)

    struct Row {
        QString key;
        Kind kind = ConversationKind;
        QString conversationId; // trimmed
        QString folderId;       // trimmed: the row's section (its folder, or empty outside folders)
        bool inFolder = false;
        QString title;
        QString titleBefore, titleMatch, titleAfter; // the title around the first search match
        QString preview;
        QString age;
        bool selected = false;
        bool working = false;
        WorkHistoryIconPresentation icon;
        QString folderName; // folder headers: trimmed, "Untitled folder" without a name
        QString countText;  // folder headers: "1 conversation", "3 conversations", empty for none
        bool collapsed = true;
        bool firstInSection = false;
        bool lastInSection = false;
        bool operator==(const Row &) const = default;
    };

    explicit ConversationHistoryRows(ConversationRowCache &cache, QObject *parent = nullptr);

    int count() const override { return int(_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const QList<Row> &rows() const { return _rows; }

    QString searchText() const { return _searchText; }
    void setSearchText(const QString &text);
    QString view() const;
    bool hasUnfiled() const { return _hasUnfiled; }

    void update(const HistoryInputs &inputs);

    // The rows of a layout made from inputs.conversations, whose entries are `resolved` (one per
    // conversation, in order).
    static QList<Row> rowsOf(const history::HistoryLayout &layout, const HistoryInputs &inputs,
                             const QList<ConversationRowCache::Shared> &resolved, const QString &searchText);
    // The roles whose values differ between two rows of one key.
    static QList<int> changedRoles(const Row &before, const Row &after);

signals:
    void searchTextChanged();
    void viewChanged();

private:
    void rebuild();

    ConversationRowCache &_cache;
    HistoryInputs _inputs;
    // The cache's entry of each of _inputs.conversations, taken once per state, so that a search
    // letter looks nothing up.
    QList<ConversationRowCache::Shared> _resolved;
    QString _searchText;
    history::HistoryLayout::View _view = history::HistoryLayout::View::Loading;
    bool _hasUnfiled = false;
    QList<Row> _rows;
};

} // namespace osvara::chat

// Rows are only strings, colours and flags: a list of them grows, inserts and removes by moving
// memory instead of copying each row that follows.
Q_DECLARE_TYPEINFO(osvara::chat::ConversationHistoryRows::Row, Q_RELOCATABLE_TYPE);
