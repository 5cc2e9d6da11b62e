/*
 * Builds the surface of one request and keeps the answering state around it. The constructor
 * applies the request's messages to the surface controller and subscribes to the values map;
 * answers are then read from and written to that data model, whose changes come back as
 * valuesChanged. Uploads are tracked twice, as rows for their state and as tokens for their
 * transfers, and a changed row rewrites its field's attachment ids in the values. After dispose
 * the setters do nothing.
 */
#include "feature/chat/controller/interactive_input/interactive_surface_session.h"

#include "core/json/json_text.h"
#include "feature/chat/controller/interactive_input/interactive_answers.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace osvara::chat {

std::shared_ptr<const GenUiCatalog> InteractiveSurfaceSession::interactiveCatalog()
{
    // In JSON Schema an empty object accepts any value, so this demands that both keys are present
    // and refuses others, without constraining what they hold.
    QJsonObject schema{
        {u"type"_s, u"object"_s},
        {u"properties"_s, QJsonObject{{u"request"_s, QJsonObject()}, {u"values"_s, QJsonObject()}}},
        {u"required"_s, QJsonArray{u"request"_s, u"values"_s}},
        {u"additionalProperties"_s, false},
    };
    return std::make_shared<const GenUiCatalog>(
        InteractiveRequestData::supportedCatalogId(),
        QList<GenUiCatalog::Item>{{QString::fromLatin1(cardName), schema}});
}

QString InteractiveSurfaceSession::surfaceIdOf(const QString &requestId)
{
    return u"ask-"_s + requestId;
}

// The controller is built from _catalog, so _catalog has to stay declared before _controller in
// the class.
InteractiveSurfaceSession::InteractiveSurfaceSession(InteractiveRequestData request, QObject *parent)
    : QObject(parent), _request(std::move(request)), _catalog(interactiveCatalog()),
      _controller(std::make_unique<GenUiSurfaceController>(_catalog))
{
    // A failure does not throw. The message is kept and hasSurface() stays false, which callers
    // have to check before relying on the surface.
    auto built = build();
    if (!built) {
        _initError = built.error().message;
        _surface = nullptr;
        _valuesSubscription = 0;
    }
}

InteractiveSurfaceSession::~InteractiveSurfaceSession()
{
    dispose();
}

// The first failing check ends the build. _surface and the subscription are set only after the
// last one, so a partly built surface is never exposed.
core::Expected<core::Done, core::FormatError> InteractiveSurfaceSession::build()
{
    // A form without questions has no step to show: it is not supported either.
    if (!_request.isSupported() || _request.form.fields.isEmpty())
        return core::formatError(QString::fromLatin1(unsupportedMessage));
    // The id keys the field's answer, its error and its uploads, so every field needs one.
    for (const InteractiveFieldData &field : _request.form.fields)
        if (field.id.isEmpty())
            return core::formatError(u"A question of the form has no id"_s);
    for (const core::JsonObject &raw : _request.a2uiMessages) {
        // A deep copy through JSON text, so that nothing of the record is shared with the surface.
        auto copy = core::JsonText::parse(core::JsonText::serialize(raw));
        if (!copy || !copy->isMap())
            return core::formatError(u"A generative-UI message is not a JSON object"_s);
        auto message = GenUiMessage::parse(copy->toMap());
        if (!message)
            return core::unexpected(message.error());
        if (auto applied = _controller->apply(*message); !applied)
            return core::unexpected(applied.error());
    }
    // The messages must use this derived id: for request "42" the surface looked up is "ask-42".
    const QString surfaceId = surfaceIdOf(_request.requestId);
    GenUiSurface *surface = _controller->surface(surfaceId);
    if (!surface)
        return core::formatError(u"The messages do not define the surface "_s + surfaceId);
    const GenUiComponent *root = surface->rootComponent();
    if (!root || root->type != QLatin1String(cardName))
        return core::formatError(u"The surface "_s + surfaceId + u" does not show "_s +
                                 QLatin1String(cardName));
    // updateValue writes below this node and currentValues reads it as a map, so it has to be one
    // from the start.
    if (!surface->dataModel.value(QString::fromLatin1(valuesPath)).isMap())
        return core::formatError(u"The surface "_s + surfaceId + u" keeps no answers at /values"_s);
    _surface = surface;
    _valuesSubscription =
        surface->dataModel.subscribe(QString::fromLatin1(valuesPath), [this] { emit valuesChanged(); });
    return core::Done{};
}

core::JsonObject InteractiveSurfaceSession::currentValues() const
{
    if (!hasSurface())
        return {};
    const core::JsonValue values = _surface->dataModel.value(QString::fromLatin1(valuesPath));
    if (!values.isMap())
        return {};
    core::JsonObject out;
    const core::JsonObject map = values.toMap();
    // Keys of this map need not be text; those that are not are left out, as the result is keyed
    // by strings.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.key().isString())
            out.insert(it.key().toString(), it.value());
    return out;
}

void InteractiveSurfaceSession::updateValue(const QString &fieldId, const core::JsonValue &value)
{
    if (!hasSurface())
        return;
    // Escaping keeps the id a single path segment, even when it contains the separator.
    _surface->dataModel.setValue(QLatin1String(valuesPath) + u'/' + GenUiDataModel::escapeSegment(fieldId),
                                 value);
}

void InteractiveSurfaceSession::setFieldError(const QString &fieldId, const std::optional<QString> &message)
{
    if (_disposed)
        return;
    // The change is made on a copy and compared, so repeating a message or clearing a field
    // without an error emits nothing.
    QMap<QString, QString> next = _fieldErrors;
    if (message && !message->isEmpty())
        next.insert(fieldId, *message);
    else
        next.remove(fieldId);
    if (next == _fieldErrors)
        return;
    _fieldErrors = std::move(next);
    emit fieldErrorsChanged();
}

void InteractiveSurfaceSession::setSubmitting(bool submitting)
{
    if (_disposed || _submitting == submitting)
        return;
    _submitting = submitting;
    emit submittingChanged();
}

int InteractiveSurfaceSession::requiredCount() const
{
    return interactive::requiredCount(_request.form);
}

int InteractiveSurfaceSession::completedRequiredCount() const
{
    // Counted afresh from the live answers on each call, so there is no stored count to keep in
    // step.
    return interactive::completedRequiredCount(_request.form, currentValues());
}

QList<ChatAttachmentPayloadDto> InteractiveSurfaceSession::uploadedAttachments() const
{
    QList<ChatAttachmentPayloadDto> out;
    // Covers all fields in row order; files still uploading or failed have no attachment yet and
    // are skipped.
    for (const InteractiveUploadItem &item : _uploads)
        if (item.attachment)
            out.append(*item.attachment);
    return out;
}

bool InteractiveSurfaceSession::hasActiveUploads() const
{
    // Judged by the rows, not the tokens: a row with neither attachment nor error counts, so a
    // freshly added one does at once.
    return std::any_of(_uploads.cbegin(), _uploads.cend(), [](const auto &i) { return i.isUploading(); });
}

bool InteractiveSurfaceSession::hasUploadFailures() const
{
    return std::any_of(_uploads.cbegin(), _uploads.cend(), [](const auto &i) { return i.error.has_value(); });
}

QString InteractiveSurfaceSession::uploadKey(const QString &fieldId, const QString &localPath)
{
    // A file path cannot contain a null character, so the separator keeps pairs apart: "a" with
    // "bc" and "ab" with "c" would otherwise share the key "abc".
    return fieldId + QChar(u'\0') + localPath;
}

std::shared_ptr<core::CancelToken> InteractiveSurfaceSession::beginUpload(const QString &fieldId,
                                                                          const QString &localPath)
{
    const QString key = uploadKey(fieldId, localPath);
    // The old token leaves the map before it is cancelled, so a transfer reacting to the cancel
    // finds that it no longer owns the key.
    if (auto previous = _uploadTokens.take(key))
        previous->cancel(QString::fromLatin1(replacedReason));
    auto token = std::make_shared<core::CancelToken>();
    if (_disposed) {
        // A session that has ended owns no transfers: the new one is cancelled at once.
        token->cancel(QString::fromLatin1(closedReason));
        return token;
    }
    _uploadTokens.insert(key, token);
    return token;
}

bool InteractiveSurfaceSession::ownsUploadToken(const QString &fieldId, const QString &localPath,
                                                const std::shared_ptr<core::CancelToken> &token) const
{
    const auto it = _uploadTokens.constFind(uploadKey(fieldId, localPath));
    // Compares the token object itself. A late result of a replaced transfer holds the older token
    // and fails this test, although field and path are the same.
    return it != _uploadTokens.cend() && *it == token;
}

void InteractiveSurfaceSession::finishUpload(const QString &fieldId, const QString &localPath,
                                             const std::shared_ptr<core::CancelToken> &token)
{
    const QString key = uploadKey(fieldId, localPath);
    const auto it = _uploadTokens.find(key);
    // Only the current owner may clear the entry: if B replaced A, finishing A leaves B's token in
    // place and B can still be cancelled.
    if (it != _uploadTokens.end() && *it == token)
        _uploadTokens.erase(it);
}

bool InteractiveSurfaceSession::containsUpload(const QString &fieldId, const QString &localPath) const
{
    return std::any_of(_uploads.cbegin(), _uploads.cend(), [&](const InteractiveUploadItem &i) {
        return i.fieldId == fieldId && i.localPath == localPath;
    });
}

void InteractiveSurfaceSession::upsertUpload(const InteractiveUploadItem &item)
{
    if (_disposed)
        return;
    QList<InteractiveUploadItem> next = _uploads;
    const auto it = std::find_if(next.begin(), next.end(), [&](const auto &i) { return i.sameFile(item); });
    if (it != next.end())
        *it = item;
    else
        next.append(item);
    _uploads = std::move(next);
    // Listeners run before the field's value is rewritten, so during this signal the values still
    // hold the previous ids.
    emit uploadsChanged();
    syncAttachmentValue(item.fieldId);
}

void InteractiveSurfaceSession::removeUpload(const InteractiveUploadItem &removed)
{
    if (_disposed)
        return;
    // A copy: the caller may hand in one of the rows that the new list below replaces.
    const InteractiveUploadItem item = removed;
    // A transfer that already finished has no token left; then only the row goes.
    if (auto token = _uploadTokens.take(uploadKey(item.fieldId, item.localPath)))
        token->cancel(QString::fromLatin1(removedReason));
    QList<InteractiveUploadItem> next = _uploads;
    next.removeIf([&](const InteractiveUploadItem &i) { return i.sameFile(item); });
    _uploads = std::move(next);
    emit uploadsChanged();
    syncAttachmentValue(item.fieldId);
}

void InteractiveSurfaceSession::syncAttachmentValue(const QString &fieldId)
{
    // The list is rebuilt from the rows instead of being patched: ids " a1 " and "a2" plus a
    // running upload give ["a1", "a2"]. Without any finished file an empty list is written, which
    // clears the ids of removed files.
    core::JsonArray ids;
    for (const InteractiveUploadItem &i : _uploads) {
        if (i.fieldId != fieldId || !i.attachment || !i.attachment->attachmentId)
            continue;
        const QString id = i.attachment->attachmentId->trimmed();
        if (!id.isEmpty())
            ids.append(id);
    }
    updateValue(fieldId, ids);
}

void InteractiveSurfaceSession::dispose()
{
    if (_disposed)
        return;
    // Set before the cancels, so code they call back into finds the setters inert and cannot start
    // a transfer that lives on.
    _disposed = true;
    // The map is emptied first because a cancelled transfer may call finishUpload, which would
    // otherwise change the map during the loop.
    const auto tokens = std::exchange(_uploadTokens, {});
    for (const auto &token : tokens)
        token->cancel(QString::fromLatin1(closedReason));
    // The surface was obtained from the controller, so it is unsubscribed and let go before the
    // controller is disposed.
    if (_surface && _valuesSubscription)
        _surface->dataModel.unsubscribe(_valuesSubscription);
    _valuesSubscription = 0;
    _surface = nullptr;
    _controller->dispose();
}

} // namespace osvara::chat
