/*
 * Wraps the sheet state for QML, signalling changes as stars and text are edited, until
 * takeAnswer() reads the result and retires the object.
 */
#include "feature/store/view/rating_sheet_controller.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

RatingSheetController::RatingSheetController(int initialRating, const QString &initialText,
                                             const QString &kind, QObject *parent)
    : QObject(parent), _state(initialRating, initialText, kind)
{}

void RatingSheetController::select(int stars)
{
    _state.select(stars);
    emit changed();
}

void RatingSheetController::setText(const QString &text)
{
    // Both comparisons are needed: when a full field's extra character is cut, the stored text
    // equals the old one but differs from the input, and the field must still be told.
    const QString before = _state.text();
    _state.setText(text);
    // A cut text is written back to the field.
    if (_state.text() != before || _state.text() != text)
        emit changed();
}

QString RatingSheetController::starTip(int stars)
{
    return QString::number(stars) + (stars == 1 ? u" star"_s : u" stars"_s);
}

std::optional<RatingSheetAnswer> RatingSheetController::takeAnswer(bool saved)
{
    // Deletion waits for the event loop, so the state can still be read below.
    deleteLater();
    if (!saved || !_state.canSave())
        return std::nullopt;
    return RatingSheetAnswer{_state.selected(), _state.text()};
}

} // namespace osvara::store
