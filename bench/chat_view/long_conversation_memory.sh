#!/usr/bin/env bash
# Resident memory of Osvara with a long conversation flung towards its older rows and back, against
# a bare Qt Quick Controls window, both started under one Xvfb server in one run, on the GL and the
# software scene graph. Osvara runs the chat-stream demo (the real chat page, a local runtime, no
# network); its memory is read where the fling ends and at its peak, the bare window's once it has
# been shown for a few seconds.
#   bench/chat_view/long_conversation_memory.sh [--build DIR] [--osvara PROGRAM] [--rows N] [--flings N] [--backends "gl software"]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build/ci"
rows=10000
flings=6
backends="gl software"
osvara=""
while (($#)); do
    case "$1" in
    --build) build="$2"; shift 2 ;;
    --osvara) osvara="$2"; shift 2 ;;
    --rows) rows="$2"; shift 2 ;;
    --flings) flings="$2"; shift 2 ;;
    --backends) backends="$2"; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
source "$root/bench/lib/xvfb_runs.sh"
xvfb_runs_build "$build" osvara osvara_startup_bare osvara_startup_probe
osvara="${osvara:-$build/host/osvara}"
bare="$build/bench/startup/osvara_startup_bare"
probe="$build/bench/startup/osvara_startup_probe"
xvfb_runs_start

mib() { awk -v v="$1" -v d="$2" 'BEGIN { printf "%.0f", v / d }'; }

printf '%s rows, %s flings towards older rows and back; resident memory in MiB.\n' "$rows" "$flings"
printf '| backend | bare window | Osvara, flung | above the bare window | Osvara, peak |\n|---|--:|--:|--:|--:|\n'
for backend in $backends; do
    line="$(xvfb_runs_fresh "$backend" "$probe" --rss-ms 6000 -- "$bare")"
    bare_kib="$(sed -n 's/.* rss_kib=\([0-9-]*\).*/\1/p' <<<"$line")"
    report="$(xvfb_runs_fresh "$backend" "$osvara" --demo=chat-stream --demo-exit "--demo-rows=$rows" "--demo-flings=$flings")"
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
