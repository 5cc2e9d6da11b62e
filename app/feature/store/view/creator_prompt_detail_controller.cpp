#include "feature/store/view/creator_prompt_detail_controller.h"

#include "core/json/json_text.h"
#include "core/network/path_segment.h"
#include "feature/store/model/creator_skill_record.h"
#include "feature/store/model/ratings_summary.h"
#include "feature/store/model/store_json.h"

#include <QCborArray>
#include <utility>

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

const QString market = u"/creator-market/skills"_s;
const QString reviewsPrefix = u"/creator-reviews/prompts"_s;
const QString unavailable = u"This skill is unavailable."_s;
const QString couldNotLoad = u"Could not load this skill."_s;
const QString couldNotRefresh = u"Could not refresh this skill. Showing the last catalog details."_s;

std::optional<QString> versionText(const core::JsonObject &object, const QString &key)
{
    return json::asText(object.value(key));
}

core::JsonValue parsed(const QByteArray &body)
{
    auto value = core::JsonText::parse(body);
    return value ? value.value() : core::JsonValue();
}

QString initialsOf(const QString &title)
{
    const QStringList words = title.simplified().split(u' ', Qt::SkipEmptyParts);
    QString out;
    for (const QString &word : words) {
        out += word.left(1).toUpper();
        if (out.size() == 2)
            break;
    }
    return out.isEmpty() ? u"S"_s : out;
}

} // namespace

CreatorPromptDetailController::CreatorPromptDetailController(Services services, QString promptId,
                                                             std::optional<core::JsonObject> initialPrompt,
                                                             QObject *parent)
    : QObject(parent), _services(std::move(services)), _id(std::move(promptId)),
      _examples(*_services.scheduler, _services.reducedMotion), _prompt(std::move(initialPrompt))
{
    refresh();
}

CreatorPromptDetailController::~CreatorPromptDetailController()
{
    _examples.dispose();
}

core::Future<CreatorPromptDetailController::Reply>
CreatorPromptDetailController::send(const QByteArray &method, const QString &prefix,
                                    const QStringList &segments, const std::optional<QJsonObject> &body)
{
    const auto path = core::joinPath(prefix, segments);
    if (!path)
        return core::Future<Reply>::ready(Reply{});
    core::HttpRequest request;
    request.method = method;
    request.path = *path;
    if (body)
        request.json = *body;
    return _services.client->fetch(std::move(request)).then(nullptr, [](const core::HttpResult &result) {
        Reply reply;
        if (result.hasValue()) {
            reply.ok = true;
            reply.status = result.value().statusCode;
            reply.body = parsed(result.value().body);
            return reply;
        }
        if (const auto &response = result.error().response) {
            reply.status = response->statusCode;
            reply.body = parsed(response->body);
            if (reply.body.isMap())
                reply.message = json::text(reply.body.toMap().value(u"message"_s));
        }
        return reply;
    });
}

core::Future<CreatorPromptDetailController::Ownership> CreatorPromptDetailController::fetchOwnership()
{
    const QString id = _id;
    return send("GET", u"/creator-market"_s, {u"owned"_s}).then(nullptr, [id](const Reply &reply) {
        Ownership out;
        if (!reply.ok) {
            out.failed = true;
            return out;
        }
        if (reply.body.isArray()) {
            for (const core::JsonValue row : reply.body.toArray()) {
                if (row.isMap() && json::asText(row.toMap().value(u"promptId"_s)) == id) {
                    out.row = row.toMap();
                    break;
                }
            }
        }
        return out;
    });
}

void CreatorPromptDetailController::applyRow(const std::optional<core::JsonObject> &row)
{
    _owned = row.has_value();
    _enabled = row && !row->value(u"enabled"_s).isFalse();
    _pinnedVersion = row ? versionText(*row, u"pinnedVersion"_s) : std::nullopt;
    _deliveryVersion = row ? versionText(*row, u"deliveryVersion"_s) : std::nullopt;
}

core::Future<core::Done> CreatorPromptDetailController::loadVersions()
{
    if (!_owned || _closed)
        return core::Future<core::Done>::ready({});
    QPointer<CreatorPromptDetailController> self(this);
    return send("GET", market, {_id, u"versions"_s}).then(nullptr, [self](const Reply &reply) {
        if (!self || self->_closed || !reply.ok || !reply.body.isMap())
            return;
        const core::JsonObject versions = reply.body.toMap();
        self->_pinnedVersion = versionText(versions, u"pinnedVersion"_s);
        self->_deliveryVersion = versionText(versions, u"deliveryVersion"_s);
        self->_latestVersion = versionText(versions, u"latestVersion"_s);
        self->refresh();
    });
}

core::Future<core::Done> CreatorPromptDetailController::loadMyReview()
{
    QPointer<CreatorPromptDetailController> self(this);
    return send("GET", reviewsPrefix, {_id, u"me"_s}).then(nullptr, [self](const Reply &reply) {
        if (!self || self->_closed || !reply.ok)
            return;
        self->_myReview = reply.body.isMap() ? std::optional(reply.body.toMap()) : std::nullopt;
        self->refresh();
    });
}

core::Future<core::Done> CreatorPromptDetailController::loadOwnedExtras()
{
    std::vector<core::Future<core::Done>> both{loadMyReview(), loadVersions()};
    return core::whenAll(std::move(both)).then(nullptr, [](const std::vector<core::Done> &) {});
}

core::Future<core::Done> CreatorPromptDetailController::load()
{
    if (_closed)
        return core::Future<core::Done>::ready({});
    const core::Future<Ownership> ownership = fetchOwnership();
    _checkingAccess = true;
    _accessCheckFailed = false;
    _refreshing = true;
    refresh();
    core::Promise<core::Done> done;
    QPointer<CreatorPromptDetailController> self(this);
    send("GET", u"/creator-public/link-items/skills"_s, {_id})
        .onFinished(nullptr, [self, ownership, done](const Reply &details) {
            if (!self || self->_closed)
                return done.resolve({});
            if (details.ok) {
                self->_prompt = details.body.isMap() ? std::optional(details.body.toMap()) : std::nullopt;
                self->_error = self->_prompt ? std::nullopt : std::optional(unavailable);
                self->_refreshing = false;
                self->refresh();
            }
            ownership.onFinished(nullptr, [self, details, done](const Ownership &owned) {
                if (!self || self->_closed)
                    return done.resolve({});
                CreatorPromptDetailController &c = *self;
                c._checkingAccess = false;
                c._refreshing = false;
                if (details.ok) {
                    c.applyRow(owned.row);
                    c._accessCheckFailed = owned.failed;
                } else if (details.status == 404 && owned.row) {
                    // The user owns a skill the store no longer lists: its row carries the record.
                    const core::JsonValue record = owned.row->value(u"prompt"_s);
                    c._prompt = record.isMap() ? std::optional(record.toMap()) : std::nullopt;
                    c.applyRow(owned.row);
                    c._accessCheckFailed = owned.failed;
                    c._error = c._prompt ? std::nullopt : std::optional(unavailable);
                } else {
                    if (details.status == 404)
                        c._prompt.reset();
                    c.applyRow(owned.row);
                    c._accessCheckFailed = owned.failed;
                    c._error = details.status == 404 ? unavailable
                               : c._prompt           ? couldNotRefresh
                                                     : couldNotLoad;
                    c.refresh();
                    return done.resolve({});
                }
                c.refresh();
                if (!c._owned)
                    return done.resolve({});
                c.loadOwnedExtras().onFinished(nullptr, [done](const core::Done &) { done.resolve({}); });
            });
        });
    return done.future();
}

void CreatorPromptDetailController::mainPressed()
{
    if (_closed || _checkingAccess || _busy)
        return;
    if (_accessCheckFailed) {
        reload();
        return;
    }
    if (_owned)
        toggleEnabled();
    else
        acquire();
}

void CreatorPromptDetailController::updatePressed()
{
    updateSkill();
}

void CreatorPromptDetailController::exampleAction(const QString &prompt)
{
    if (_closed || _checkingAccess || _accessCheckFailed)
        return;
    if (!_owned)
        acquire();
    else if (_enabled)
        use(prompt);
    else
        toggleEnabled();
}

void CreatorPromptDetailController::acquire()
{
    if (!_prompt || _busy || _awaitingPurchase || _closed || _owned)
        return;
    const CreatorSkillRecord record = CreatorSkillRecord::fromJson(*_prompt);
    // Any price but 0 is confirmed first: a negative one would spend credits unasked.
    if (record.priceCents != 0) {
        if (_services.lightHaptic)
            _services.lightHaptic();
        _awaitingPurchase = true;
        emit purchaseRequested(PurchaseSheetValue::of(record.title.isEmpty() ? u"this skill"_s : record.title,
                                                      record.summary, u"skill"_s, record.logoUrl,
                                                      record.priceCredits, false));
        return;
    }
    sendAcquire();
}

void CreatorPromptDetailController::purchaseAnswered(bool confirmed)
{
    if (!_awaitingPurchase)
        return;
    _awaitingPurchase = false;
    if (confirmed && !_closed)
        sendAcquire();
}

void CreatorPromptDetailController::sendAcquire()
{
    if (!_prompt || _busy || _owned)
        return;
    const qint64 priceCents = CreatorSkillRecord::fromJson(*_prompt).priceCents;
    _busy = true;
    _error.reset();
    refresh();
    const auto request = priceCents != 0 ? send("POST", market, {_id, u"buy-with-credits"_s},
                                                QJsonObject{{u"expectedPriceCents"_s, priceCents}})
                                         : send("POST", market, {_id, u"claim"_s});
    const bool unsent = !core::joinPath(market, {_id, u"claim"_s});
    QPointer<CreatorPromptDetailController> self(this);
    request.onFinished(nullptr, [self, unsent](const Reply &reply) {
        if (!self || self->_closed)
            return;
        CreatorPromptDetailController &c = *self;
        if (reply.ok) {
            c._owned = true;
            c._enabled = false;
            c._didMutate = true;
            c._busy = false;
            c.refresh();
            static_cast<void>(c.loadVersions());
            return;
        }
        if (unsent) {
            c._error = u"Could not acquire this skill."_s;
            c._busy = false;
            c.refresh();
            return;
        }
        const QString message = reply.message;
        const auto finish = [self, message] {
            if (!self || self->_closed)
                return;
            self->_error = message.isEmpty() ? u"Could not complete this action."_s : message;
            self->_busy = false;
            self->refresh();
        };
        if (message.toLower().contains(u"price changed"_s)) {
            // The new price is on screen before the message is.
            c.load().onFinished(nullptr, [finish](const core::Done &) { finish(); });
            return;
        }
        finish();
    });
}

void CreatorPromptDetailController::toggleEnabled()
{
    if (!_owned || _busy || _closed)
        return;
    const bool target = !_enabled;
    _busy = true;
    _error.reset();
    refresh();
    QPointer<CreatorPromptDetailController> self(this);
    send("POST", market, {_id, target ? u"enable"_s : u"disable"_s})
        .onFinished(nullptr, [self, target](const Reply &reply) {
            if (!self || self->_closed)
                return;
            if (reply.ok) {
                self->_enabled = target;
                self->_didMutate = true;
                if (target)
                    static_cast<void>(self->loadVersions());
            } else {
                self->_error = reply.message.isEmpty() ? u"Could not change skill access."_s : reply.message;
            }
            self->_busy = false;
            self->refresh();
        });
}

void CreatorPromptDetailController::updateSkill()
{
    if (!_owned || !_latestVersion || _busy || _closed)
        return;
    _busy = true;
    _error.reset();
    refresh();
    QPointer<CreatorPromptDetailController> self(this);
    send("POST", market, {_id, u"update"_s}).onFinished(nullptr, [self](const Reply &reply) {
        if (!self || self->_closed)
            return;
        if (!reply.ok) {
            self->_error = reply.message.isEmpty()
                               ? u"Could not update this skill. Your current version remains available."_s
                               : reply.message;
            self->_busy = false;
            self->refresh();
            return;
        }
        self->_didMutate = true;
        self->loadVersions().onFinished(nullptr, [self](const core::Done &) {
            if (!self || self->_closed)
                return;
            self->_busy = false;
            self->refresh();
        });
    });
}

void CreatorPromptDetailController::use(const QString &text)
{
    if (!_owned || !_enabled || _busy || _closed || text.trimmed().isEmpty())
        return;
    if (_services.openWork)
        _services.openWork();
    const QString id = _id;
    const auto send = _services.sendMessage;
    // Work takes the screen first; the message goes once the frame is done.
    QMetaObject::invokeMethod(
        this,
        [send, text, id] {
            if (send)
                send(text, QJsonObject{{u"creatorPromptId"_s, id}});
        },
        Qt::QueuedConnection);
}

void CreatorPromptDetailController::rate()
{
    if (_closed)
        return;
    const int rating = _myReview ? int(json::truncatedNumber(_myReview->value(u"rating"_s)).value_or(0)) : 0;
    const QString text = _myReview ? json::text(_myReview->value(u"text"_s)) : QString();
    if (_ratingSheet)
        _ratingSheet->deleteLater();
    _ratingSheet = new RatingSheetController(rating, text, u"skill"_s, this);
    emit ratingSheetChanged();
}

void CreatorPromptDetailController::ratingAnswered(bool saved)
{
    const QPointer<RatingSheetController> sheet = std::exchange(_ratingSheet, nullptr);
    emit ratingSheetChanged();
    const auto answer = sheet ? sheet->takeAnswer(saved) : std::nullopt;
    if (!answer || _closed)
        return;
    QPointer<CreatorPromptDetailController> self(this);
    send("PUT", reviewsPrefix, {_id}, QJsonObject{{u"rating"_s, answer->rating}, {u"text"_s, answer->text}})
        .onFinished(nullptr, [self](const Reply &reply) {
            if (!self || self->_closed)
                return;
            if (!reply.ok) {
                self->_error = u"Could not save your review."_s;
                self->refresh();
                return;
            }
            self->_didMutate = true;
            self->reload();
        });
}

void CreatorPromptDetailController::deleteReview()
{
    if (_closed)
        return;
    QPointer<CreatorPromptDetailController> self(this);
    send("DELETE", reviewsPrefix, {_id}).onFinished(nullptr, [self](const Reply &reply) {
        if (!self || self->_closed)
            return;
        if (!reply.ok) {
            self->_error = u"Could not delete your review."_s;
            self->refresh();
            return;
        }
        self->_myReview.reset();
        self->_didMutate = true;
        self->reload();
    });
}

bool CreatorPromptDetailController::back()
{
    close();
    return _didMutate;
}

void CreatorPromptDetailController::close()
{
    _closed = true;
    _examples.dispose();
}

void CreatorPromptDetailController::release()
{
    close();
    if (_services.releasedByView)
        deleteLater();
}

void CreatorPromptDetailController::refresh()
{
    CreatorPromptDetailState s;
    s.showSkeleton = !_prompt && !_error;
    s.showErrorOnly = !_prompt && _error.has_value();
    s.showContent = _prompt.has_value();
    s.errorLine = _error.value_or(QString());
    s.refreshing = _refreshing;
    const CreatorSkillRecord record = _prompt ? CreatorSkillRecord::fromJson(*_prompt) : CreatorSkillRecord{};
    s.title = record.title;
    s.summary = record.summary;
    s.logoUrl = record.logoUrl;
    s.initials = initialsOf(record.title);
    s.description = record.plainDetails();
    const QString price = record.priceCents != 0
                              ? u"Get for "_s + QString::number(record.priceCredits) + u" credits"_s
                              : u"Get for free"_s;
    if (_checkingAccess)
        s.mainLabel = u"Checking access…"_s;
    else if (_accessCheckFailed)
        s.mainLabel = u"Retry access check"_s;
    else if (_busy)
        s.mainLabel = u"Please wait…"_s;
    else if (_owned)
        s.mainLabel = _enabled ? u"Disable"_s : u"Enable"_s;
    else
        s.mainLabel = price;
    s.mainEnabled = !_busy && !_checkingAccess && _prompt.has_value();
    if (_owned && _latestVersion &&
        (_pinnedVersion != _latestVersion || (_enabled && _deliveryVersion != _latestVersion))) {
        s.showUpdate = true;
        s.updateLabel = (_pinnedVersion == _latestVersion ? u"Finish update to "_s : u"Update free to "_s) +
                        *_latestVersion;
        s.updateEnabled = !_busy;
    }
    std::optional<AgentReview> mine;
    if (_myReview) {
        AgentReview review;
        review.id = json::text(_myReview->value(u"id"_s));
        review.rating =
            int(std::clamp<qint64>(json::truncatedNumber(_myReview->value(u"rating"_s)).value_or(0), 0, 5));
        review.text = json::text(_myReview->value(u"text"_s));
        review.reviewer.firstName = u"You"_s;
        review.isMine = true;
        mine = review;
    }
    const AgentReviewPage page = record.reviewPage(_owned, mine);
    const MetricsRowValue metrics = RatingsSummary::metricsOf(page.metrics);
    s.ratingValue = metrics.ratingValue;
    s.ratingLabel = metrics.ratingLabel;
    s.ratingStar = metrics.ratingStar;
    s.ownersValue = metrics.countValue;
    AgentReviewState reviews;
    reviews.page = page;
    reviews.isLoading = _refreshing && !record.hasReview;
    if (reviews.isLoading)
        reviews.page.reset();
    s.ratings = RatingsSectionValue::of(reviews, false);
    s.hasExamples = !record.examples.isEmpty();
    s.exampleLabel = _owned ? (_enabled ? u"Try in Work"_s : u"Enable to try"_s) : price;
    s.examplesEnabled = !_checkingAccess && !_accessCheckFailed;
    s.examplesBusy = _busy || _checkingAccess;
    for (const ServiceShowcaseItem &item : record.showcase)
        s.showcase.append(QVariantMap{{u"prompt"_s, item.prompt()},
                                      {u"mediaUrl"_s, item.mediaUrl()},
                                      {u"mediaType"_s, item.mediaType()}});
    s.category = record.category;
    s.version = QString::number(record.version);
    s.creator = record.creatorName;
    if (!_lastPrompts || *_lastPrompts != record.examples) {
        _lastPrompts = record.examples;
        _examples.setPrompts(record.examples);
    }
    if (s == _view)
        return;
    _view = std::move(s);
    emit stateChanged();
}

} // namespace osvara::store
