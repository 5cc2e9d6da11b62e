/*
 * Drives the "@" picker of the composer: it follows the text and caret, filters the agent catalog,
 * and adds or enables the chosen agent. Changes are made on a copy of the state and go through
 * setState, which also rebuilds both row models and signals. Catalog news comes in through
 * handleCatalogChanged, so loads started here need no result handling. Enabling runs in steps:
 * enablePack, then refreshPack, then selectPack once the reloaded pack can be added. Continuations
 * hold a guarded pointer, as the controller may be gone when a reply arrives.
 */
#include "feature/chat/controller/composer_mini_app/composer_mini_app_controller.h"

#include "feature/chat/controller/composer_mini_app/mention_rules.h"
#include "feature/store/model/store_keys.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace rules = mention_rules;

namespace {

int clampIndex(int index, qsizetype rows)
{
    // No rows gives 0, as std::clamp needs a low bound not above the high one. With 3 rows, index
    // 5 becomes 2.
    return rows <= 0 ? 0 : std::clamp(index, 0, int(rows) - 1);
}

// A store operation that still runs: a non-empty state other than ready, failed and cancelled.
bool hasRunningOperation(const store::StoreResponse &reply)
{
    const core::JsonObject &body = reply.body();
    for (const core::JsonObject &holder : {body, reply.payload()}) {
        const core::JsonValue operation = holder.value(u"operation"_s);
        // The first map found decides, the body before the payload: a finished operation in the
        // body ends the search without a look at the payload.
        if (!operation.isMap())
            continue;
        const core::JsonValue stateValue = operation.toMap().value(u"state"_s);
        // A state that is not a string counts as empty, so as not running.
        const QString state = stateValue.isString() ? stateValue.toString().trimmed().toLower() : QString();
        return !state.isEmpty() && state != store::keys::operationReady &&
               state != store::keys::operationFailed && state != store::keys::operationCancelled;
    }
    return false;
}

} // namespace

ComposerMiniAppController::ComposerMiniAppController(ComposerAgentCatalog &catalog, QObject *parent)
    : QObject(parent), _catalog(&catalog), _logger(core::QentLogger::load(u"ComposerMiniAppController"_s)),
      _matchRows(this), _addableRows(this)
{
    connect(&catalog, &ComposerAgentCatalog::changed, this, &ComposerMiniAppController::handleCatalogChanged);
    // Takes in the catalog as it stands, since `changed` reports only later changes.
    handleCatalogChanged();
}

ComposerMiniAppController::~ComposerMiniAppController()
{
    dispose();
}

void ComposerMiniAppController::dispose()
{
    // Runs again from the destructor after an explicit call, so the second pass must do nothing.
    if (_disposed)
        return;
    _disposed = true;
    if (_catalog)
        disconnect(_catalog, nullptr, this, nullptr);
}

void ComposerMiniAppController::log(const QString &event, const QString &packId) const
{
    _logger.info(u"mini_app_mention event="_s + event + u" packId="_s + packId);
}

void ComposerMiniAppController::setState(ComposerMiniAppState next)
{
    // Late replies after dispose end here: no state change, no rows, no signal.
    if (_disposed)
        return;
    _state = std::move(next);
    const bool fresh = _state.catalogFresh;
    QList<MiniAppRow> rows;
    for (qsizetype i = 0; i < _state.matches.size(); ++i) {
        const store::ServicePack &p = _state.matches.at(i);
        // A row is busy while this controller's own request runs or while the catalog still lists
        // its enable as pending.
        const bool busy = _state.busyPackId == p.id() || _state.pendingEnablePackIds.contains(p.id());
        rows.append({p.id(), p.name(), p.listSubtitle(), p.logoUrl(), rules::rowAction(p, fresh), busy,
                     i == _state.activeIndex});
    }
    // Both models are filled before stateChanged goes out, so its listeners find rows that match
    // the new state.
    _matchRows.setRows(rows);
    QList<MiniAppRow> addable;
    // Taken from the whole catalog, not from the matches, so this list does not depend on the
    // mention query.
    for (const store::ServicePack &p : std::as_const(_state.catalog))
        if (rules::canAdd(p, fresh))
            addable.append(
                {p.id(), p.name(), p.listSubtitle(), p.logoUrl(), MiniAppRowAction::Add, false, false});
    _addableRows.setRows(addable);
    emit stateChanged();
}

QList<store::ServicePack> ComposerMiniAppController::filtered(const ComposerMiniAppState &s,
                                                              const QString &query) const
{
    return rules::filterCatalog(s.catalog, query, s.selectedMiniApps);
}

void ComposerMiniAppController::closed(ComposerMiniAppState &next) const
{
    // Resets only the picker's part of the given copy; the text, catalog and selections stay. The
    // -1 in mentionStart is what updateComposer reads as "no mention".
    next.isPickerOpen = false;
    next.mentionQuery.clear();
    next.mentionStart = -1;
    next.mentionEnd = -1;
    next.matches.clear();
    next.activeIndex = 0;
    next.isLoading = false;
}

void ComposerMiniAppController::handleCatalogChanged()
{
    if (_disposed || !_catalog)
        return;
    const ComposerCatalogSnapshot c = _catalog->snapshot();
    ComposerMiniAppState next = _state;
    next.catalog = c.packs;
    // Filtered again with the kept query, so an open picker follows the new catalog. The active
    // row is kept by position, not by pack, and clamped if the list got shorter.
    next.matches = next.isPickerOpen ? filtered(next, next.mentionQuery) : QList<store::ServicePack>();
    next.activeIndex = clampIndex(next.activeIndex, next.matches.size());
    next.isLoading = c.isRefreshing && c.packs.isEmpty();
    // A fresh but empty catalog is ready too: there is nothing more to wait for.
    next.catalogReady = !c.packs.isEmpty() || c.isFresh;
    next.catalogFresh = c.isFresh;
    next.pendingEnablePackIds = QSet<QString>(c.pendingEnablePackIds.begin(), c.pendingEnablePackIds.end());
    setState(std::move(next));
}

core::Future<core::Done> ComposerMiniAppController::preloadCatalog()
{
    if (_disposed || !_catalog)
        return core::Future<core::Done>::ready(core::Done{});
    return _catalog->ensureLoaded();
}

void ComposerMiniAppController::updateComposer(const QString &text, int caret)
{
    if (_disposed)
        return;
    const auto token = rules::activeMentionToken(text, caret);
    ComposerMiniAppState next = _state;
    next.query = text;
    if (!token) {
        // Caret moves outside a mention arrive with the same text; skipping them avoids rebuilding
        // the rows and signalling for nothing.
        const bool unchanged = !_state.isPickerOpen && _state.query == text && _state.mentionStart < 0;
        closed(next);
        if (!unchanged)
            setState(std::move(next));
        return;
    }
    const bool wasOpen = _state.isPickerOpen;
    next.mentionQuery = token->query;
    next.mentionStart = token->start;
    next.mentionEnd = token->end;
    next.isPickerOpen = true;
    next.matches = filtered(next, token->query);
    next.activeIndex = clampIndex(_state.activeIndex, next.matches.size());
    next.isLoading = next.catalog.isEmpty() && !next.catalogFresh;
    // Set before the load is asked for, so a catalog change raised during that call finds the
    // picker open and filters with this query.
    setState(std::move(next));
    if (!_catalog)
        return;
    // Opening the picker forces a refresh; further typing in the same mention only asks for a load
    // while the catalog is not fresh.
    if (!wasOpen)
        (void)_catalog->invalidateAndRefresh();
    else if (!_state.catalogFresh)
        (void)_catalog->ensureLoaded();
}

void ComposerMiniAppController::closePicker()
{
    // The text keeps its mention, so the next updateComposer with the caret inside it opens the
    // picker again.
    ComposerMiniAppState next = _state;
    closed(next);
    setState(std::move(next));
}

void ComposerMiniAppController::moveActive(int delta)
{
    if (!_state.isPickerOpen || _state.matches.isEmpty())
        return;
    // Stops at the ends without wrapping: with 3 matches, index 2 and delta 1 stay at 2, and
    // nothing is signalled.
    const int index = clampIndex(_state.activeIndex + delta, _state.matches.size());
    if (index == _state.activeIndex)
        return;
    ComposerMiniAppState next = _state;
    next.activeIndex = index;
    setState(std::move(next));
}

std::optional<store::ServicePack> ComposerMiniAppController::activePack() const
{
    if (!_state.isPickerOpen || _state.matches.isEmpty())
        return std::nullopt;
    // Returned as a copy, so it outlives the next change of the matches.
    return _state.matches.at(clampIndex(_state.activeIndex, _state.matches.size()));
}

std::optional<store::ServicePack> ComposerMiniAppController::packById(const QString &packId) const
{
    for (const store::ServicePack &p : _state.catalog)
        if (p.id() == packId)
            return p;
    return std::nullopt;
}

bool ComposerMiniAppController::canAdd(const store::ServicePack &pack) const
{
    return rules::canAdd(pack, _state.catalogFresh);
}

bool ComposerMiniAppController::canEnableInline(const store::ServicePack &pack) const
{
    return rules::canEnableInline(pack, _state.catalogFresh);
}

bool ComposerMiniAppController::isEnablePending(const store::ServicePack &pack) const
{
    return _state.pendingEnablePackIds.contains(pack.id());
}

void ComposerMiniAppController::selectPack(const store::ServicePack &pack)
{
    // A blocked pack leaves the picker open and the state untouched.
    if (!canAdd(pack)) {
        log(u"selection_blocked_runtime_not_ready"_s, pack.id());
        return;
    }
    const SelectedMiniApp app = rules::selectedMiniAppOf(pack);
    ComposerMiniAppState next = _state;
    // An earlier entry of the same pack goes first, so it is listed once and moves to the end:
    // selecting A in [A, B] gives [B, A].
    next.selectedMiniApps.erase(
        std::remove_if(next.selectedMiniApps.begin(), next.selectedMiniApps.end(),
                       [&](const SelectedMiniApp &s) { return s.packId == app.packId; }),
        next.selectedMiniApps.end());
    next.selectedMiniApps.append(app);
    log(u"selected"_s, pack.id());
    closed(next);
    next.busyPackId.reset();
    setState(std::move(next));
}

void ComposerMiniAppController::setSelected(const QList<SelectedMiniApp> &selected)
{
    ComposerMiniAppState next = _state;
    next.selectedMiniApps = selected;
    // The filter takes the selections into account, so open matches must be worked out again.
    if (next.isPickerOpen) {
        next.matches = filtered(next, next.mentionQuery);
        next.activeIndex = clampIndex(next.activeIndex, next.matches.size());
    }
    setState(std::move(next));
}

void ComposerMiniAppController::clearSelected()
{
    setSelected({});
}

MiniAppEnableResult ComposerMiniAppController::failEnable()
{
    // Only the busy mark goes; an open picker stays open, so the user can try again.
    ComposerMiniAppState next = _state;
    next.busyPackId.reset();
    setState(std::move(next));
    return MiniAppEnableResult::failed;
}

core::Future<MiniAppEnableResult> ComposerMiniAppController::enableAndSelect(const store::ServicePack &pack)
{
    using Result = core::Future<MiniAppEnableResult>;
    // One request at a time: a call during another enable, or after dispose, answers pending
    // without sending anything.
    if (_state.busyPackId || isEnablePending(pack) || _disposed || !_catalog)
        return Result::ready(MiniAppEnableResult::pending);
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the pack may be in the old state
    const QString id = pack.id();
    ComposerMiniAppState next = _state;
    next.busyPackId = id;
    setState(std::move(next));
    QPointer<ComposerMiniAppController> self(this);
    return _catalog->enablePack(id).then(this, [self, id](const store::StoreResult &reply) -> Result {
        if (!self)
            return Result::ready(MiniAppEnableResult::failed);
        // A failed request is logged here; a reply that is missing or reports no success fails
        // below without a log line.
        if (!reply) {
            self->_logger.error(u"Enable agent failed: "_s + reply.error().toString());
            return Result::ready(self->failEnable());
        }
        if (!reply.value() || !reply.value()->isSuccess())
            return Result::ready(self->failEnable());
        if (hasRunningOperation(*reply.value())) {
            // The store still works on it, so the catalog keeps track and the pack is not selected
            // now.
            if (self->_catalog)
                self->_catalog->markEnablePending(id);
            // Copied after markEnablePending, so that changes it brings in through
            // handleCatalogChanged are not overwritten.
            ComposerMiniAppState after = self->_state;
            after.busyPackId.reset();
            self->setState(std::move(after));
            return Result::ready(MiniAppEnableResult::pending);
        }
        return self->finishEnable(id);
    });
}

core::Future<MiniAppEnableResult> ComposerMiniAppController::finishEnable(const QString &packId)
{
    using Result = core::Future<MiniAppEnableResult>;
    if (!_catalog)
        return Result::ready(failEnable());
    QPointer<ComposerMiniAppController> self(this);
    // The busy mark stays during the reload; selectPack or failEnable clears it. The reload's own
    // answer is ignored, as what counts is whether the catalog now holds an addable pack.
    return _catalog->refreshPack(packId).then(this, [self, packId](const bool &) {
        if (!self)
            return MiniAppEnableResult::failed;
        // The listener has brought the reloaded pack in; the lookup reads the catalog as it is now.
        const auto pack = self->packById(packId);
        // Checked here because selectPack returns nothing and would leave the busy mark set on a
        // pack it blocks.
        if (pack && self->canAdd(*pack)) {
            self->selectPack(*pack);
            return MiniAppEnableResult::selected;
        }
        return self->failEnable();
    });
}

} // namespace osvara::chat
