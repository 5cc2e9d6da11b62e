/*
 * Decides which fields count as answered, what error a field shows and how an answer reads in a
 * receipt. Nothing is stored: each result comes from the form, the values and the context passed
 * in. Typed numbers are meant to go through parseNumber first, since fieldError judges the parsed
 * value and uses the raw control text only to tell invalid input from an empty field.
 */
#include "feature/chat/controller/interactive_input/interactive_answers.h"

#include "core/json/json_read.h"
#include "core/json/json_text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::chat::interactive {

bool isAnswered(const InteractiveFieldData &field, const core::JsonValue &value)
{
    // Tested by type before anything else, so that false counts as an answer and a text such as
    // "true" does not.
    if (field.type == u"boolean"_s)
        return value.isBool();
    if (value.isArray())
        return !value.toArray().isEmpty();
    const auto text = core::json::trimmedText(value);
    return text && !text->isEmpty();
}

int requiredCount(const InteractiveFormData &form)
{
    return int(std::count_if(form.fields.cbegin(), form.fields.cend(),
                             [](const InteractiveFieldData &f) { return f.required; }));
}

int completedRequiredCount(const InteractiveFormData &form, const core::JsonObject &values)
{
    int n = 0;
    // Optional fields are left out even when answered, so the result never exceeds requiredCount.
    for (const InteractiveFieldData &f : form.fields)
        if (f.required && isAnswered(f, values.value(f.id)))
            ++n;
    return n;
}

int firstUnansweredIndex(const InteractiveFormData &form, const core::JsonObject &values)
{
    for (qsizetype i = 0; i < form.fields.size(); ++i)
        if (!isAnswered(form.fields.at(i), values.value(form.fields.at(i).id)))
            return int(i);
    // With everything answered, a form of three fields gives index 2; the empty form needs its own
    // case or it would give -1.
    return form.fields.isEmpty() ? 0 : int(form.fields.size() - 1);
}

std::optional<core::JsonValue> parseNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Integers are tried first so that they stay integers and keep digits a double would lose.
    if (const auto integer = core::json::parseIntegerText(t))
        return core::JsonValue(*integer);
    // Only plain decimal forms: digits, one point, an exponent; no "inf", "nan" or hex.
    for (const QChar c : t)
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return std::nullopt;
    // The character filter lets through misplaced signs such as "1-2"; the conversion rejects
    // those, as well as values too large for a double such as "1e999".
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return core::JsonValue(d);
}

QString boundText(const core::JsonValue &bound)
{
    return core::json::textOrEmpty(bound);
}

namespace {

// Looser than isAnswered: text is not trimmed, so a text of spaces is not empty here although
// isAnswered does not count it.
bool isEmptyValue(const core::JsonValue &value)
{
    if (core::json::isAbsent(value))
        return true;
    if (value.isString())
        return value.toString().isEmpty();
    if (value.isArray())
        return value.toArray().isEmpty();
    return false;
}

bool isNumber(const core::JsonValue &v)
{
    return v.isInteger() || v.isDouble();
}

// -1, 0 or 1; integers compare exactly.
int compareNumbers(const core::JsonValue &a, const core::JsonValue &b)
{
    // As doubles, 9007199254740993 and 9007199254740992 would compare equal, so two integers are
    // never converted.
    if (a.isInteger() && b.isInteger())
        return a.toInteger() < b.toInteger() ? -1 : (a.toInteger() > b.toInteger() ? 1 : 0);
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

std::optional<QString> fieldError(const InteractiveFieldData &field, const core::JsonValue &value,
                                  const FieldContext &context)
{
    // Comes first, so a required number field holding "abc" with no parsed value asks for an
    // answer, while an optional one reports an invalid number.
    if (field.required && isEmptyValue(value))
        return u"Add an answer to continue."_s;
    if (field.type == u"number"_s) {
        if (!context.controlText.trimmed().isEmpty() && !isNumber(value))
            return u"Enter a valid number."_s;
        if (isNumber(value)) {
            // Bounds are inclusive: with a minimum of 5, the value 5 compares as 0 and passes,
            // while 4 gives "Enter 5 or more." A bound that is not a number is ignored.
            if (field.min && isNumber(*field.min) && compareNumbers(value, *field.min) < 0)
                return u"Enter "_s + boundText(*field.min) + u" or more."_s;
            if (field.max && isNumber(*field.max) && compareNumbers(value, *field.max) > 0)
                return u"Enter "_s + boundText(*field.max) + u" or less."_s;
        }
    }
    if (field.type == u"attachment"_s) {
        // Anything but a list counts as no files, which passes when minFiles is 0.
        const qsizetype n = value.isArray() ? value.toArray().size() : 0;
        if (n < field.minFiles)
            return u"Add at least "_s + QString::number(field.minFiles) + u" file"_s +
                   (field.minFiles == 1 ? QString() : u"s"_s) + u" to continue."_s;
        // The upload checks apply to optional fields too, and a running upload is reported before
        // a failed one.
        if (context.hasActiveUploads)
            return u"Wait for the upload to finish."_s;
        if (context.hasUploadFailures)
            return u"Retry or remove the failed upload."_s;
    }
    return std::nullopt;
}

QString answerCountText(int count)
{
    return QString::number(count) + u" answer"_s + (count == 1 ? QString() : u"s"_s);
}

QString choiceLabel(const InteractiveFieldData &field, const QString &text)
{
    // Options are matched by value, so a text that fits no option is shown as it stands.
    for (const InteractiveChoiceData &option : field.options)
        if (option.value == text)
            return option.label;
    return text;
}

QString receiptValueText(const InteractiveFieldData &field, const core::JsonValue &value)
{
    if (field.type == u"attachment"_s) {
        const qsizetype n = value.isArray() ? value.toArray().size() : 0;
        return QString::number(n) + u" attachment"_s + (n == 1 ? QString() : u"s"_s);
    }
    // Only true reads "Yes"; a missing value reads "No" just like false.
    if (field.type == u"boolean"_s)
        return value.isTrue() ? u"Yes"_s : u"No"_s;
    if (value.isArray()) {
        QStringList parts;
        // Each item is looked up by its text form, so numeric choices find their labels too. An
        // item without a text form is looked up as "null".
        for (const core::JsonValue item : value.toArray())
            parts.append(choiceLabel(field, core::json::textForm(item).value_or(u"null"_s)));
        return parts.join(u", "_s);
    }
    // A value without a text form shows as a dash, unless an option has the dash as its value.
    return choiceLabel(field, core::json::textForm(value).value_or(u"—"_s));
}

} // namespace osvara::chat::interactive
