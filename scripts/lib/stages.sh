#!/usr/bin/env bash
# The stages of scripts/test, one function each. Sourced after deps.sh; every stage is bounded in
# time, says what it runs, and on failure names itself; osvara_stage_summary fails the run when
# any stage failed.

source "$OSVARA_ROOT/scripts/lib/package.sh"

OSVARA_FAILED_STAGES=()
# One line per stage in the order they came: "name|passed in 12s", "name|FAILED ...", "name|skipped ...".
OSVARA_STAGE_RESULTS=()

# The libFuzzer targets: name, binary under build/fuzz, seed corpus, the longest input (-max_len)
# and the fewest inputs a CPU second the stage accepts (below it the target fails).
OSVARA_FUZZERS=(
    "rillmark_fuzz:rillmark/fuzz/rillmark_fuzz:rillmark/fuzz/corpus:65536:500"
    "osvara_chat_model_fuzzer:tests/feature/chat/model/fuzz/osvara_chat_model_fuzzer:tests/feature/chat/model/fuzz/corpus:65536:300"
    "socket_io_packet_fuzzer:tests/core/socketio/fuzz/socket_io_packet_fuzzer:tests/core/socketio/fuzz/corpus:32768:30000"
)
# The tests that may fail under the parallel load and pass alone, each with its date and cause.
OSVARA_KNOWN_FLAKY="${OSVARA_KNOWN_FLAKY:-$OSVARA_ROOT/scripts/known-flaky.txt}"

# osvara_stage NAME SECONDS COMMAND...: runs one stage under a hard time limit and records a failure.
osvara_stage() {
    local name="$1" limit="$2"
    shift 2
    local start=$SECONDS rc=0
    echo "==> $name (at most $((limit / 60)) min)"
    # A fresh shell with the stage functions, so that the time limit holds for the whole stage.
    timeout --kill-after=30 "$limit" bash -c 'set -o pipefail
        source "$OSVARA_ROOT/scripts/lib/deps.sh"; source "$OSVARA_ROOT/scripts/lib/checks.sh"
        source "$OSVARA_ROOT/scripts/lib/stages.sh"; "$@"' \
        osvara-stage "$@" || rc=$?
    local took=$((SECONDS - start))
    if ((rc == 124 || rc == 137)); then
        echo "==> $name FAILED: did not finish within $((limit / 60)) min" >&2
        OSVARA_FAILED_STAGES+=("$name (time limit)")
        OSVARA_STAGE_RESULTS+=("$name|FAILED: did not finish within $((limit / 60)) min")
    elif ((rc != 0)); then
        echo "==> $name FAILED (exit $rc) after ${took}s" >&2
        OSVARA_FAILED_STAGES+=("$name")
        OSVARA_STAGE_RESULTS+=("$name|FAILED (exit $rc) after ${took}s")
    else
        echo "==> $name passed in ${took}s"
        OSVARA_STAGE_RESULTS+=("$name|passed in ${took}s")
    fi
}

# osvara_stage_skipped NAME WHY: a stage left out on purpose (OSVARA_TEST_STAGES or arguments).
osvara_stage_skipped() {
    echo "==> $1 skipped: $2"
    OSVARA_STAGE_RESULTS+=("$1|skipped: $2")
}

# osvara_stage_when_time_allows NAME SECONDS BUDGET: true when the stage's limit fits in what is
# left of the budget (in seconds, counted on SECONDS). A stage that does not fit was not asked to
# be left out, so it fails the run: a run that skipped a stage has not tested it.
osvara_stage_when_time_allows() {
    local left=$(($3 - SECONDS))
    (($2 <= left)) && return 0
    local why="its $(($2 / 60))-minute limit did not fit in the $((left / 60)) min left of the budget"
    echo "==> $1 FAILED: skipped, $why" >&2
    OSVARA_FAILED_STAGES+=("$1 (skipped for the time budget)")
    OSVARA_STAGE_RESULTS+=("$1|FAILED: skipped, $why")
    return 1
}

osvara_stage_summary() {
    local report line
    for report in "$OSVARA_ROOT"/build/test-report-*.txt; do
        [[ -s "$report" ]] && sed "s/^/scripts\/test: $(basename "$report" .txt | sed 's/test-report-//'): /" "$report" >&2
    done
    echo "scripts/test: stages:"
    for line in "${OSVARA_STAGE_RESULTS[@]}"; do
        echo "    ${line%%|*}: ${line#*|}"
    done
    if ((${#OSVARA_FAILED_STAGES[@]})); then
        echo "scripts/test: failed stages: ${OSVARA_FAILED_STAGES[*]}" >&2
        return 1
    fi
    if [[ " ${OSVARA_STAGE_RESULTS[*]} " == *"|skipped: "* ]]; then
        echo "scripts/test: every stage that ran passed; the skipped ones were left out on request"
    else
        echo "scripts/test: every stage passed"
    fi
}

# The C++ format, the build, qmllint, clang-tidy over the changed sources and every suite of the ci preset (the benchmarks run once, in
# their short mode, as tests labelled "bench"); the keychain suite runs in its own stage.
osvara_stage_ci() {
    local preset="$1"
    shift
    osvara_check_format && osvara_check_plain_text && osvara_check_boot_locator && osvara_build "$preset" &&
        osvara_check_qml "$preset" && osvara_check_tidy "$preset" || return 1
    osvara_ctest_with_one_retry "$preset" -j "$(nproc)" -LE keychain "$@"
}

# The installed program: the desktop entry and metainfo validators, an install into a temporary
# prefix and its tree, and the .deb with its file list.
osvara_stage_package() {
    local preset="$1"
    osvara_build_installable "$preset" >/dev/null && osvara_check_install_tree "$preset" &&
        osvara_check_package "$preset"
}

# osvara_ctest_with_one_retry PRESET ARGS...: runs the suites, each suite's tests in a few processes
# (scripts/lib/suite_entries.cmake); a test that failed runs once more alone, by its name, so that
# a failure caused by the parallel load, or by what an earlier test of its process left behind, is
# told apart from a fault. One that passes alone still fails the run unless it is on the known
# flaky list with its date and cause. The tests a failed process never reached run alone as well.
# Each kind is named again at the very end of the run (osvara_stage_summary), where a short log
# still shows them. -R and -E pick tests by their names or their suite's (ctest gets the other
# arguments, and the two as well for the tests that are not a suite's).
osvara_ctest_with_one_retry() {
    local preset="$1"
    shift
    local build="$OSVARA_ROOT/build/$preset"
    local failed="$build/Testing/Temporary/LastTestsFailed.log"
    local log="$build/Testing/Temporary/LastTest.log"
    local report="$OSVARA_ROOT/build/test-report-$preset.txt"
    local results="$build/test-results" alone="$build/test-results-alone"
    local args=() select="" exclude=""
    while (($#)); do
        case "$1" in
        -R | --tests-regex) select="$2"; shift 2 ;;
        -E | --exclude-regex) exclude="$2"; args+=("$1" "$2"); shift 2 ;;
        *) args+=("$1"); shift ;;
        esac
    done
    # A suite's entry is named "<suite>:<i>/<n>"; a selection has already chosen which exist.
    [[ -n "$select" ]] && args+=(-R "($select)|:[0-9]+/[0-9]+\$")
    rm -rf "$failed" "$report" "$results" "$alone"
    if OSVARA_TEST_SELECT="$select" OSVARA_TEST_EXCLUDE="$exclude" OSVARA_TEST_RESULTS="$results" \
        QT_QPA_PLATFORM=offscreen ctest --preset "$preset" --test-output-size-failed 67108864 "${args[@]}"; then
        osvara_tests_ran "$results"
        return 0
    fi
    [[ -s "$failed" ]] || return 1
    local outcome
    outcome="$(python3 "$OSVARA_ROOT/scripts/lib/suite_results.py" failed "$results" "$failed" "$log")" || return 1
    local first unrun entries
    first="$(sed -n 's/^failed //p' <<<"$outcome")"
    unrun="$(sed -n 's/^unrun //p' <<<"$outcome")"
    entries="$(sed -n 's/^entry //p' <<<"$outcome")"
    if [[ -n "$entries" ]]; then
        echo "==> failed without a test to name (the process itself failed):"
        sed 's/^/    /' <<<"$entries"
    fi
    local again
    again="$(printf '%s\n%s\n' "$first" "$unrun" | sed '/^$/d')"
    local rerun_failed=""
    if [[ -n "$again" ]]; then
        echo "==> rerunning alone what failed${unrun:+ and what its process never reached}:"
        sed 's/^/    /' <<<"$again"
        mkdir -p "$alone"
        printf '%s\n' "$again" >"$alone/names.txt"
        # By name, each test a process of its own; the tests that are not a suite's by ctest's regex.
        local names
        names="$(sed 's/[][\\.^$*+?(){}|]/\\&/g' <<<"$again" | paste -sd '|')"
        rm -f "$failed"
        if ! OSVARA_TEST_EACH=1 OSVARA_TEST_NAMES="$alone/names.txt" OSVARA_TEST_RESULTS="$alone" \
            QT_QPA_PLATFORM=offscreen ctest --preset "$preset" --no-tests=error -R "^($names)\$"; then
            rerun_failed="$(cut -d: -f2- "$failed" 2>/dev/null)"
            [[ -n "$rerun_failed" ]] || rerun_failed="$again"
        fi
    fi
    # Failed alone: what the rerun named; passed alone: the rest of what had failed in its process.
    local also_alone="" passed_alone="$first"
    if [[ -n "$rerun_failed" ]]; then
        also_alone="$(grep -Fxf <(printf '%s\n' "$rerun_failed") <<<"$again" || true)"
        [[ -n "$also_alone" ]] && passed_alone="$(grep -Fxvf <(printf '%s\n' "$also_alone") <<<"$first" || true)"
    fi
    {
        [[ -n "$entries" ]] && { echo "failed without a test to name:"; sed 's/^/    /' <<<"$entries"; }
        [[ -n "$also_alone" ]] && { echo "failed, also alone:"; sed 's/^/    /' <<<"$also_alone"; }
    } >"$report"
    local bad=0
    [[ -n "$entries" || -n "$also_alone" ]] && bad=1
    if [[ -n "$passed_alone" ]]; then
        local unlisted
        unlisted="$(osvara_unlisted_flaky "$OSVARA_KNOWN_FLAKY" <<<"$passed_alone")" || return 1
        if [[ -n "$unlisted" ]]; then
            { echo "failed under the parallel load, passed alone, not on $(basename "$OSVARA_KNOWN_FLAKY"):"
              sed 's/^/    /' <<<"$unlisted"; } >>"$report"
            bad=1
        else
            { echo "failed under the parallel load, passed alone (known flaky):"; sed 's/^/    /' <<<"$passed_alone"; } >>"$report"
        fi
    fi
    ((bad)) && return 1
    osvara_tests_ran "$results"
    return 0
}

# osvara_tests_ran RESULTS: says how many tests the suites' processes ran, from their reports.
osvara_tests_ran() {
    [[ -d "$1" ]] || return 0
    local count processes
    count="$(python3 "$OSVARA_ROOT/scripts/lib/suite_results.py" ran "$1" | sed '/^$/d' | wc -l)"
    processes="$(find "$1" -name '*.json' | wc -l)"
    echo "--> $count tests in $processes suite processes"
}

# osvara_unlisted_flaky LIST < names: prints the test names (one a line) that the known flaky list
# does not hold. The list holds "<test name> <YYYY-MM-DD> <cause>" a line, "#" comments and blank
# lines; a line without its date or cause is refused (the function fails naming it).
osvara_unlisted_flaky() {
    local list="$1" name date cause bad=0
    local -A known=()
    if [[ -f "$list" ]]; then
        while read -r name date cause; do
            [[ -z "$name" || "$name" == \#* ]] && continue
            if ! [[ "$date" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || [[ -z "$cause" ]]; then
                echo "$(basename "$list"): \"$name\" needs a date (YYYY-MM-DD) and its cause" >&2
                bad=1
                continue
            fi
            known["$name"]=1
        done <"$list"
    fi
    ((bad)) && return 1
    while read -r name; do
        [[ -n "$name" && -z "${known[$name]:-}" ]] && echo "$name"
    done
    return 0
}

# The keychain suite against a private, real Secret Service.
osvara_stage_keychain() {
    local preset="$1"
    QT_QPA_PLATFORM=offscreen "$OSVARA_ROOT/scripts/lib/secret_service.sh" \
        ctest --preset "$preset" -L keychain --no-tests=error
}

# osvara_check_suites_built LIST: every suite the list names ("<target> <executable>" a line, as
# the build writes asan-suites.txt) has its executable; a missing one fails, named, instead of
# dropping out of the run as a placeholder test without the label.
osvara_check_suites_built() {
    local list="$1" target binary missing=0 count=0
    if [[ ! -s "$list" ]]; then
        echo "no labelled suites listed in $list" >&2
        return 1
    fi
    while read -r target binary; do
        [[ -z "$target" ]] && continue
        count=$((count + 1))
        if [[ ! -x "$binary" ]]; then
            echo "labelled suite $target was not built ($binary)" >&2
            missing=1
        fi
    done <"$list"
    ((missing)) && return 1
    echo "--> $count labelled suites built"
}

# The sanitizer build (-O1, line tables only, through ccache) of the suites labelled asan, as the
# build lists them, and those suites under it. Any report fails a test; a labelled suite that was
# not built fails the stage. The ten-thousand-event replay, a load case that takes minutes in a
# sanitized build, runs in the ci stage only.
osvara_stage_asan() {
    osvara_build asan osvara_asan_suites &&
        osvara_check_suites_built "$OSVARA_ROOT/build/asan/asan-suites.txt" &&
        ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0" \
            UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
            osvara_ctest_with_one_retry asan -j "$(nproc)" -L asan --no-tests=error \
            -E "^TimelineReplayTest.TenThousandEvents$"
}

# osvara_fuzz_throughput LOG SECONDS CPU FLOOR: prints the inputs a second of a libFuzzer run from
# its final stats, of its SECONDS and of the CPU seconds it had, and fails when it ran fewer inputs
# a CPU second than the floor: a machine busy with other work gives it less CPU, not slower CPU.
osvara_fuzz_throughput() {
    local log="$1" seconds="$2" cpu="$3" floor="$4" units
    units="$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)"
    if [[ -z "$units" ]]; then
        echo "    no final stats in $log" >&2
        return 1
    fi
    ((seconds > 0)) || seconds=1
    local rate cpu_rate
    rate="$(awk -v u="$units" -v s="$seconds" 'BEGIN { printf "%.1f", u / s }')"
    cpu_rate="$(awk -v u="$units" -v c="$cpu" 'BEGIN { printf "%.1f", u / (c > 0.01 ? c : 0.01) }')"
    echo "    $units inputs in ${seconds}s: $rate a second; ${cpu}s of CPU: $cpu_rate a CPU second (floor $floor)"
    if awk -v r="$cpu_rate" -v f="$floor" 'BEGIN { exit !(r < f) }'; then
        echo "    below the floor of $floor inputs a CPU second" >&2
        return 1
    fi
}

# osvara_children_cpu: the user and system seconds of the shell's finished children, from `times`.
osvara_children_cpu() {
    local out
    out="$(mktemp)"
    # Not in a pipeline: `times` must run in this shell to see its children.
    times >"$out"
    tail -n 1 "$out" | awk '{ t = 0; for (i = 1; i <= 2; ++i) { split($i, p, "m"); t += p[1] * 60 + p[2] }
        printf "%.1f", t }'
    rm -f "$out"
}

# Each libFuzzer target for a bounded time from its seeds (copied, so the seed folders stay as
# they are), inputs up to its longest length; a crash, leak, sanitizer report, time-out or a
# throughput below its floor fails, and a finding is kept under build/fuzz/findings.
osvara_stage_fuzz() {
    local seconds="${OSVARA_FUZZ_SECONDS:-60}"
    local targets=() entry
    for entry in "${OSVARA_FUZZERS[@]}"; do targets+=("${entry%%:*}"); done
    osvara_build fuzz "${targets[@]}" || return 1
    local findings="$OSVARA_ROOT/build/fuzz/findings" failed=0
    mkdir -p "$findings"
    # The entropic scheduler keeps every feature seen fewer than 255 times as rare and scans that
    # list per feature per input; a threshold of 8 prunes it early, which doubles a young run's inputs.
    # ASan's default quarantine (256 MB here) hands each input fresh pages to fault in: a 4 MB one
    # still catches a use after free within an input (recycling fewer pages, 4 MB ran a fifth faster
    # than 16). No allocation stacks are recorded (unwinding and storing them cost about a twentieth;
    # a report still shows the faulting access's stack) and freed pages stay mapped instead of going
    # back every 5 s only to fault in again; a finding's kept input reruns with the defaults.
    for entry in "${OSVARA_FUZZERS[@]}"; do
        local name binary seeds maxlen floor
        IFS=: read -r name binary seeds maxlen floor <<<"$entry"
        binary="$OSVARA_ROOT/build/fuzz/$binary"
        seeds="$OSVARA_ROOT/$seeds"
        local corpus
        corpus="$(mktemp -d)"
        echo "--> $name for ${seconds}s from $(find "$seeds" -type f | wc -l) seeds, inputs up to $maxlen bytes"
        # In a subshell of its own, whose children's CPU time is the fuzzer's alone.
        if ! (ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:quarantine_size_mb=4:malloc_context_size=0:allocator_release_to_os_interval_ms=-1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
            "$binary" -max_total_time="$seconds" -max_len="$maxlen" -timeout=10 -rss_limit_mb=2048 \
            -entropic_feature_frequency_threshold=8 -print_final_stats=1 -artifact_prefix="$findings/$name-" \
            "$corpus" "$seeds" >"$findings/$name.log" 2>&1 || exit
            osvara_children_cpu >"$findings/$name.cpu"); then
            echo "--> $name found a fault; input under $findings/$name-*, last lines of its log:" >&2
            tail -n 40 "$findings/$name.log" >&2
            failed=1
        else
            grep -E "stat::peak_rss_mb" "$findings/$name.log" | sed 's/^/    /'
            osvara_fuzz_throughput "$findings/$name.log" "$seconds" "$(cat "$findings/$name.cpu")" "$floor" ||
                failed=1
        fi
        rm -rf "$corpus"
    done
    return "$failed"
}
