#pragma once
// CatalogRatingSheetState: the rating sheet's model: the chosen stars (0 for none), the text as
// typed (at most 500 characters, since the text area sets no limit of its own) and the sheet's
// texts for its kind ("agent" or "skill").
#include <QString>

namespace osvara::store {

class CatalogRatingSheetState {
public:
    static constexpr int maxTextLength = 500;

    CatalogRatingSheetState(int initialRating, const QString &initialText, QString kind);

    int selected() const { return _selected; }
    const QString &text() const { return _text; }
    const QString &kind() const { return _kind; }

    // 1 to 5 choose; anything else is ignored.
    void select(int stars);
    // Longer texts are cut at the limit (a surrogate pair is not split).
    void setText(const QString &text);

    QString title() const;    // "Rate this agent"
    QString subtitle() const; // "Help others know if this agent did the job well."
    // "Not for me" to "Excellent", or "Tap a star to rate" without a choice.
    QString starWord() const;
    bool canSave() const { return _selected >= 1; }

private:
    int _selected = 0;
    QString _text;
    QString _kind;
};

} // namespace osvara::store
