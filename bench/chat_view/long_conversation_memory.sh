#!/usr/bin/env bash
# Resident memory of Osvara with a long conversation flung towards its older rows and back, against
# a bare Qt Quick Controls window, both started under one Xvfb server in one run, on the GL and the
# software scene graph. Osvara runs the chat-stream demo (the real chat page, a local runtime, no
# network); its memory is read where the fling ends and at its peak, the bare window's once it has
# been shown for a few seconds.
#   bench/chat_view/long_conversation_memory.sh [--build DIR] [--rows N] [--flings N] [--backends "gl software"]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build/ci"
rows=10000
flings=6
backends="gl software"
while (($#)); do
    case "$1" in
    --build) build="$2"; shift 2 ;;
    --rows) rows="$2"; shift 2 ;;
    --flings) flings="$2"; shift 2 ;;
    --backends) backends="$2"; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
[[ -d "$build" ]] || { echo "No build in $build: run 'cmake --preset ci' first, or pass --build." >&2; exit 2; }
cmake --build "$build" -j3 --target osvara osvara_startup_bare osvara_startup_probe >/dev/null
osvara="$build/host/osvara"
bare="$build/bench/startup/osvara_startup_bare"
probe="$build/bench/startup/osvara_startup_probe"
command -v Xvfb >/dev/null || { echo "Xvfb is missing (apt-get install xvfb)" >&2; exit 2; }

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
exec 9>"$work/display"
Xvfb -displayfd 9 -screen 0 1440x900x24 -nolisten tcp +extension GLX >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.05
done
export DISPLAY=":$(head -n1 "$work/display")"

# Runs a program with a fresh HOME on one backend.
run_fresh() {
    local backend="$1" home
    shift
    home="$(mktemp -d "$work/home.XXXXXX")"
    local -a env=(HOME="$home" TMPDIR="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache"
        XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=xcb)
    [[ "$backend" == software ]] && env+=(QT_QUICK_BACKEND=software)
    env -u QT_QUICK_BACKEND "${env[@]}" "$@" 2>>"$work/stderr" || true
    rm -rf "$home"
}
mib() { awk -v v="$1" -v d="$2" 'BEGIN { printf "%.0f", v / d }'; }

printf '%s rows, %s flings towards older rows and back; resident memory in MiB.\n' "$rows" "$flings"
printf '| backend | bare window | Osvara, flung | above the bare window | Osvara, peak |\n|---|--:|--:|--:|--:|\n'
for backend in $backends; do
    line="$(run_fresh "$backend" "$probe" --rss-ms 6000 -- "$bare")"
    bare_kib="$(sed -n 's/.* rss_kib=\([0-9-]*\).*/\1/p' <<<"$line")"
    report="$(run_fresh "$backend" "$osvara" --demo=chat-stream --demo-exit "--demo-rows=$rows" "--demo-flings=$flings")"
    # The demo prints MB of 1024 * 1024 bytes.
    flung="$(sed -n 's/^  flung: resident \([0-9.]*\) MB.*/\1/p' <<<"$report")"
    peak="$(sed -n 's/^peak resident memory: \([0-9.]*\) MB.*/\1/p' <<<"$report")"
    if [[ -z "$bare_kib" || "$bare_kib" -lt 0 || -z "$flung" ]]; then
        echo "| $backend | a run failed: see below | | | |"
        tail -n 20 "$work/stderr" >&2
        continue
    fi
    printf '| %s | %s | %.0f | +%.0f | %.0f |\n' "$backend" "$(mib "$bare_kib" 1024)" "$flung" \
        "$(awk -v o="$flung" -v b="$bare_kib" 'BEGIN { print o - b / 1024 }')" "$peak"
done
