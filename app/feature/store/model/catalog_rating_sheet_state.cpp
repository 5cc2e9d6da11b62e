/*
 * Holds the rating sheet's choice and text, and builds its wording from them; the constructor and
 * later edits pass through the same two setters, so the same limits apply.
 */
#include "feature/store/model/catalog_rating_sheet_state.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

// An initial rating outside 1 to 5 is ignored by select and leaves 0, so canSave stays false until
// a star is chosen.
CatalogRatingSheetState::CatalogRatingSheetState(int initialRating, const QString &initialText, QString kind)
    : _kind(std::move(kind))
{
    select(initialRating);
    setText(initialText);
}

void CatalogRatingSheetState::select(int stars)
{
    if (stars >= 1 && stars <= 5)
        _selected = stars;
}

void CatalogRatingSheetState::setText(const QString &text)
{
    if (text.size() <= maxTextLength) {
        _text = text;
        return;
    }
    // If the 500th unit opens a surrogate pair, the cut moves back to 499, since half a pair is
    // not a valid character.
    qsizetype cut = maxTextLength;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    _text = text.left(cut);
}

QString CatalogRatingSheetState::title() const
{
    return u"Rate this "_s + _kind;
}

QString CatalogRatingSheetState::subtitle() const
{
    return u"Help others know if this "_s + _kind + u" did the job well."_s;
}

QString CatalogRatingSheetState::starWord() const
{
    switch (_selected) {
    case 1:
        return u"Not for me"_s;
    case 2:
        return u"Needs work"_s;
    case 3:
        return u"Good"_s;
    case 4:
        return u"Very good"_s;
    case 5:
        return u"Excellent"_s;
    default:
        return u"Tap a star to rate"_s;
    }
}

} // namespace osvara::store
