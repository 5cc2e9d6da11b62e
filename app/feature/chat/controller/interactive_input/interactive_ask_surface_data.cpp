/*
 * Flattens one interactive request into the value a timeline row binds to. The status picks the
 * receipt's text and flags, while the stored response is matched against the form's fields to list
 * and count the answers.
 */
#include "feature/chat/controller/interactive_input/interactive_ask_surface_data.h"

#include "feature/chat/controller/interactive_input/interactive_answers.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace osvara::chat {

InteractiveAskSurfaceData InteractiveAskSurfaceData::of(const InteractiveRequestData &request)
{
    InteractiveAskSurfaceData d;
    d.present = true;
    d.pending = request.status == u"pending"_s;
    d.requestId = request.requestId;
    d.title = request.form.title;
    d.body = request.form.body.value_or(QString()).trimmed();
    d.accessibleLabel = d.body.isEmpty() ? d.title : d.title + u". "_s + d.body;

    core::JsonObject values;
    if (request.response) {
        const core::JsonValue v = request.response->value(u"values"_s);
        if (v.isMap())
            values = v.toMap();
    }
    int n = 0;
    // Walking the form, not the response, keeps the form's order and leaves out response entries
    // whose id belongs to no field.
    for (const InteractiveFieldData &field : request.form.fields) {
        const core::JsonValue value = values.value(field.id);
        if (!interactive::isAnswered(field, value))
            continue;
        ++n;
        d.answers.append(QVariantMap{{u"label"_s, field.label},
                                     {u"value"_s, interactive::receiptValueText(field, value)}});
    }
    if (request.status == u"superseded"_s) {
        d.statusText = u"Replaced"_s;
    } else if (request.status == u"declined"_s) {
        d.statusText = u"Declined"_s;
    } else {
        // Each status other than the two above lands here, so a pending request also counts as
        // answered, and is tappable once n is at least 1.
        d.statusText = interactive::answerCountText(n);
        d.answered = true;
        d.tappable = n > 0;
    }
    d.answersTitle = interactive::answerCountText(n) + u" shared"_s;
    return d;
}

} // namespace osvara::chat
