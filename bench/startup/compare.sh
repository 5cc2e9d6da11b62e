#!/usr/bin/env bash
# Starts the bare window and Osvara side by side under Xvfb, alternating, and prints the medians of
# first content, settled and resident memory with their ratios, for the GL and the software
# scene-graph backends. Every start gets a fresh HOME (signed out, cold QML cache).
#   bench/startup/compare.sh [--runs N] [--build DIR] [--osvara PROGRAM] [--backends "gl software"]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
runs=12
build="$root/build/ci"
osvara=""
backends="gl software"
verbose=0
while (($#)); do
    case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --osvara) osvara="$2"; shift 2 ;;
    --backends) backends="$2"; shift 2 ;;
    --verbose) verbose=1; shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
((runs >= 1)) || { echo "--runs must be at least 1" >&2; exit 2; }
source "$root/bench/lib/xvfb_runs.sh"
xvfb_runs_build "$build" osvara osvara_startup_bare osvara_startup_probe
osvara="${osvara:-$build/host/osvara}"
bare="$build/bench/startup/osvara_startup_bare"
probe="$build/bench/startup/osvara_startup_probe"
xvfb_runs_start

# One start of one program on one backend; prints the probe's line.
start_once() { xvfb_runs_fresh "$2" "$probe" -- "$1"; }

# The median of the values that were reached (a start that never got there prints -1).
median() { awk '$1 >= 0' | sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p; s/^$1=\([^ ]*\).*/\1/p"; }

for backend in $backends; do
    : >"$work/bare.$backend"
    : >"$work/osvara.$backend"
    for ((run = 1; run <= runs; run++)); do
        if ((run % 2)); then order="bare osvara"; else order="osvara bare"; fi
        for which in $order; do
            if [[ "$which" == bare ]]; then program="$bare"; else program="$osvara"; fi
            line="$(start_once "$program" "$backend")"
            echo "$line" >>"$work/$which.$backend"
            ((verbose)) && echo "$backend $which: $line"
        done
    done
done

printf '%s runs each, alternating; medians in ms from launch, memory in MiB.\n' "$runs"
printf '| | bare window | Osvara | ratio |\n|---|---|---|---|\n'
for backend in $backends; do
    for metric in first_content settled; do
        b="$(field "$metric" <"$work/bare.$backend" | median)"
        o="$(field "$metric" <"$work/osvara.$backend" | median)"
        printf '| %s: %s | %.0f | %.0f | %.2f |\n' "$backend" "${metric/_/ }" "$b" "$o" "$(awk -v o="$o" -v b="$b" 'BEGIN { print o / b }')"
    done
    b="$(field rss_kib <"$work/bare.$backend" | median)"
    o="$(field rss_kib <"$work/osvara.$backend" | median)"
    printf '| %s: resident memory 5 s after | %.0f | %.0f | +%.0f |\n' "$backend" "$(awk -v v="$b" 'BEGIN { print v / 1024 }')" \
        "$(awk -v v="$o" 'BEGIN { print v / 1024 }')" "$(awk -v o="$o" -v b="$b" 'BEGIN { print (o - b) / 1024 }')"
done
echo
echo "Uniform frames Osvara showed before its first content (colour: runs):"
for backend in $backends; do
    printf '  %s: ' "$backend"
    field frames <"$work/osvara.$backend" | awk -F, '{
        seen = ""
        for (i = 1; i <= NF; i++) { split($i, p, ":"); if (p[2] == "content") break; if (index(seen, p[2]) == 0) { seen = seen " " p[2]; n[p[2]]++ } }
    } END { for (c in n) printf "%s: %d  ", c, n[c]; print "" }'
done
failed="$(cat "$work"/bare.* "$work"/osvara.* | grep -c "exited=1" || true)"
missed="$(cat "$work"/bare.* "$work"/osvara.* | grep -c "first_content=-1" || true)"
((failed == 0)) || echo "Warning: $failed starts ended before the sampling did (see --verbose)."
((missed == 0)) || echo "Warning: $missed starts showed no content before the timeout; the medians leave them out."
