#!/usr/bin/env bash
# ctest: the gateway benchmark once, briefly, against the shared stand-in backend.
# Usage: gateway_bench_short.sh BENCH PORT_FILE [BENCHMARK ARGS...]
set -euo pipefail
bench="$1"; port_file="$2"; shift 2
OSVARA_GATEWAY_URL="http://127.0.0.1:$(cat "$port_file")"
export OSVARA_GATEWAY_URL
OSVARA_GATEWAY_TOKEN="$(curl -sf -X POST -H 'content-type: application/json' -d '{"email":"bench@example.com"}' \
    "$OSVARA_GATEWAY_URL/__control/auth/session" |
    node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).accessToken))')"
export OSVARA_GATEWAY_TOKEN
exec "$bench" "$@"
