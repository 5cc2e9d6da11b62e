#!/usr/bin/env bash
# ctest fixture: start or stop the shared stand-in backend. Usage: devserver_ctl.sh start|stop STATE_DIR MAIN_JS
set -euo pipefail
cmd="$1"; dir="$2"; main="${3:-}"
mkdir -p "$dir"
case "$cmd" in
start)
    [[ -f "$dir/pid" ]] && kill "$(cat "$dir/pid")" 2>/dev/null || true
    rm -f "$dir/port"
    nohup node "$main" --port 0 --port-file "$dir/port" --data "$dir/data" >"$dir/log" 2>&1 &
    echo $! >"$dir/pid"
    # Node can take seconds to start while every suite runs at once.
    for _ in $(seq 300); do [[ -f "$dir/port" ]] && exit 0; sleep 0.1; done
    echo "devserver did not start:"; cat "$dir/log"; exit 1 ;;
stop)
    [[ -f "$dir/pid" ]] && kill "$(cat "$dir/pid")" 2>/dev/null || true
    rm -f "$dir/pid" ;;
esac
