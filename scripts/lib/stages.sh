#!/usr/bin/env bash
# The stages of scripts/test, one function each. Sourced after deps.sh; every stage is bounded in
# time, says what it runs, and on failure names itself; osvara_stage_summary fails the run when
# any stage failed.

source "$OSVARA_ROOT/scripts/lib/package.sh"

OSVARA_FAILED_STAGES=()

# The suites that also run under AddressSanitizer and UBSan (their executables carry the ctest
# label "asan"), and the libFuzzer targets with their seed corpora.
OSVARA_ASAN_TARGETS=(
    osvara_core_tests osvara_storage_writer osvara_qent_auth_tests osvara_interceptor_tests
    osvara_socketio_tests osvara_chat_model_tests osvara_chat_runtime_tests osvara_chat_controller_tests
    rillmark_parser_tests
)
OSVARA_FUZZERS=(
    "rillmark_fuzz:rillmark/fuzz/rillmark_fuzz:rillmark/fuzz/corpus"
    "osvara_chat_model_fuzzer:tests/feature/chat/model/fuzz/osvara_chat_model_fuzzer:tests/feature/chat/model/fuzz/corpus"
    "socket_io_packet_fuzzer:tests/core/socketio/fuzz/socket_io_packet_fuzzer:tests/core/socketio/fuzz/corpus"
)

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
    elif ((rc != 0)); then
        echo "==> $name FAILED (exit $rc) after ${took}s" >&2
        OSVARA_FAILED_STAGES+=("$name")
    else
        echo "==> $name passed in ${took}s"
    fi
}

osvara_stage_summary() {
    local report
    for report in "$OSVARA_ROOT"/build/test-report-*.txt; do
        [[ -s "$report" ]] && sed "s/^/scripts\/test: $(basename "$report" .txt | sed 's/test-report-//'): /" "$report" >&2
    done
    if ((${#OSVARA_FAILED_STAGES[@]})); then
        echo "scripts/test: failed stages: ${OSVARA_FAILED_STAGES[*]}" >&2
        return 1
    fi
    echo "scripts/test: every stage passed"
}

# The C++ format, the build, qmllint and every suite of the ci preset (the benchmarks run once, in
# their short mode, as tests labelled "bench"); the keychain suite runs in its own stage.
osvara_stage_ci() {
    local preset="$1"
    shift
    osvara_check_format && osvara_check_plain_text && osvara_build "$preset" && osvara_check_qml "$preset" || return 1
    osvara_ctest_with_one_retry "$preset" -j "$(nproc)" -LE keychain "$@"
}

# The installed program: the desktop entry and metainfo validators, an install into a temporary
# prefix and its tree, and the .deb with its file list.
osvara_stage_package() {
    local preset="$1"
    osvara_build_installable "$preset" >/dev/null && osvara_check_install_tree "$preset" &&
        osvara_check_package "$preset"
}

# osvara_ctest_with_one_retry PRESET ARGS...: runs the suites; a test that failed runs once more
# alone, so that a failure caused by the parallel load is told apart from a fault. Both kinds are
# named again at the very end of the run (osvara_stage_summary), where a short log still shows them.
osvara_ctest_with_one_retry() {
    local preset="$1"
    shift
    local failed="$OSVARA_ROOT/build/$preset/Testing/Temporary/LastTestsFailed.log"
    local report="$OSVARA_ROOT/build/test-report-$preset.txt"
    rm -f "$failed" "$report"
    QT_QPA_PLATFORM=offscreen ctest --preset "$preset" "$@" && return 0
    [[ -s "$failed" ]] || return 1
    local first
    first="$(cut -d: -f2- "$failed")"
    echo "==> rerunning alone what failed:"
    sed 's/^/    /' <<<"$first"
    if QT_QPA_PLATFORM=offscreen ctest --preset "$preset" --rerun-failed; then
        { echo "failed under the parallel load, passed alone:"; sed 's/^/    /' <<<"$first"; } >"$report"
        return 0
    fi
    { echo "failed, also alone:"; cut -d: -f2- "$failed" | sed 's/^/    /'; } >"$report"
    return 1
}

# The keychain suite against a private, real Secret Service.
osvara_stage_keychain() {
    local preset="$1"
    QT_QPA_PLATFORM=offscreen "$OSVARA_ROOT/scripts/lib/secret_service.sh" \
        ctest --preset "$preset" -L keychain --no-tests=error
}

# The sanitizer build, of the asan suites only, and those suites under it. Any report fails a test.
# The ten-thousand-event replay, a load case that takes minutes in a sanitized debug build, runs in
# the ci stage only.
osvara_stage_asan() {
    cmake --preset asan -DOSVARA_BUILD_BENCH=OFF >/dev/null && osvara_build asan "${OSVARA_ASAN_TARGETS[@]}" &&
        ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0" \
            UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
            osvara_ctest_with_one_retry asan -j "$(nproc)" -L asan --no-tests=error \
            -E "^TimelineReplayTest.TenThousandEvents$"
}

# Each libFuzzer target for a bounded time from its seeds (copied, so the seed folders stay as
# they are); a crash, leak, sanitizer report or time-out is kept under build/fuzz/findings.
osvara_stage_fuzz() {
    local seconds="${OSVARA_FUZZ_SECONDS:-60}"
    local targets=() entry
    for entry in "${OSVARA_FUZZERS[@]}"; do targets+=("${entry%%:*}"); done
    osvara_build fuzz "${targets[@]}" || return 1
    local findings="$OSVARA_ROOT/build/fuzz/findings" failed=0
    mkdir -p "$findings"
    for entry in "${OSVARA_FUZZERS[@]}"; do
        local name="${entry%%:*}" rest="${entry#*:}"
        local binary="$OSVARA_ROOT/build/fuzz/${rest%%:*}" seeds="$OSVARA_ROOT/${rest#*:}"
        local corpus
        corpus="$(mktemp -d)"
        echo "--> $name for ${seconds}s from $(find "$seeds" -type f | wc -l) seeds"
        if ! ASAN_OPTIONS="detect_leaks=1:halt_on_error=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
            "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$findings/$name-" "$corpus" "$seeds" >"$findings/$name.log" 2>&1; then
            echo "--> $name found a fault; input under $findings/$name-*, last lines of its log:" >&2
            tail -n 40 "$findings/$name.log" >&2
            failed=1
        else
            grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$findings/$name.log" | sed 's/^/    /'
        fi
        rm -rf "$corpus"
    done
    return "$failed"
}
