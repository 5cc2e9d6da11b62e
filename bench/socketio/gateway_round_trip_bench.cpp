// Round trips per second of "gateway:req" requests answered by acknowledgement, one at a time, over
// loopback. The gateway address and an access token come from OSVARA_GATEWAY_URL and OSVARA_GATEWAY_TOKEN
// (run_gateway_bench.sh starts a devserver and sets both).
#include "core/socketio/client_socket_service.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonObject>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using osvara::session::ClientSocketService;

namespace {

template <typename T> const T &settle(const osvara::core::Future<T> &future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return future.result();
}

void gatewayRoundTrip(benchmark::State &state)
{
    const QString url = qEnvironmentVariable("OSVARA_GATEWAY_URL");
    const QString token = qEnvironmentVariable("OSVARA_GATEWAY_TOKEN");
    if (url.isEmpty()) {
        state.SkipWithError("OSVARA_GATEWAY_URL is not set");
        return;
    }
    ClientSocketService service;
    if (!settle(service.connect(u"bench-device"_s, token, url)).hasValue()) {
        state.SkipWithError("could not connect to the gateway");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        const auto &reply = settle(service.request(u"echo"_s, QJsonObject{{u"n"_s, n++}}));
        if (!reply.hasValue()) {
            state.SkipWithError("a request failed");
            break;
        }
    }
    state.counters["round_trips_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    service.disconnect();
}

BENCHMARK(gatewayRoundTrip)->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
