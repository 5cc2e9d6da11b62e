#!/usr/bin/env bash
# Gateway round trips per second on loopback: our client (Google Benchmark) and the reference
# socket.io-client against the same devserver, then their ratio.
# Usage: bench/socketio/run_gateway_bench.sh   (OSVARA_PRESET=ci by default)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
preset="${OSVARA_PRESET:-ci}"
cd "$root"
export CCACHE_BASEDIR="$root"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target gateway_round_trip_bench >/dev/null
bin="$root/build/$preset/bench/socketio/gateway_round_trip_bench"
(cd devserver && { [[ -d node_modules/socket.io-client ]] || npm ci --no-audit --no-fund --loglevel=error; })

work="$(mktemp -d)"
node devserver/src/main.js --port 0 --port-file "$work/port" --data "$work/data" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -s "$work/port" ]] && break; sleep 0.1; done
port="$(cat "$work/port")"
export OSVARA_GATEWAY_URL="http://127.0.0.1:$port"
OSVARA_GATEWAY_TOKEN="$(curl -s -X POST -H 'content-type: application/json' -d '{"email":"bench@example.com"}' \
    "$OSVARA_GATEWAY_URL/__control/auth/session" | node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).accessToken))')"
export OSVARA_GATEWAY_TOKEN

ours="$("$bin" --benchmark_format=json 2>/dev/null | node -e '
let s=""; process.stdin.on("data",d=>s+=d).on("end",()=>{
  const b = JSON.parse(s).benchmarks[0];
  if (b.error_occurred) { console.error(b.error_message); process.exit(1); }
  console.log(b.round_trips_per_second);
});')"
theirs="$(node bench/socketio/reference_client.js | node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).roundTripsPerSecond))')"

node -e '
const [ours, theirs] = process.argv.slice(1).map(Number);
console.log(`our client (C++/Qt):            ${ours.toFixed(0)} round trips/s`);
console.log(`reference socket.io-client (Node): ${theirs.toFixed(0)} round trips/s`);
console.log(`ratio ours/reference:             ${(ours / theirs).toFixed(2)}`);
' "$ours" "$theirs"
