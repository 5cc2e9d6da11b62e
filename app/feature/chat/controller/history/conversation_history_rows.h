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
#include <vector>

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
        quint64 serial = 0; // entries made later have higher serials
    };
    using Shared = std::shared_ptr<const Entry>;
    Shared of(const Conversation &conversation);
    // Drops the entries of conversations no longer listed.
    void retain(const QList<Conversation> &conversations);
    // The serial of the latest entry made.
    quint64 lastSerial() const { return _serial; }

private:
    Shared made(const Conversation &conversation);

    QHash<QString, Shared> _entries;
    quint64 _serial = 0;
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

    bool operator==(const HistoryInputs &) const = default;
};

// The base is named in full: QML's type registrar finds a base class only by its qualified name,
// and views bind to the rows as the QObject they are.
class ConversationHistoryRows : public osvara::chat::KeyedRowsModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the conversation history")
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged FINAL)
    Q_PROPERTY(osvara::chat::HistoryView::Value view READ view NOTIFY viewChanged FINAL)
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
        IconRole,
        FolderNameRole,
        CountTextRole,
        CollapsedRole,
        FirstInSectionRole,
        LastInSectionRole,
    };
    Q_ENUM(Role)

    // What a row shows that the search does not change, made once per state for the rows it lists.
    struct Fixed {
        QString key;
        Kind kind = ConversationKind;
        QString conversationId;             // trimmed
        ConversationRowCache::Shared texts; // conversation rows: title, preview and icon
        QString age;
        qint64 ageChangesAt = 0; // conversation rows: the first moment the age reads otherwise
        bool selected = false;
        bool working = false;
        QString folderName;                // folder headers: trimmed, "Untitled folder" without a name
        WorkHistoryIconPresentation badge; // folder headers
        bool collapsed = true;
    };

    // A row: its fixed part shared with the rows of other letters of the same state, and what the
    // search decides (the title's match, the folder's count and the section's ends).
    struct Row {
        const Fixed *fixed = nullptr; // owned by the model's state
        QString folderId;             // trimmed: the row's section (its folder, or empty outside folders)
        bool inFolder = false;
        qsizetype matchStart = 0; // the title's first search match, none while matchLength is 0
        qsizetype matchLength = 0;
        QString countText; // folder headers: "1 conversation", "3 conversations", empty for none
        bool firstInSection = false;
        bool lastInSection = false;

        const QString &key() const { return part().key; }
        const ConversationRowCache::Shared &texts() const { return part().texts; }
        Kind kind() const { return part().kind; }
        const QString &conversationId() const { return part().conversationId; }
        QString title() const;
        // The title around the first search match: all of it before a match when there is none.
        QStringView titleBefore() const;
        QStringView titleMatch() const;
        QStringView titleAfter() const;
        QString preview() const;
        const QString &age() const { return part().age; }
        bool selected() const { return part().selected; }
        bool working() const { return part().working; }
        WorkHistoryIconPresentation icon() const;
        const QString &folderName() const { return part().folderName; }
        bool collapsed() const { return part().collapsed; }
        bool operator==(const Row &other) const;

    private:
        const Fixed &part() const;
    };

    explicit ConversationHistoryRows(ConversationRowCache &cache, QObject *parent = nullptr);

    int count() const override { return int(_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const QList<Row> &rows() const { return _rows; }

    QString searchText() const { return _searchText; }
    void setSearchText(const QString &text);
    HistoryView::Value view() const { return _view; }
    bool hasUnfiled() const { return _hasUnfiled; }

    void update(const HistoryInputs &inputs);
    // The first moment (ms since the epoch) at which an age a made row shows would read otherwise.
    qint64 nextAgeChange() const { return _nextAgeChange; }

    // The roles whose values differ between two rows of one key.
    static QList<int> changedRoles(const Row &before, const Row &after);

signals:
    void searchTextChanged();
    void viewChanged();

private:
    void rebuild();
    // The indexes of the conversations the search matches, in the state's order.
    QList<qsizetype> matchingConversations();
    // The rows of a layout made from _inputs.conversations.
    QList<Row> rowsOf(const history::HistoryLayout &layout);
    const Fixed *conversationPart(qsizetype index);
    const Fixed *folderPart(qsizetype index, const history::HistoryFolderGroup &group);
    const Fixed *hintPart(qsizetype index, const QString &folderId);

    ConversationRowCache &_cache;
    HistoryInputs _inputs;
    qint64 _nowMsecs = 0; // _inputs.now
    qint64 _nextAgeChange = 0;
    // The cache's entry of each of _inputs.conversations, taken once per state, so that a search
    // letter looks nothing up.
    QList<ConversationRowCache::Shared> _resolved;
    history::HistorySearchIndex _search;
    // The last search over this state (trimmed and lower-cased) and the conversations it matched:
    // a letter that only adds to it tests those alone.
    QString _matchedQuery;
    QList<qsizetype> _matched;
    // The fixed parts of this state's rows, by conversation and by folder, made as a row first
    // lists them, so a letter builds only the rows it brings back. Rows point at them (a letter
    // writes nothing to them, not even a count of references); a new state's rows replace every
    // row before the last state's parts go.
    struct Parts {
        std::vector<std::unique_ptr<const Fixed>> conversations, folders, hints;
    };
    Parts _parts;
    // While a new state's rows are made: the last state's parts, which a part of the new state
    // takes over when everything it shows is the same (the conversation's texts, its age at this
    // clock, selection and work; a folder's key, name and openness), so a change to one
    // conversation makes that conversation's part alone. Also the last state's entries, and by
    // entry their place, looked up once a conversation is not where it was.
    Parts _previous;
    QList<ConversationRowCache::Shared> _previousResolved;
    QHash<const ConversationRowCache::Entry *, qsizetype> _previousPlaces;
    qint64 _previousNowMsecs = 0;
    quint64 _previousSerial = 0; // the cache's last serial when the last state's entries were taken
    quint64 _takenSerial = 0;    // the same for this state
    // The last state's part that shows what this one would, taken out of _previous; null for none.
    std::unique_ptr<const Fixed> takePreviousConversationPart(qsizetype index, bool selected, bool working);
    // Ids listed more than once in this state: only their rows are checked for a key already used.
    QSet<QString> _repeatedIds;
    QString _searchText;
    history::HistoryLayout::View _view = history::HistoryLayout::View::Loading;
    bool _hasUnfiled = false;
    QList<Row> _rows;
};

} // namespace osvara::chat

// Rows are only a pointer, strings and numbers: a list of them grows, inserts and removes by
// moving memory instead of copying each row that follows.
Q_DECLARE_TYPEINFO(osvara::chat::ConversationHistoryRows::Row, Q_RELOCATABLE_TYPE);
