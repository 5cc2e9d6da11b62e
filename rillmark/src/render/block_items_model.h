#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace rillmark {

// The parts of one block (list items, quote children, table rows, code line chunks) as a list model
// that a Repeater draws: a new list is compared with the last one by index, so unchanged parts keep
// their delegates, a changed part is updated by dataChanged and new parts are inserted. A growing
// block re-lays out only its changed tail instead of rebuilding every delegate. A block entry's kind is
// a role of its own, so a view can pick its delegate by kind; an entry that changes kind is removed and
// inserted again, so its delegate is made for the new kind. With `newPerFrame` set, a model that shows
// entries shows no more than that many new ones per frame: the rest wait, and `nextFrame()` (called once
// per frame while `waitsForFrame` holds) shows the next of them, so a burst of new parts spreads over
// frames. What an empty model is first given shows at once.
class BlockItemsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY countChanged FINAL) // notified with count
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
    Q_PROPERTY(int newPerFrame READ newPerFrame WRITE setNewPerFrame NOTIFY newPerFrameChanged FINAL)
    Q_PROPERTY(bool waitsForFrame READ waitsForFrame NOTIFY waitsForFrameChanged FINAL)

public:
    enum Role { EntryRole = Qt::UserRole + 1, KindRole };

    explicit BlockItemsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QVariantList &items() const { return _items; }
    void setItems(const QVariantList &items) { setItems(items, 0); }
    // The same, when the first `unchanged` entries are known to be the ones shown: only the rest are
    // compared.
    void setItems(const QVariantList &items, qsizetype unchanged);
    // The first `kept` entries stand as they are and `tail` follows them: only the tail is compared,
    // so a growing block's settled parts cost nothing. Kept entries past the shown ones are those
    // waiting, which go on waiting; `kept` past all of them keeps them all.
    void setTail(qsizetype kept, const QVariantList &tail);
    int count() const { return int(_items.size()); }
    // Entries given but not shown yet.
    const QVariantList &waitingEntries() const { return _waiting; }

    // New entries shown per frame; 0 shows every one at once.
    int newPerFrame() const { return _newPerFrame; }
    void setNewPerFrame(int count);
    // Entries were made in this frame or wait for a later one.
    bool waitsForFrame() const { return _madeThisFrame > 0 || !_waiting.isEmpty(); }
    // A frame began: the next waiting entries are shown.
    Q_INVOKABLE void nextFrame();

signals:
    void countChanged();
    void newPerFrameChanged();
    void waitsForFrameChanged();

private:
    // Entries from `from` on become `tail`: changed ones are updated, the rest removed or inserted.
    void replaceFrom(qsizetype from, const QVariantList &tail, qsizetype tailFrom);
    // Shows the first waiting entries this frame still has room for.
    void showWaiting();

    QVariantList _items;
    QVariantList _waiting; // given after _items, not shown yet
    int _newPerFrame = 0;
    int _madeThisFrame = 0;
};

} // namespace rillmark
