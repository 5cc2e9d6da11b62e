// A catalog of 2,000 agents: reading the reply into packs, and filtering it once per keystroke
// with a search text that no pack holds, so that every field of every pack is searched.
#include "core/json/json_text.h"
#include "feature/store/controller/service_catalog_ui_state.h"
#include "feature/store/model/parsed_catalog.h"

#include <QByteArray>
#include <benchmark/benchmark.h>

using namespace osvara;
using namespace osvara::store;

namespace {

// Entries shaped like the store's: providers with capabilities, discovery words, a presentation
// with prompts and a showcase, connections and metrics.
QByteArray catalogReply(int entries)
{
    QByteArray reply = R"({"statusCode":200,"data":{"catalog":[)";
    for (int i = 0; i < entries; ++i) {
        if (i)
            reply += ',';
        const QByteArray n = QByteArray::number(i);
        reply +=
            R"({"manifest":{"id":"pack-)" + n + R"(","name":"Agent )" + n +
            R"(","description":"Plans, drafts and files the weekly work of team )" + n +
            R"( so nothing slips.","category":"work_)" + QByteArray::number(i % 12) +
            R"(","logoUrl":"https://cdn.example/logo.png","version":"1.2.0",)"
            R"("providers":[{"id":"gmail","name":"Gmail","capabilities":["read_mail","send_mail"]},)"
            R"({"id":"gcal","name":"Google Calendar","capabilities":["read_calendar","write_calendar"]}],)"
            R"("discovery":{"keywords":["plan","draft"],"intents":["schedule a meeting"],)"
            R"("synonyms":["planner"],"examples":["book time with the team"]},)"
            R"("presentation":{"details":"Details","featuredPrompt":"Plan my week",)"
            R"("examplePrompts":["Draft the update","File the notes"],)"
            R"("showcase":[{"prompt":"Week plan","mediaUrl":"https://cdn.example/a.png","mediaType":"image"}],)"
            R"("storefront":{"tagline":"Your week, planned","accentHex":"#3366FF"}},"billing":{"tier":"free"}},)"
            R"("creatorName":"Creator )" +
            n +
            R"(","acquisitionPriceCents":0,"acquisitionPriceCredits":0,"acquired":true,"installed":true,)"
            R"("enabled":true,"runtimeReady":true,"installedVersion":"1.2.0","activeRuntimeVersion":"1.2.0",)"
            R"("runtimeStatus":"ready","runtimeHealth":"healthy","connectionStatus":[{"providerId":"gmail",)"
            R"("status":"connected"}],"storeMetrics":{"installCount":1200,"ratingAverage":4.6,"ratingCount":87},)"
            R"("lastSyncAt":"2026-03-01T10:00:00Z"})";
    }
    reply += R"(],"categories":[{"key":"work_1","label":"Work"}],"storefront":{"heroPackId":"pack-1"}}})";
    return reply;
}

void BM_ReadCatalog(benchmark::State &state)
{
    const QByteArray reply = catalogReply(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto parsed = core::JsonText::parse(reply);
        auto catalog = ParsedCatalog::fromResponse(parsed.value().toMap());
        benchmark::DoNotOptimize(catalog);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * reply.size());
}
BENCHMARK(BM_ReadCatalog)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_VisiblePacksPerKeystroke(benchmark::State &state)
{
    const QByteArray reply = catalogReply(static_cast<int>(state.range(0)));
    ServiceCatalogUiState ui;
    ui.packs = ParsedCatalog::fromResponse(core::JsonText::parse(reply).value().toMap()).value().packs();
    const QStringList typed{QStringLiteral("z"), QStringLiteral("zq"), QStringLiteral("zqx"),
                            QStringLiteral("zqxw")};
    qsizetype i = 0;
    for (auto _ : state) {
        ui.searchQuery = typed[i++ % typed.size()];
        auto visible = ui.visiblePacksForCategory(ServiceCatalogUiState::allCategories);
        benchmark::DoNotOptimize(visible);
    }
}
BENCHMARK(BM_VisiblePacksPerKeystroke)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
