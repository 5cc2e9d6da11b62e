/*
 * Feeds the controller tests with agents and store replies that go through the real JSON parsers,
 * so that fixtures obey the same rules as catalog data. The fake catalog keeps its whole state in
 * one snapshot: a test changes it and the changed signal tells listeners to read it again. Loading
 * and refreshing finish at once and leave a count or an id behind, while enabling stays open until
 * the test resolves the shared promise.
 */
#pragma once
// Catalog entries in the store's JSON form and a catalog whose replies the test settles.
#include "core/json/json_text.h"
#include "feature/chat/controller/composer_mini_app/composer_agent_catalog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace osvara::chat::test {

using namespace Qt::StringLiterals;

// An agent by state: "ready" (addable), "disabled" (installed, entitled, off), "notReady" (on, the
// runtime not ready), "notEntitled".
inline store::ServicePack agent(const QString &id, const QString &name, const QString &kind = u"ready"_s,
                                const QJsonObject &extra = {})
{
    QJsonObject manifest{{u"id"_s, id},
                         {u"name"_s, name},
                         {u"description"_s, QString(name + u" helps."_s)},
                         {u"logoUrl"_s, QString(u"https://cdn.test/"_s + id + u".png"_s)}};
    QJsonObject entry{{u"acquired"_s, true}};
    if (kind == u"ready"_s)
        entry = {{u"acquired"_s, true},
                 {u"installed"_s, true},
                 {u"enabled"_s, true},
                 {u"runtimeReady"_s, true},
                 {u"activeRuntimeVersion"_s, u"1.0.0"_s}};
    else if (kind == u"disabled"_s)
        entry = {{u"acquired"_s, true}, {u"installed"_s, true}, {u"enabled"_s, false}};
    else if (kind == u"notReady"_s)
        entry = {
            {u"acquired"_s, true}, {u"installed"_s, true}, {u"enabled"_s, true}, {u"runtimeReady"_s, false}};
    else if (kind == u"notEntitled"_s)
        entry = {{u"acquired"_s, false}};
    // Keys under "manifest" are laid over the default manifest one by one, so a test can add
    // "discovery" and keep the id and name. Any other key replaces the entry's value outright.
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (it.key() == u"manifest"_s) {
            const QJsonObject m = it.value().toObject();
            for (auto mt = m.begin(); mt != m.end(); ++mt)
                manifest.insert(mt.key(), mt.value());
        } else {
            entry.insert(it.key(), it.value());
        }
    }
    // Goes in last because the state branches above assign the whole entry anew and would drop it.
    entry.insert(u"manifest"_s, manifest);
    const auto parsed =
        store::ServicePack::fromCatalogJson(osvara::core::JsonText::fromQJsonValue(entry).toMap());
    EXPECT_TRUE(bool(parsed));
    return parsed.value();
}

// The JSON must be an object: the HTTP status travels inside the body as "statusCode" and
// overwrites a value already there. An enable that throws is not built here but resolved with
// core::unexpected.
inline store::StoreResult storeReply(int status, const QByteArray &json)
{
    const auto body = osvara::core::JsonText::parse(json);
    osvara::core::JsonObject map = body.value().toMap();
    map.insert(u"statusCode"_s, status);
    const auto response = store::StoreResponse::fromBody(map);
    return std::optional<store::StoreResponse>(response.value());
}

class FakeAgentCatalog : public ComposerAgentCatalog {
public:
    ComposerCatalogSnapshot state;
    int ensureLoadedCalls = 0;
    int invalidateCalls = 0;
    QStringList enableRequests;
    QStringList refreshRequests;
    // Shared by all enablePack calls, so a test that needs a second reply must assign a fresh
    // promise before it enables again.
    core::Promise<store::StoreResult> enableReply;
    // The pack a refresh brings in (none: the catalog stays).
    std::optional<store::ServicePack> refreshed;

    ComposerCatalogSnapshot snapshot() const override { return state; }
    core::Future<core::Done> ensureLoaded() override
    {
        ++ensureLoadedCalls;
        return core::Future<core::Done>::ready(core::Done{});
    }
    core::Future<core::Done> invalidateAndRefresh() override
    {
        ++invalidateCalls;
        return core::Future<core::Done>::ready(core::Done{});
    }
    void markEnablePending(const QString &packId) override
    {
        if (!state.pendingEnablePackIds.contains(packId))
            state.pendingEnablePackIds.append(packId);
        emit changed();
    }
    core::Future<bool> refreshPack(const QString &packId) override
    {
        refreshRequests << packId;
        // The replacement goes by the id of the refreshed pack; packId is only recorded. Without a
        // refreshed pack nothing is emitted and the future yields false.
        if (refreshed) {
            for (auto &p : state.packs)
                if (p.id() == refreshed->id())
                    p = *refreshed;
            emit changed();
        }
        return core::Future<bool>::ready(refreshed.has_value());
    }
    core::Future<store::StoreResult> enablePack(const QString &packId) override
    {
        enableRequests << packId;
        return enableReply.future();
    }
    // Both fields are set before the signal, so a listener that calls snapshot() sees packs and
    // freshness that belong together. Pending ids are left as they were.
    void set(QList<store::ServicePack> packs, bool fresh = true)
    {
        state.packs = std::move(packs);
        state.isFresh = fresh;
        emit changed();
    }
};

} // namespace osvara::chat::test
