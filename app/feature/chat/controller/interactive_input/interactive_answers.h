#pragma once
// The rules over the answers of an interactive request: when a field counts as answered, the
// step a card opens on, the error of one field, and the texts a receipt shows for an answer.
// Pure functions of the form and the answers map (field id to value).
#include "feature/chat/model/interactive_form_data.h"

#include <QString>
#include <optional>

namespace osvara::chat::interactive {

// A "boolean" field is answered by any boolean (false too); any other by a non-empty list, or by
// a value whose trimmed text form is not empty (the number 0 counts; null does not).
bool isAnswered(const InteractiveFieldData &field, const core::JsonValue &value);

int requiredCount(const InteractiveFormData &form);
int completedRequiredCount(const InteractiveFormData &form, const core::JsonObject &values);
// The first field not answered; the last field when all are; 0 for a form without fields.
int firstUnansweredIndex(const InteractiveFormData &form, const core::JsonObject &values);

// The trimmed text as an integer or a decimal number (finite); nothing when it is not one.
std::optional<core::JsonValue> parseNumber(const QString &text);
// A bound in the form it came in: "5" for an integer, "10.5" or "10.0" for a decimal.
QString boundText(const core::JsonValue &bound);

// What the card knows beside the value: the text in a number field's control, and whether any
// upload of the request still runs or has failed.
struct FieldContext {
    QString controlText;
    bool hasActiveUploads = false;
    bool hasUploadFailures = false;
};

// The field's error in the user's words, or nothing when it passes.
std::optional<QString> fieldError(const InteractiveFieldData &field, const core::JsonValue &value,
                                  const FieldContext &context = {});

// "1 answer", "2 answers".
QString answerCountText(int count);
// The label of the first option whose value is the text; the text itself when none is.
QString choiceLabel(const InteractiveFieldData &field, const QString &text);
// An answer as the receipt lists it: attachments counted, booleans "Yes"/"No", choices by label.
QString receiptValueText(const InteractiveFieldData &field, const core::JsonValue &value);

} // namespace osvara::chat::interactive
