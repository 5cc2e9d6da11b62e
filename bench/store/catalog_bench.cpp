// A catalog of 2,000 agents: reading the reply into packs, and filtering it once per keystroke
// with a search text that no pack holds, so that every field of every pack is searched. The
// Discover page over 2,000 agents and 2,000 skills: one keystroke's rebuild, and a new catalog's.
#include "core/json/json_text.h"
#include "discover_storefront.h"
#include "feature/store/controller/discover_controller.h"
#include "feature/store/controller/service_catalog_ui_state.h"
#include "feature/store/model/parsed_catalog.h"
#include "feature/store/view/discover_page_controller.h"

#include <QByteArray>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace osvara;
using namespace osvara::store;

namespace {

// Entries shaped like the store's: providers with capabilities, discovery words, a presentation
// with prompts and a showcase, connections and metrics.
QByteArray catalogReply(int entries)
{
    // The reply is put together as text, so the benchmarks start from the same kind of input the
    // parser gets, not from ready-made objects.
    QByteArray reply = R"({"statusCode":200,"data":{"catalog":[)";
    for (int i = 0; i < entries; ++i) {
        // The comma goes before each entry but the first, which leaves no trailing comma in the
        // array.
        if (i)
            reply += ',';
        const QByteArray n = QByteArray::number(i);
        // Only the id, name, description, category and creator vary. Entry 17 becomes "pack-17" in
        // "work_5" (17 % 12), so 2,000 entries spread over twelve categories with 166 or 167 in
        // each.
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

// Times the whole way from bytes to packs: the JSON text is parsed and the resulting map is turned
// into a catalog in every iteration, while building the reply stays outside the loop.
void BM_ReadCatalog(benchmark::State &state)
{
    const QByteArray reply = catalogReply(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto parsed = core::JsonText::parse(reply);
        auto catalog = ParsedCatalog::fromResponse(parsed.value().toMap());
        // Without this the compiler could drop work whose result is never used.
        benchmark::DoNotOptimize(catalog);
    }
    // Lets the library report bytes per second: the total is the reply's size times the number of
    // iterations.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * reply.size());
}
// The argument arrives as state.range(0), here the number of entries in the reply.
BENCHMARK(BM_ReadCatalog)->Arg(2000)->Unit(benchmark::kMillisecond);

// The packs are read once before the loop, so only setting the query and filtering are timed.
void BM_VisiblePacksPerKeystroke(benchmark::State &state)
{
    const QByteArray reply = catalogReply(static_cast<int>(state.range(0)));
    ServiceCatalogUiState ui;
    ui.packs = ParsedCatalog::fromResponse(core::JsonText::parse(reply).value().toMap()).value().packs();
    // Each text extends the one before by a letter, as in typing. After the fourth the list starts
    // over, so no iteration repeats the query of the previous one.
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

// The Discover controllers over a fixed storefront that no load replaces.
struct DiscoverBench {
    // The order of these members matters: each controller is given pointers to those above it, and
    // members are built from top to bottom and destroyed in reverse, so no controller outlives
    // what it points to.
    MiniAppCatalogController catalog{agentCatalogServices()};
    ServiceCatalogController serviceCatalog{&catalog};
    DiscoverController discover{discoverServices(&catalog, &serviceCatalog)};
    // Kept after construction so that a benchmark can apply the same storefront again without
    // paying for the parsing.
    core::JsonObject payload;

    explicit DiscoverBench(int agents, int skills)
        : payload(core::JsonText::parse(benchstore::storefront(agents, skills)).value().toMap())
    {
        discover.applyStorefront(payload, false);
    }
    static MiniAppCatalogController::Services agentCatalogServices()
    {
        // The cache callbacks find nothing and store nothing, so a run neither depends on an
        // earlier one nor leaves data behind through them.
        MiniAppCatalogController::Services c;
        c.userId = [] { return QStringLiteral("bench"); };
        c.readCache = [](const QString &) -> std::optional<QString> { return std::nullopt; };
        c.writeCache = [](const QString &, const QString &) {};
        return c;
    }
    static DiscoverController::Services discoverServices(MiniAppCatalogController *catalog,
                                                         ServiceCatalogController *serviceCatalog)
    {
        DiscoverController::Services s;
        s.catalog = catalog;
        s.serviceCatalog = serviceCatalog;
        s.get = [](const QString &) { return core::Promise<core::HttpResult>().future(); };
        s.userId = [] { return QString(); };
        return s;
    }
};

// "mail desk 1" typed and erased: each iteration is one keystroke's rebuild of the page.
void BM_DiscoverKeystroke(benchmark::State &state)
{
    // The argument counts agents and skills together: 4000 gives 2,000 of each.
    const int half = static_cast<int>(state.range(0)) / 2;
    DiscoverBench bench(half, half);
    // The page points into the bench object, so it is declared after it and destroyed first.
    DiscoverPageController page(&bench.discover);
    const QString query = QStringLiteral("mail desk 1");
    // The list holds 22 texts: the prefixes of 1 to 11 letters, then those of 10 down to 0. Its
    // last entry is empty and its first is "m", so the query changes on every iteration, also when
    // the list wraps around.
    QStringList typed;
    for (qsizetype n = 1; n <= query.size(); ++n)
        typed << query.left(n);
    for (qsizetype n = query.size() - 1; n >= 0; --n)
        typed << query.left(n);
    qsizetype i = 0;
    for (auto _ : state) {
        page.setSearchQuery(typed[i++ % typed.size()]);
        // The count is read inside the timed loop, so the cost of asking the page for its result
        // belongs to the keystroke.
        benchmark::DoNotOptimize(page.catalog()->count());
    }
}
BENCHMARK(BM_DiscoverKeystroke)->Arg(4000)->Unit(benchmark::kMillisecond);

// A storefront applied again (a reload after a detail page closed) while "mail" is typed: the
// page's cards are made once for the new catalog.
void BM_DiscoverCatalogChange(benchmark::State &state)
{
    const int half = static_cast<int>(state.range(0)) / 2;
    DiscoverBench bench(half, half);
    DiscoverPageController page(&bench.discover);
    // The query is set once, outside the timed loop, so the iterations measure the new storefront
    // alone and not a change of search text.
    page.setSearchQuery(QStringLiteral("mail"));
    for (auto _ : state) {
        // The same parsed payload is applied each time, so every iteration handles equal data and
        // no JSON is read here.
        bench.discover.applyStorefront(bench.payload, false);
        benchmark::DoNotOptimize(page.catalog()->count());
    }
}
BENCHMARK(BM_DiscoverCatalogChange)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

// A main of its own replaces the library's ready-made one because a QCoreApplication has to exist
// before the benchmarks create their controllers, and has to outlive them.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so whatever is left is a mistyped or
    // unknown option; the run stops with 1 instead of measuring with settings nobody asked for.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
