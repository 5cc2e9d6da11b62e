#pragma once
// StoreCardList: a list of store cards as a list model, updated by the card's key so that
// delegates keep their state and the view its position; a change of most rows rewrites them in place.
#include "feature/store/view/store_card.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace osvara::store {

// A card made once and shown by reference: lists of thousands are filtered without copying cards.
using StoreCardRef = std::shared_ptr<const StoreCard>;

class StoreCardList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Discover page")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
public:
    enum Role { CardRole = Qt::UserRole + 1, KeyRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(_cards.size()); }
    QList<StoreCard> cards() const;

    // Rows inserted plus rows removed above which a change rewrites the rows in place.
    static constexpr qsizetype rewriteAbove = 64;

    // Cards of a key already shown change in place, or move when the change reorders them; others
    // are inserted or removed, in runs. A change of more than rewriteAbove rows, or of more rows
    // than it keeps, puts each card at its position in place (one data change) and inserts or
    // removes only the tail.
    void setCards(const QList<StoreCard> &cards);
    // The same for cards made once: a card shared with the list before is the same card.
    void setCards(const QList<StoreCardRef> &cards);
    // Whether every change puts the cards at their positions in place, however few rows it
    // changes: for short lists shown by a repeater, which makes a row again for every insert.
    void setKeepsRowsInPlace(bool keeps) { _keepsRowsInPlace = keeps; }

signals:
    void countChanged();

private:
    void rewriteInPlace(const QList<StoreCardRef> &next);
    // When the rows kept stay in their order, drops the others and inserts the new ones in runs,
    // instead of moving each kept row past a dropped one; false (nothing changed) otherwise.
    bool dropAndInsertInOrder(const QList<StoreCardRef> &next);

    QList<StoreCardRef> _cards;
    bool _keepsRowsInPlace = false;
};

// One titled list of the storefront home (an editorial section).
class StoreSectionList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Discover page")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
public:
    enum Role { TitleRole = Qt::UserRole + 1, LandscapeRole, CardsRole, IndexRole };
    struct Section {
        QString title;
        bool landscape = false;
        QList<StoreCardRef> cards;
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(_sections.size()); }
    // The cards of the section at that position; none outside the list.
    Q_INVOKABLE osvara::store::StoreCardList *cardsAt(int index) const;

    // Sections keep their position; each one's cards update by key, or in place for pages.
    void setSections(const QList<Section> &sections);
    // Pages of a pager: their rows take the cards at their positions, as entries shift from page
    // to page while a search narrows.
    void setPages(bool pages) { _pages = pages; }

signals:
    void countChanged();

private:
    struct Shown {
        QString title;
        bool landscape = false;
        StoreCardList *cards = nullptr;
    };
    QList<Shown> _sections;
    bool _pages = false;
};

// The category rail's keys and labels; the selected one is marked.
class DiscoverCategoryList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Discover page")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
public:
    enum Role { KeyRole = Qt::UserRole + 1, LabelRole, SelectedRole };
    struct Category {
        QString key;
        QString label;
        bool selected = false;
        bool operator==(const Category &) const = default;
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(_categories.size()); }

    void setCategories(const QList<Category> &categories);

signals:
    void countChanged();

private:
    QList<Category> _categories;
};

} // namespace osvara::store
