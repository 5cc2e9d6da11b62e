/*
 * Fills the Discover state from a cached payload, then from the backend, and answers the page's
 * filter questions from it. start() runs hydrate() before loadStorefront(), and both pass their
 * payload to applyStorefront(), which feeds the agent catalog first and this state second.
 * loadLegacy() runs only when a load fails while no storefront has been applied. State changes go
 * through setState(), which keeps the two skill indexes in step with the skills list before it
 * emits, and the filter methods rely on that. Answers that arrive after dispose() or for another
 * user are dropped.
 */
#include "feature/store/controller/discover_controller.h"

#include "core/json/json_text.h"
#include "core/routes/route_keys.h"
#include "feature/store/model/creator_skill_detail_route_args.h"
#include "feature/store/model/service_detail_route_args.h"
#include "feature/store/model/store_item.h"
#include "feature/store/model/store_json.h"

#include <QRegularExpression>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace osvara::store {
namespace {

// 24 hours in microseconds, the unit hydrate() counts the age in.
constexpr qint64 dayMicros = 86'400'000'000LL;

// An ISO 8601 local date-time with up to six fractional digits: the whole seconds and the micros.
std::optional<std::pair<QDateTime, qint64>> parseMicros(const QString &text)
{
    // A text the pattern does not match, such as one with a zone suffix, goes whole to Qt's ISO
    // reader and counts no extra micros.
    static const QRegularExpression fraction(u"^(.*T\\d{2}:\\d{2}:\\d{2})(?:[.,](\\d{1,9}))?$"_s);
    const auto m = fraction.match(text);
    const QString whole = m.hasMatch() ? m.captured(1) : text;
    const QDateTime seconds = QDateTime::fromString(whole, Qt::ISODate);
    if (!seconds.isValid())
        return std::nullopt;
    qint64 micros = 0;
    // The digits are cut or padded to six: "25" becomes "250000", so 250000 micros, and "1234567"
    // becomes 123456.
    if (m.hasMatch() && m.capturedLength(2) > 0)
        micros = m.captured(2).left(6).leftJustified(6, u'0').toLongLong();
    return std::pair<QDateTime, qint64>(seconds, micros);
}

QList<JsonObject> objectsOf(const JsonObject &payload, const QString &key)
{
    return json::objects(payload.value(key));
}

// An unreadable or non-object body becomes an empty object, which applyStorefront() then refuses
// for its missing lists.
JsonObject bodyObject(const HttpResponse &response)
{
    const auto parsed = JsonText::parse(response.body);
    if (!parsed || !parsed.value().isMap())
        return {};
    return parsed.value().toMap();
}

} // namespace

// The two pointers are read from _services, so _services has to stay declared before them in the
// class.
DiscoverController::DiscoverController(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services)), _catalog(_services.catalog),
      _serviceCatalog(_services.serviceCatalog)
{
    if (!_services.now)
        _services.now = [] { return QDateTime::currentDateTime(); };
}

DiscoverController::~DiscoverController()
{
    dispose();
}

void DiscoverController::dispose()
{
    _disposed = true;
}

// The static empty state gives the returned reference something to point to when the catalog is
// absent or already deleted.
const ServiceCatalogUiState &DiscoverController::catalogState() const
{
    static const ServiceCatalogUiState none;
    return _serviceCatalog ? _serviceCatalog->state() : none;
}

const MiniAppCatalogState &DiscoverController::agentCatalogState() const
{
    static const MiniAppCatalogState none;
    return _catalog ? _catalog->state() : none;
}

// _state still holds the old list while the two are compared, so a new list cannot have the same
// address by chance. The indexes are rebuilt before the signal, because listeners may filter at
// once.
void DiscoverController::setState(DiscoverState next)
{
    // A copied state shares its skills list; only a new list needs reading again.
    const bool skillsChanged =
        next.skills.size() != _state.skills.size() || next.skills.constData() != _state.skills.constData();
    _state = std::move(next);
    if (skillsChanged)
        indexSkills();
    emit stateChanged();
}

void DiscoverController::indexSkills()
{
    _skillSearchTexts.clear();
    _skillCategoryKeys.clear();
    _skillSearchTexts.reserve(_state.skills.size());
    _skillCategoryKeys.reserve(_state.skills.size());
    for (const JsonObject &skill : std::as_const(_state.skills)) {
        // The fields are joined with spaces, so a query may run across two of them: title "Red"
        // and summary "Fox" are found by "red fox".
        _skillSearchTexts.append(
            (json::text(skill.value(u"title"_s)) + u' ' + json::text(skill.value(u"summary"_s)) + u' ' +
             json::text(skill.value(u"creatorName"_s)) + u' ' + json::text(skill.value(u"creatorHandle"_s)) +
             u' ' + json::text(skill.value(u"category"_s)))
                .toLower());
        _skillCategoryKeys.append(skillCategoryKey(skill));
    }
}

std::optional<QString> DiscoverController::cacheKey() const
{
    const QString id = _services.userId ? _services.userId().trimmed() : QString();
    if (id.isEmpty())
        return std::nullopt;
    return cachePrefix + u':' + id;
}

void DiscoverController::start()
{
    if (_started || _disposed)
        return;
    // The cache is applied synchronously, so the load below already sees storefrontLoaded and
    // skips the fallback if the request fails.
    _started = true;
    hydrate();
    loadStorefront();
}

void DiscoverController::hydrate()
{
    const auto key = cacheKey();
    if (!key || !_services.read)
        return;
    const auto text = _services.read(*key);
    if (!text)
        return;
    const auto parsed = JsonText::parse(text->toUtf8());
    if (!parsed || !parsed.value().isMap())
        return;
    const JsonObject entry = parsed.value().toMap();
    const auto cachedAt = parseMicros(json::text(entry.value(u"cachedAt"_s)));
    if (!cachedAt)
        return;
    // The stamp's micros are taken off separately because msecsTo() counts from its whole second.
    // Cached at 12:00:00.250000 and read at 12:00:01.000, the age is 1000 * 1000 - 250000 = 750000
    // micros. An age of exactly one day is still accepted.
    const qint64 age = cachedAt->first.msecsTo(_services.now()) * 1000 - cachedAt->second;
    if (age > dayMicros)
        return;
    const JsonValue payload = entry.value(u"payload"_s);
    if (!payload.isMap())
        return;
    // An invalid cached payload is ignored: the load that follows replaces it.
    applyStorefront(payload.toMap(), true);
}

std::optional<QString> DiscoverController::applyStorefront(const JsonObject &payload, bool fromCache)
{
    // Checked before anything is touched, so a refused payload leaves both this state and the
    // agent catalog unchanged. The ranked lists are not required and come out empty when absent.
    if (!payload.value(u"catalog"_s).isArray() || !payload.value(u"skills"_s).isArray())
        return invalidStorefront;
    // Goes before setState(), so listeners of stateChanged find the new agent catalog already in
    // place.
    if (_catalog)
        _catalog->applyDiscoverCatalog(payload, !fromCache);
    DiscoverState next = _state;
    next.skills = objectsOf(payload, u"skills"_s);
    next.ownedSkillIds.clear();
    for (const JsonObject &skill : std::as_const(next.skills)) {
        if (skillOwned(skill))
            next.ownedSkillIds.insert(skillId(skill));
    }
    next.trending = objectsOf(payload, u"trending"_s);
    next.topFree = objectsOf(payload, u"topFree"_s);
    next.topPaid = objectsOf(payload, u"topPaid"_s);
    next.storefrontLoaded = true;
    next.skillsLoaded = true;
    next.loadFailed = false;
    setState(std::move(next));
    return std::nullopt;
}

Future<Done> DiscoverController::loadStorefront()
{
    Promise<Done> done;
    if (_disposed || !_services.get) {
        done.resolve(Done{});
        return done.future();
    }
    // The key notes which user the request is for. If another user has signed in by the time the
    // answer comes, it is neither shown nor cached.
    const auto key = cacheKey();
    _services.get(u"/saas-store/discover"_s).onFinished(this, [this, key, done](const HttpResult &result) {
        if (_disposed || cacheKey() != key) {
            done.resolve(Done{});
            return;
        }
        std::optional<QString> failure;
        if (!result) {
            failure = result.error().message;
        } else {
            const JsonObject body = bodyObject(result.value());
            const JsonValue data = body.value(u"data"_s);
            // The storefront may come wrapped in a "data" object or as the body itself.
            const JsonObject payload = data.isMap() ? data.toMap() : body;
            failure = applyStorefront(payload, false);
            // Only an accepted payload is written, so a bad answer leaves the previous cache entry
            // in place. Without a user there is no key and nothing is cached.
            if (!failure && key && _services.write) {
                JsonObject entry;
                // The format gives milliseconds; the added zeros make the six digits of a
                // microsecond stamp, "12:00:00.250" becoming "12:00:00.250000".
                const QString cachedAt = _services.now().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u"000"_s;
                entry.insert(u"cachedAt"_s, cachedAt);
                entry.insert(u"payload"_s, payload);
                _services.write(*key, QString::fromUtf8(JsonText::serialize(entry)));
            }
        }
        // A failed load keeps what is already shown; the fallback is only for an empty page.
        if (!failure || _state.storefrontLoaded) {
            done.resolve(Done{});
            return;
        }
        loadLegacy().onFinished(this, [done](const Done &) { done.resolve(Done{}); });
    });
    return done.future();
}

// The three requests run side by side and fill one shared record. One that fails or returns
// something other than a list leaves its part empty, and the result is judged after all three have
// ended.
Future<Done> DiscoverController::loadLegacy()
{
    struct Gathered {
        QList<JsonObject> skills;
        QSet<QString> owned;
    };
    auto gathered = std::make_shared<Gathered>();
    std::vector<Future<Done>> tasks;
    tasks.push_back(_serviceCatalog ? _serviceCatalog->loadCatalog() : Future<Done>::ready(Done{}));
    tasks.push_back(_services.get(u"/creator-public/catalog"_s).then(this, [gathered](const HttpResult &r) {
        if (r) {
            const auto parsed = JsonText::parse(r.value().body);
            if (parsed && parsed.value().isArray())
                gathered->skills = json::objects(parsed.value());
        }
        return Done{};
    }));
    tasks.push_back(_services.get(u"/creator-market/owned"_s).then(this, [gathered](const HttpResult &r) {
        if (r) {
            const auto parsed = JsonText::parse(r.value().body);
            if (parsed && parsed.value().isArray()) {
                for (const JsonObject &row : json::objects(parsed.value())) {
                    const QString id = json::text(row.value(u"promptId"_s));
                    if (!id.isEmpty())
                        gathered->owned.insert(id);
                }
            }
        }
        return Done{};
    }));
    return whenAll(std::move(tasks)).then(this, [this, gathered](const std::vector<Done> &) {
        if (_disposed)
            return Done{};
        // Owned ids alone do not count as content. If a storefront was applied while these
        // requests ran, an empty fallback must not wipe it.
        const bool content = !gathered->skills.isEmpty() || !catalogState().packs.isEmpty();
        if (_state.storefrontLoaded && !content)
            return Done{};
        DiscoverState next = _state;
        next.skills = gathered->skills;
        next.ownedSkillIds = gathered->owned;
        // The older requests carry no ranked lists, so earlier ones are cleared rather than shown
        // beside a different set of skills.
        next.trending.clear();
        next.topFree.clear();
        next.topPaid.clear();
        next.storefrontLoaded = true;
        next.skillsLoaded = true;
        next.loadFailed = !content;
        setState(std::move(next));
        return Done{};
    });
}

void DiscoverController::setSearchQuery(const QString &text)
{
    DiscoverState next = _state;
    next.searchQuery = text;
    setState(std::move(next));
    if (_serviceCatalog)
        _serviceCatalog->setSearchQuery(text);
}

// The chosen category is not part of DiscoverState; callers pass it to visiblePrompts()
// themselves.
void DiscoverController::setCategory(const QString &key)
{
    if (_serviceCatalog)
        _serviceCatalog->setCategory(key);
}

QStringList DiscoverController::categories() const
{
    const QString all = ServiceCatalogUiState::allCategories;
    if (!_state.storefrontLoaded)
        return {all};
    QStringList keys = catalogState().categories();
    keys.removeAll(all);
    keys.append(_skillCategoryKeys);
    keys.removeAll(QString());
    // Sorted first because unique() merges only neighbours. Catalog keys "all", "tools", "art" and
    // skill keys "art", "", "music" give "all", "art", "music", "tools".
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    keys.prepend(all);
    return keys;
}

QString DiscoverController::categoryLabel(const QString &key) const
{
    for (const ServiceCatalogCategory &category : catalogState().availableCategories) {
        // Only the catalog's key is lower-cased here, so the caller has to pass a lower-case key.
        // One the catalog does not list gets a capital first letter: "music" becomes "Music".
        if (category.key().toLower() == key)
            return category.label();
    }
    if (key == ServiceCatalogUiState::allCategories)
        return u"All"_s;
    return key.isEmpty() ? key : key.left(1).toUpper() + key.mid(1);
}

QList<JsonObject> DiscoverController::visiblePrompts(const QString &categoryKey) const
{
    QList<JsonObject> out;
    for (const qsizetype at : visiblePromptPositions(categoryKey))
        out.append(_state.skills.at(at));
    return out;
}

QList<qsizetype> DiscoverController::visiblePromptPositions(const QString &categoryKey,
                                                            const QList<qsizetype> *among) const
{
    const QString query = _state.searchQuery.trimmed().toLower();
    const bool anyCategory = categoryKey == ServiceCatalogUiState::allCategories;
    QList<qsizetype> out;
    const qsizetype count = among ? among->size() : _state.skills.size();
    for (qsizetype n = 0; n < count; ++n) {
        const qsizetype i = among ? among->at(n) : n;
        // Positions in `among` may come from an earlier, longer list. With 5 skills, {0, 3, 9}
        // tests 0 and 3 and skips 9. The order of `among` is kept.
        if (i < 0 || i >= _state.skills.size())
            continue;
        if (!anyCategory && _skillCategoryKeys.at(i) != categoryKey)
            continue;
        if (!query.isEmpty() && !_skillSearchTexts.at(i).contains(query))
            continue;
        out.append(i);
    }
    return out;
}

std::optional<JsonObject> DiscoverController::skill(const QString &id) const
{
    for (const JsonObject &record : _state.skills) {
        if (skillId(record) == id)
            return record;
    }
    return std::nullopt;
}

void DiscoverController::openDetail(const QString &packId)
{
    const auto args = ServiceDetailRouteArgs::forPack(packId);
    if (args)
        emit pushRequested(routes::serviceDetail, QVariantMap{{u"packId"_s, args->packId()}});
}

// A skill that is not loaded still opens: the route then carries the id without a record.
void DiscoverController::openPrompt(const QString &id)
{
    const auto record = skill(id);
    std::optional<QVariantMap> prompt;
    if (record)
        prompt = JsonText::toQJsonValue(*record).toObject().toVariantMap();
    emit pushRequested(routes::creatorPromptDetail, CreatorSkillDetailRouteArgs(id, prompt).toVariant());
}

Future<Done> DiscoverController::detailClosed()
{
    return loadStorefront();
}

} // namespace osvara::store
