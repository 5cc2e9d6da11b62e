#pragma once
// RatingSheetController: the rating sheet's choice and text over CatalogRatingSheetState, for one
// opening of the sheet.
#include "feature/store/model/catalog_rating_sheet_state.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace osvara::store {

// What a saved sheet hands its page: the stars chosen and the text written.
struct RatingSheetAnswer {
    int rating = 0;
    QString text;
};

class RatingSheetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page")
    Q_PROPERTY(int selected READ selected NOTIFY changed FINAL)
    Q_PROPERTY(QString text READ text NOTIFY changed FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT FINAL)
    Q_PROPERTY(QString starWord READ starWord NOTIFY changed FINAL)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed FINAL)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT FINAL)
public:
    RatingSheetController(int initialRating, const QString &initialText, const QString &kind,
                          QObject *parent = nullptr);

    int selected() const { return _state.selected(); }
    QString text() const { return _state.text(); }
    QString title() const { return _state.title(); }
    QString subtitle() const { return _state.subtitle(); }
    QString starWord() const { return _state.starWord(); }
    bool canSave() const { return _state.canSave(); }
    int maxLength() const { return CatalogRatingSheetState::maxTextLength; }

    Q_INVOKABLE void select(int stars);
    Q_INVOKABLE void setText(const QString &text);
    // "1 star", "2 stars".
    Q_INVOKABLE static QString starTip(int stars);
    // Ends this opening of the sheet (it is deleted once the event loop turns) and gives its answer:
    // none when the sheet was not saved or has no star.
    std::optional<RatingSheetAnswer> takeAnswer(bool saved);

signals:
    void changed();

private:
    CatalogRatingSheetState _state;
};

} // namespace osvara::store
