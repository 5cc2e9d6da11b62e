/*
 * Turns the taps and typing of one card into writes to the shared session and turns the session
 * back into one AskCardState for the view. A write goes to the session, whose change signals run
 * publish(), and publish() rebuilds the whole state and emits only when it differs. Raw control
 * text is kept apart in _texts, because a number that does not parse has no stored value to show.
 * Moving on passes through validateField() and goToStep(), while sending passes through
 * validateAll() and submit(). Upload and reply callbacks hold the session weakly, so they can
 * outlive the card without keeping the session alive.
 */
#include "feature/chat/controller/interactive_input/ask_card_controller.h"

#include "core/json/json_read.h"
#include "feature/chat/controller/interactive_input/interactive_answers.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QVariantMap>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// Any other value lets the user pick.
AskCapture::Value captureOf(const QString &option)
{
    // Case and outer spaces do not matter: " Camera " gives Camera. A field without a capture
    // option arrives as an empty text and gives Any.
    const QString o = option.trimmed().toLower();
    return o == u"camera"_s    ? AskCapture::Camera
           : o == u"gallery"_s ? AskCapture::Gallery
           : o == u"files"_s   ? AskCapture::Files
                               : AskCapture::Any;
}

// The type as the server wrote it (trimmed when read); any other spelling shows no control.
AskFieldType::Value fieldTypeOf(const QString &type)
{
    static const QHash<QString, AskFieldType::Value> types{{u"short_text"_s, AskFieldType::ShortText},
                                                           {u"long_text"_s, AskFieldType::LongText},
                                                           {u"number"_s, AskFieldType::Number},
                                                           {u"single_choice"_s, AskFieldType::SingleChoice},
                                                           {u"multi_choice"_s, AskFieldType::MultiChoice},
                                                           {u"date"_s, AskFieldType::Date},
                                                           {u"boolean"_s, AskFieldType::Boolean},
                                                           {u"attachment"_s, AskFieldType::Attachment}};
    // The lookup is exact and case-sensitive, so "Date" gives Other while "date" gives Date.
    return types.value(type, AskFieldType::Other);
}

// The types whose control text is kept in _texts and which ask for the keyboard. Number belongs
// here because it is typed, though its stored value is a JSON number or null.
bool isTextType(const QString &type)
{
    return type == u"short_text"_s || type == u"long_text"_s || type == u"number"_s;
}

// Lower case only, so the name compared with these must be lower-cased first.
const QStringList &imageEndings()
{
    static const QStringList endings{u".jpg"_s,  u".jpeg"_s, u".png"_s,  u".gif"_s,
                                     u".webp"_s, u".heic"_s, u".heif"_s, u".bmp"_s};
    return endings;
}

// An image MIME type of the finished attachment is enough. Without one, or with another type, the
// file name decides, so a picture can be previewed while it is still uploading: "Photo.JPG" is
// lowered and matches ".jpg".
bool isPreviewableImage(const InteractiveUploadItem &item)
{
    if (item.attachment && item.attachment->mimeType &&
        item.attachment->mimeType->toLower().startsWith(u"image/"_s))
        return true;
    const QString name = item.fileName.toLower();
    return std::any_of(imageEndings().cbegin(), imageEndings().cend(),
                       [&](const QString &e) { return name.endsWith(e); });
}

// The error is tested first, so an item that has both an error and an attachment reads as failed.
// Otherwise the fraction is shown as a rounded percentage: 0.456 becomes "Uploading 46%".
QString uploadStatus(const InteractiveUploadItem &item)
{
    if (item.error)
        return u"Upload failed"_s;
    if (item.attachment)
        return u"Ready"_s;
    return u"Uploading "_s + QString::number(std::lround(item.progress * 100)) + u"%"_s;
}

constexpr auto uploadFailedText = "Upload failed. Retry or remove it.";

} // namespace

AskCardController::AskCardController(std::shared_ptr<InteractiveSurfaceSession> session,
                                     InteractiveInputServices services, QObject *parent)
    : QObject(parent), _session(std::move(session)), _services(std::move(services))
{
    // The texts are filled here directly and not by syncTexts(), which skips the current step: the
    // question the card opens on would then show no stored text. The index has to be set before
    // the first publish(), which builds the state from it.
    const core::JsonObject values = _session->currentValues();
    _currentIndex = interactive::firstUnansweredIndex(_session->request().form, values);
    for (const InteractiveFieldData &f : _session->request().form.fields)
        if (isTextType(f.type))
            _texts.insert(f.id, core::json::textOrEmpty(values.value(f.id)));
    // The texts are synced before publishing, since publish() reads the shown text from _texts and
    // not from the values. With this as the context, the connections end with the card while the
    // session may live on.
    connect(_session.get(), &InteractiveSurfaceSession::valuesChanged, this, [this] {
        syncTexts();
        publish();
    });
    connect(_session.get(), &InteractiveSurfaceSession::fieldErrorsChanged, this,
            &AskCardController::publish);
    connect(_session.get(), &InteractiveSurfaceSession::uploadsChanged, this, &AskCardController::publish);
    connect(_session.get(), &InteractiveSurfaceSession::submittingChanged, this, &AskCardController::publish);
    publish();
    // A card opened on a text question takes the typing at once.
    focusCurrentStepLater();
}

AskCardController::~AskCardController()
{
    // The advance callback captures the bare this pointer, so it must not fire after the card is
    // gone. The focus timer needs no cancelling, as it checks a QPointer.
    if (_advanceTimer && _services.scheduler)
        _services.scheduler->cancel(_advanceTimer);
}

// Takes the feedback as a pointer to a member function, so callers name the kind and the check for
// a missing haptics service stays in one place.
void AskCardController::haptic(void (core::QentHapticsFeedback::*kind)())
{
    if (_services.haptics)
        (_services.haptics->*kind)();
}

// Points into the form held by the session and is null when the index is outside it, as with a
// form without fields. Callers test for null before they use it.
const InteractiveFieldData *AskCardController::currentField() const
{
    const auto &fields = _session->request().form.fields;
    if (_currentIndex < 0 || _currentIndex >= fields.size())
        return nullptr;
    return &fields.at(_currentIndex);
}

void AskCardController::syncTexts()
{
    // The field of the step shown is the one being edited: its text is never overwritten.
    const InteractiveFieldData *editing = currentField();
    // Called after the index has changed, this gives the step just left its stored value again and
    // leaves the newly shown step's text alone.
    const core::JsonObject values = _session->currentValues();
    for (const InteractiveFieldData &f : _session->request().form.fields) {
        if (!isTextType(f.type) || (editing && editing->id == f.id))
            continue;
        _texts.insert(f.id, core::json::textOrEmpty(values.value(f.id)));
    }
}

void AskCardController::setText(const QString &text)
{
    // Writes for a step that is not a text or number question are dropped, so a late signal from a
    // control of another type changes nothing.
    const InteractiveFieldData *field = currentField();
    if (!field || !isTextType(field->type))
        return;
    // The raw text goes in before the value, because a publish() set off by valuesChanged reads it
    // from _texts.
    _texts.insert(field->id, text);
    if (field->type == u"number"_s) {
        // A text that does not parse is stored as null while the typed characters stay in _texts.
        // Validation gets both, the value and the control text.
        const auto number = interactive::parseNumber(text);
        _session->updateValue(field->id, number ? *number : core::JsonValue(nullptr));
    } else {
        _session->updateValue(field->id, text);
    }
    _session->setFieldError(field->id, std::nullopt);
    publish();
}

void AskCardController::submitText()
{
    const InteractiveFieldData *field = currentField();
    if (field && (field->type == u"short_text"_s || field->type == u"number"_s))
        continueStep();
}

void AskCardController::chooseOption(const QString &value)
{
    const InteractiveFieldData *field = currentField();
    if (!field)
        return;
    const QString id = field->id;
    if (field->type == u"single_choice"_s) {
        // A single choice replaces the earlier one and starts the automatic advance; choosing
        // again before it fires restarts the delay.
        _session->updateValue(id, value);
        scheduleAdvance(id);
        _session->setFieldError(id, std::nullopt);
    } else if (field->type == u"multi_choice"_s) {
        // The stored value is turned into a list and toggled: with ["a","b"], choosing "a" leaves
        // ["b"] and choosing "c" gives ["a","b","c"]. No advance is scheduled, so the step stays
        // open for more choices.
        const core::JsonValue current = _session->currentValues().value(id);
        QStringList selected;
        if (current.isArray()) {
            for (const core::JsonValue v : current.toArray())
                selected.append(core::json::textOrEmpty(v));
        } else if (const auto text = core::json::textForm(current)) {
            // A single value that is not an array counts as one selected option and becomes part
            // of the list written back.
            selected.append(*text);
        }
        if (selected.contains(value))
            selected.removeAll(value);
        else
            selected.append(value);
        // Written as an array even when one option or none is left, so after the first toggle the
        // value has one shape.
        core::JsonArray list;
        for (const QString &s : selected)
            list.append(s);
        _session->updateValue(id, list);
        _session->setFieldError(id, std::nullopt);
    }
}

void AskCardController::chooseBoolean(bool value)
{
    const InteractiveFieldData *field = currentField();
    if (!field || field->type != u"boolean"_s)
        return;
    // The id is copied, as scheduleAdvance() compares it with the field shown when it is called.
    const QString id = field->id;
    _session->updateValue(id, value);
    _session->setFieldError(id, std::nullopt);
    scheduleAdvance(id);
}

QDate AskCardController::initialDate() const
{
    const InteractiveFieldData *field = currentField();
    if (field) {
        // A value that is no ISO date, or none at all, falls through to today.
        const QDate parsed = QDate::fromString(
            core::json::textOrEmpty(_session->currentValues().value(field->id)).trimmed(), Qt::ISODate);
        if (parsed.isValid())
            return parsed;
    }
    // Today is taken from the scheduler's clock when there is one, so the date agrees with the
    // time the timers run by; the system date is the fallback.
    if (_services.scheduler)
        return QDateTime::fromMSecsSinceEpoch(_services.scheduler->nowMilliseconds()).date();
    return QDate::currentDate();
}

void AskCardController::pickDate(const QDate &date)
{
    const InteractiveFieldData *field = currentField();
    if (!field || field->type != u"date"_s || !date.isValid())
        return;
    // Dates outside 1900-01-01 to 2100-01-01 are moved to the nearer limit: 1850-06-01 is stored
    // as "1900-01-01". An invalid date has already been turned away above, so an unreadable text
    // given to pickDateText() stores nothing.
    const QDate bounded = std::clamp(date, QDate(1900, 1, 1), QDate(2100, 1, 1));
    const QString id = field->id;
    _session->updateValue(id, bounded.toString(u"yyyy-MM-dd"_s));
    _session->setFieldError(id, std::nullopt);
    scheduleAdvance(id);
}

void AskCardController::scheduleAdvance(const QString &fieldId)
{
    // The last step does not advance by itself, so a choice there never sends the answer; that
    // takes continueStep(). isLast comes from the published state, which goToStep() refreshes on
    // each move.
    const InteractiveFieldData *field = currentField();
    if (!field || field->id != fieldId || _state.isLast || !_services.scheduler)
        return;
    // At most one advance is pending: a second choice within the delay cancels the first timer, so
    // the card moves one step and not two.
    if (_advanceTimer)
        _services.scheduler->cancel(_advanceTimer);
    _advanceTimer = _services.scheduler->start(_services.reducedMotion ? 0 : advanceDelayMs, [this] {
        // The id is cleared first because this timer has fired; otherwise goToStep() would try to
        // cancel it. The field is validated when the delay ends, so it is the value held then that
        // decides.
        _advanceTimer = 0;
        if (validateField(_currentIndex))
            goToStep(_currentIndex + 1);
    });
}

void AskCardController::goToStep(int index)
{
    // A request for the current step or one outside the form returns before anything is touched,
    // so a pending advance survives it. previousStep() relies on this at the first question, where
    // it asks for -1.
    const int count = int(_session->request().form.fields.size());
    if (index < 0 || index >= count || index == _currentIndex)
        return;
    // A move by hand drops the pending advance, which would otherwise carry the user one step
    // further from the new question.
    if (_advanceTimer && _services.scheduler)
        _services.scheduler->cancel(_advanceTimer);
    _advanceTimer = 0;
    emit focusRequested(false);
    haptic(&core::QentHapticsFeedback::selection);
    // Set before the index changes, as it compares the old with the new: from 2 to 0 gives -1,
    // from 0 to 1 gives 1.
    _stepDirection = index > _currentIndex ? 1 : -1;
    _currentIndex = index;
    // Needs the new index, since the step it leaves untouched is the current one.
    syncTexts();
    publish();
    focusCurrentStepLater();
}

void AskCardController::focusCurrentStepLater()
{
    const auto &fields = _session->request().form.fields;
    const int index = _currentIndex;
    if (!_services.scheduler || index < 0 || index >= int(fields.size()) ||
        !isTextType(fields.at(index).type))
        return;
    // This timer's id is not kept and so it cannot be cancelled. The callback checks instead that
    // the card still exists and still shows the same step; after a quick second move the older
    // request does nothing.
    QPointer<AskCardController> self(this);
    _services.scheduler->start(0, [self, index] {
        if (self && self->_currentIndex == index)
            emit self->focusRequested(true);
    });
}

void AskCardController::continueStep()
{
    if (_session->isSubmitting())
        return;
    // A failing field keeps the card on its step with the error stored. With three fields, indexes
    // 0 and 1 move on and index 2 submits.
    if (!validateField(_currentIndex))
        return;
    if (_currentIndex < _session->request().form.fields.size() - 1)
        goToStep(_currentIndex + 1);
    else
        submit(false);
}

void AskCardController::previousStep()
{
    if (_session->isSubmitting())
        return;
    // Going back does not validate, so an unfinished answer does not hold the user on its step.
    goToStep(_currentIndex - 1);
}

void AskCardController::confirmStopRequested()
{
    haptic(&core::QentHapticsFeedback::medium);
}

void AskCardController::decline()
{
    // A decline skips validation, so it can be sent with required questions unanswered.
    submit(true);
}

bool AskCardController::validateField(int index)
{
    const auto &fields = _session->request().form.fields;
    // Out of range counts as failing, so continueStep() on a form without fields neither moves nor
    // submits.
    if (index < 0 || index >= fields.size())
        return false;
    const InteractiveFieldData &field = fields.at(index);
    // The upload flags are those of the whole session, not of this field alone; the control text
    // lets the check see what was typed when the stored number is null.
    const interactive::FieldContext context{_texts.value(field.id), _session->hasActiveUploads(),
                                            _session->hasUploadFailures()};
    const auto error = interactive::fieldError(field, _session->currentValues().value(field.id), context);
    // Stored also when there is no error, which clears the one from an earlier attempt.
    _session->setFieldError(field.id, error);
    return !error;
}

bool AskCardController::validateAll()
{
    const auto &fields = _session->request().form.fields;
    const core::JsonObject values = _session->currentValues();
    const interactive::FieldContext uploads{QString(), _session->hasActiveUploads(),
                                            _session->hasUploadFailures()};
    // The loop does not stop at the first failure, so each field gets its current error. With
    // fields 1 and 3 failing, both are marked and the card goes to 1.
    int firstFailing = -1;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        interactive::FieldContext context = uploads;
        context.controlText = _texts.value(fields.at(i).id);
        const auto error = interactive::fieldError(fields.at(i), values.value(fields.at(i).id), context);
        _session->setFieldError(fields.at(i).id, error);
        if (error && firstFailing < 0)
            firstFailing = int(i);
    }
    if (firstFailing >= 0 && firstFailing != _currentIndex)
        goToStep(firstFailing);
    return firstFailing < 0;
}

void AskCardController::submit(bool declining)
{
    // Blocks a second send while one is under way; the flag is set further down, before the
    // message goes out.
    if (_session->isSubmitting())
        return;
    if (!declining && !validateAll())
        return;
    // A missing chat service gives an empty id and ends in the error below, which is why the chat
    // pointer is used without another check afterwards.
    const QString conversationId =
        _services.chat ? _services.chat->conversationId().value_or(QString()).trimmed() : QString();
    if (conversationId.isEmpty() || _session->request().status != u"pending"_s) {
        if (_services.showError)
            _services.showError(u"This request is no longer active."_s);
        return;
    }
    haptic(declining ? &core::QentHapticsFeedback::selection : &core::QentHapticsFeedback::light);
    // Set before sending. Only a failed send clears it in the reply handler, so after a success
    // this session takes no second answer.
    _session->setSubmitting(true);

    core::JsonObject response;
    response.insert(u"version"_s, 1);
    response.insert(u"requestId"_s, _session->request().requestId);
    response.insert(u"status"_s, declining ? u"declined"_s : u"submitted"_s);
    // A decline carries an empty values object and no attachments, even if some questions were
    // already answered.
    response.insert(u"values"_s, declining ? core::JsonObject() : _session->currentValues());
    core::JsonObject metadata;
    metadata.insert(u"interactiveResponse"_s, response);
    const QString text = declining ? u"Stopped answering this request"_s : u"Provided requested details"_s;
    const QList<ChatAttachmentPayloadDto> attachments =
        declining ? QList<ChatAttachmentPayloadDto>() : _session->uploadedAttachments();

    // The reply lands in the session even when the card has closed meanwhile.
    std::weak_ptr<InteractiveSurfaceSession> weak = _session;
    // The card and the session are tracked separately: the session must get its submitting flag
    // back even if the card is gone, while the request to close only matters to a living card.
    QPointer<AskCardController> card(this);
    _services.chat->sendMessage(text, conversationId, metadata, {}, attachments)
        .onFinished(_session.get(),
                    [weak, card, showError = _services.showError](const SendMessageResult &result) {
                        const auto session = weak.lock();
                        if (!session)
                            return;
                        if (!result.ok) {
                            if (showError)
                                showError(u"Could not send your response. Try again."_s);
                            // Makes the card usable again after a failure; the answers are still
                            // in the session and can be sent once more.
                            session->setSubmitting(false);
                            return;
                        }
                        if (card)
                            emit card->closeRequested();
                    });
}

void AskCardController::beginPick()
{
    haptic(&core::QentHapticsFeedback::selection);
}

void AskCardController::attachFiles(const QList<QUrl> &files)
{
    QStringList paths;
    for (const QUrl &url : files) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
        if (!path.isEmpty())
            paths.append(path);
    }
    attachPaths(paths);
}

void AskCardController::attachPaths(const QStringList &paths)
{
    const InteractiveFieldData *field = currentField();
    if (!field || field->type != u"attachment"_s)
        return;
    const QString id = field->id;
    const auto &uploads = _session->uploads();
    // Failed and running uploads count as well as finished ones, so a failed file takes up a place
    // until it is removed.
    const qint64 held =
        std::count_if(uploads.cbegin(), uploads.cend(), [&](const auto &i) { return i.fieldId == id; });
    // Worked out once, before uploadPath() adds items. With maxFiles 5 and 3 held, the first 2 of
    // 4 picked paths are uploaded and the rest dropped; the lower bound of 0 covers a field that
    // already holds more than its limit.
    const qint64 room = std::max<qint64>(0, field->maxFiles - held);
    for (qsizetype i = 0; i < paths.size() && i < room; ++i)
        uploadPath(id, paths.at(i));
}

void AskCardController::retryUpload(const QString &localPath)
{
    const InteractiveFieldData *field = currentField();
    // Only a file already listed under the current field can be retried. It replaces its own
    // entry, so the limit on files is not checked again.
    if (field && _session->containsUpload(field->id, localPath))
        uploadPath(field->id, localPath);
}

void AskCardController::removeUpload(const QString &localPath)
{
    const InteractiveFieldData *field = currentField();
    if (!field)
        return;
    // Matched on both field and path, as the same file may be attached to two fields. The loop
    // ends with the removal.
    for (const InteractiveUploadItem &item : _session->uploads()) {
        if (item.fieldId == field->id && item.localPath == localPath) {
            haptic(&core::QentHapticsFeedback::selection);
            _session->removeUpload(item);
            return;
        }
    }
}

void AskCardController::uploadPath(const QString &fieldId, const QString &localPath)
{
    if (!_services.uploader)
        return;
    // The item is put in the list before the transfer starts, because the callbacks below update
    // an existing item and do nothing when they find none.
    _session->upsertUpload(InteractiveUploadItem::forFile(fieldId, localPath));
    const auto token = _session->beginUpload(fieldId, localPath);
    // The transfer belongs to the session, not to this card: it goes on when the card closes,
    // and its late callbacks only write while its token still owns the file's key.
    std::weak_ptr<InteractiveSurfaceSession> weak = _session;
    // Looks the item up again at each callback rather than capturing it, so an update builds on
    // its latest state.
    const auto itemOf =
        [fieldId, localPath](const InteractiveSurfaceSession &s) -> std::optional<InteractiveUploadItem> {
        for (const InteractiveUploadItem &i : s.uploads())
            if (i.fieldId == fieldId && i.localPath == localPath)
                return i;
        return std::nullopt;
    };
    // Gives the session only while it is alive, this token still owns the file's key and the item
    // is still listed. Null therefore covers a closed session, an upload since restarted and a
    // removed file.
    const auto owns = [weak, fieldId, localPath, token]() -> std::shared_ptr<InteractiveSurfaceSession> {
        auto s = weak.lock();
        if (!s || !s->ownsUploadToken(fieldId, localPath, token) || !s->containsUpload(fieldId, localPath))
            return nullptr;
        return s;
    };
    // The fraction is held between 0 and 1, so a reported 1.2 shows as 100%.
    auto progress = [owns, itemOf](const QString &, double fraction) {
        if (const auto s = owns())
            if (const auto item = itemOf(*s))
                s->upsertUpload(
                    item->copyWith(std::clamp(fraction, 0.0, 1.0), std::nullopt, std::nullopt, true));
    };
    _services.uploader->upload(localPath, token, std::move(progress), {}, std::nullopt)
        .onFinished(_session.get(), [weak, owns, itemOf, fieldId, localPath,
                                     token](const ComposerUploader::Result &result) {
            // Goes through the weak pointer and not owns(), since the token has to be handed back
            // even when the file was removed and owns() gives null.
            const auto release = [&] {
                if (const auto s = weak.lock())
                    s->finishUpload(fieldId, localPath, token);
            };
            // Cancelling is not a failure: the token is released and the item gets no error text.
            // The same path serves a result that arrives after ownership was lost.
            const bool cancelled = token->isCancelled() || (!result && result.error().cancellation());
            const auto s = owns();
            if (cancelled || !s) {
                release();
                return;
            }
            const auto item = itemOf(*s);
            // A successful result that has no entry for this path gives no payload and is treated
            // as a failed upload.
            const std::optional<ChatAttachmentPayloadDto> payload =
                result && result.value().contains(localPath) ? std::optional(result.value().value(localPath))
                                                             : std::nullopt;
            if (item && payload) {
                s->upsertUpload(item->copyWith(1.0, payload, std::nullopt, true));
                // A finished file may settle the field's earlier complaint, so the error is
                // cleared until the next validation.
                s->setFieldError(fieldId, std::nullopt);
            } else if (item) {
                s->upsertUpload(
                    item->copyWith(std::nullopt, std::nullopt, QString::fromLatin1(uploadFailedText)));
            }
            release();
        });
}

void AskCardController::publish()
{
    const InteractiveRequestData &request = _session->request();
    const InteractiveFormData &form = request.form;
    const core::JsonObject values = _session->currentValues();
    // The counts behind the progress text cover required questions only: 2 of 3 done reads "2 of 3
    // answered", and a form with none required reads "Optional questions".
    const int count = int(form.fields.size());
    const int required = interactive::requiredCount(form);
    const int done = interactive::completedRequiredCount(form, values);
    const QString progress =
        required > 0 ? QString::number(done) + u" of "_s + QString::number(required) + u" answered"_s
                     : u"Optional questions"_s;

    AskCardState next;
    next.requestId = request.requestId;
    next.title = form.title;
    next.stepIndex = _currentIndex;
    next.stepCount = count;
    next.stepDirection = _stepDirection;
    next.isFirst = _currentIndex == 0;
    // Greater-or-equal rather than equal, so an empty form also counts as being on its last step
    // and no advance is scheduled.
    next.isLast = _currentIndex >= count - 1;
    // Indexes start at 0 and the texts at 1: index 1 of 4 fields reads "Question 2 of 4".
    const QString n = QString::number(_currentIndex + 1), m = QString::number(count);
    next.questionText = u"Question "_s + n + u" of "_s + m;
    next.allowDecline = form.allowDecline;
    next.submitting = _session->isSubmitting();
    next.nextText = next.isLast ? form.submitLabel : u"Next question"_s;
    next.cardLabel = form.title + u". "_s + progress + u". Question "_s + n + u" of "_s + m + u"."_s;

    // Without a current field the per-question parts keep their defaults, and the title, counts
    // and flags are still published.
    if (const InteractiveFieldData *field = currentField()) {
        const core::JsonValue value = values.value(field->id);
        const QString requirement = field->required ? u"Required"_s : u"Optional"_s;
        next.progressLine = progress + u" · "_s + requirement;
        next.navigationLabel = next.questionText + u". "_s + progress + u". "_s + requirement + u"."_s;
        next.fieldId = field->id;
        next.fieldType = fieldTypeOf(field->type);
        next.label = field->label;
        next.required = field->required;
        next.helpText = field->helpText.value_or(QString());
        next.placeholder = field->placeholder.value_or(QString());
        next.errorText = _session->fieldErrors().value(field->id);
        next.text = _texts.value(field->id);
        // Trimmed only to test for emptiness; the stored text is shown as it is. A blank value
        // falls back to the placeholder and then to "Choose a date".
        const QString valueText = core::json::textOrEmpty(value).trimmed();
        next.dateText = !valueText.isEmpty()
                            ? core::json::textOrEmpty(value)
                            : (!next.placeholder.isEmpty() ? next.placeholder : u"Choose a date"_s);
        // Empty when the value is not a boolean, so an unanswered question shows neither choice as
        // taken.
        next.booleanChoice = value.isTrue() ? u"yes"_s : (value.isFalse() ? u"no"_s : QString());
        // Reads the value the same way as chooseOption(): an array gives several selections, a
        // single value one.
        QStringList selected;
        if (value.isArray()) {
            for (const core::JsonValue v : value.toArray())
                selected.append(core::json::textOrEmpty(v));
        } else if (const auto text = core::json::textForm(value)) {
            selected.append(*text);
        }
        for (const InteractiveChoiceData &option : field->options)
            next.choices.append(QVariantMap{{u"label"_s, option.label},
                                            {u"value"_s, option.value},
                                            {u"selected"_s, selected.contains(option.value)}});
        // Counts the items of this field only, by the same rule as attachPaths(), so the add
        // button goes away exactly when no more files would be taken.
        qint64 held = 0;
        for (const InteractiveUploadItem &item : _session->uploads()) {
            if (item.fieldId != field->id)
                continue;
            ++held;
            next.uploads.append(QVariantMap{{u"localPath"_s, item.localPath},
                                            {u"fileName"_s, item.fileName},
                                            {u"status"_s, uploadStatus(item)},
                                            {u"progress"_s, item.progress},
                                            {u"uploading"_s, item.isUploading()},
                                            {u"failed"_s, item.error.has_value()},
                                            {u"ready"_s, item.attachment.has_value() && !item.error},
                                            {u"previewable"_s, isPreviewableImage(item)},
                                            {u"previewSource"_s, QUrl::fromLocalFile(item.localPath)}});
        }
        next.canAddAttachment = field->type == u"attachment"_s && held < field->maxFiles;
        next.addAttachmentText = held == 0 ? u"Add photo or file"_s : u"Add another"_s;
        next.capture = captureOf(field->capture.value_or(QString()));
    }
    // Several session signals can follow one action, each running publish(); the comparison lets
    // only a real difference reach the view.
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

} // namespace osvara::chat
