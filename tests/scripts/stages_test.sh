#!/usr/bin/env bash
# The stage logic of scripts/test over fakes: a labelled suite that was not built fails the
# sanitizer stage, a stage skipped for the time budget fails the run while one left out on request
# does not, the summary lists every stage, a test that passes only alone fails unless it is on the
# known flaky list (also one that ended its process, and the tests that process never reached),
# the entries ctest makes of a suite (its shards, a selection, a test alone, an unbuilt suite),
# the fuzz stage's throughput check prints its rate and holds its floor, and
# clang-tidy checks the changed sources and fails on a finding.
# With a build folder as argument, also checks that the build lists the labelled suites.
set -uo pipefail
REAL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
REAL_CTEST="$(command -v ctest)" # the fakes below take its name
# A run of scripts/test hands its choice of tests to the suites; these checks make their own.
unset OSVARA_TEST_RESULTS OSVARA_TEST_SELECT OSVARA_TEST_EXCLUDE OSVARA_TEST_NAMES OSVARA_TEST_EACH
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# expect_status WANT DESCRIPTION COMMAND...: runs the command, compares its exit status.
expect_status() {
    local want="$1" what="$2"
    shift 2
    local got=0
    "$@" >"$work/out" 2>&1 || got=$?
    if [[ "$want" == 0 && "$got" != 0 ]] || [[ "$want" != 0 && "$got" == 0 ]]; then
        fail "$what: exit $got, wanted $([[ $want == 0 ]] && echo 0 || echo 'non-zero')"
        sed 's/^/    /' "$work/out" >&2
    fi
}
expect_output() {
    grep -qF -- "$1" "$work/out" || { fail "output lacks \"$1\""; sed 's/^/    /' "$work/out" >&2; }
}
expect_no_output() {
    if grep -qF -- "$1" "$work/out"; then
        fail "output holds \"$1\""
        sed 's/^/    /' "$work/out" >&2
    fi
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A private root: the real scripts, and a build folder of its own.
root="$work/root"
mkdir -p "$root/build" "$work/bin"
ln -s "$REAL_ROOT/scripts" "$root/scripts"
export OSVARA_ROOT="$root"
# shellcheck source=/dev/null
source "$root/scripts/lib/stages.sh"

# --- a labelled suite that was not built fails the sanitizer stage ---
mkdir -p "$root/build/asan"
printf '#!/bin/sh\nexit 0\n' >"$work/built_suite" && chmod +x "$work/built_suite"
printf 'osvara_core_tests %s\nosvara_chat_mention_tests %s\n' "$work/built_suite" "$work/missing_suite" \
    >"$root/build/asan/asan-suites.txt"
osvara_build() { :; } # the build itself is not under test here
# ctest that passes whatever it runs
printf '#!/bin/sh\necho "ctest $*" >>"%s/ctest.calls"\nexit 0\n' "$work" >"$work/bin/ctest"
chmod +x "$work/bin/ctest"
PATH="$work/bin:$PATH"
expect_status 1 "sanitizer stage with an unbuilt labelled suite" osvara_stage_asan
expect_output "labelled suite osvara_chat_mention_tests was not built"
[[ -e "$work/ctest.calls" ]] && fail "the suites ran although one was not built"
printf 'osvara_core_tests %s\n' "$work/built_suite" >"$root/build/asan/asan-suites.txt"
expect_status 0 "sanitizer stage with every labelled suite built" osvara_stage_asan
expect_output "1 labelled suites built"
grep -q -- "-L asan" "$work/ctest.calls" 2>/dev/null || fail "the sanitizer stage did not run the labelled suites"
: >"$root/build/asan/asan-suites.txt"
expect_status 1 "sanitizer stage with no suite listed" osvara_stage_asan

# --- the summary: a budget skip fails, a requested skip does not, every stage is listed ---
summary_of() { # runs the given stage calls in a fresh shell, then the summary
    bash -c 'source "$OSVARA_ROOT/scripts/lib/stages.sh"; SECONDS=0; eval "$1"; osvara_stage_summary' summary "$1"
}
expect_status 1 "a stage skipped for the time budget" summary_of \
    'osvara_stage "ci build and suites" 60 true
     osvara_stage_when_time_allows "fuzzers" 1200 600 && osvara_stage "fuzzers" 60 true'
expect_output "ci build and suites: passed in"
expect_output "fuzzers: FAILED: skipped, its 20-minute limit did not fit"
expect_no_output "every stage"
expect_status 0 "a stage left out on request" summary_of \
    'osvara_stage "ci build and suites" 60 true
     osvara_stage_when_time_allows "fuzzers" 60 6000 && osvara_stage "fuzzers" 60 true
     osvara_stage_skipped "asan" "left out (OSVARA_TEST_STAGES=\"ci fuzz\")"'
expect_output "fuzzers: passed in"
expect_output "asan: skipped: left out"
expect_output "the skipped ones were left out on request"
expect_status 1 "a failing stage" summary_of 'osvara_stage "keychain suite" 60 false; osvara_stage "package" 60 true'
expect_output "keychain suite: FAILED (exit 1)"
expect_output "package: passed in"

# --- the suites' processes: a failed test runs again alone, by its name ---
# The fake ctest plays the scenario in $scenario: the first run writes its reports (results/), its
# log (last.log) and its failed entries (failed.log); a run of tests alone fails those named in
# alone-fails.txt. Each call is recorded with what it was told.
scenario="$work/scenario"
cat >"$work/bin/ctest" <<FAKE
#!/bin/bash
dir="$root/build/ci/Testing/Temporary"
mkdir -p "\$dir"
if [[ "\${OSVARA_TEST_EACH:-}" == 1 ]]; then
    echo "alone: \$(paste -sd, "\$OSVARA_TEST_NAMES") | \$*" >>"$work/ctest.calls"
    rc=0
    : >"\$dir/LastTestsFailed.log"
    while read -r name; do
        if grep -qxF "\$name" "$scenario/alone-fails.txt"; then
            echo "1:\$name" >>"\$dir/LastTestsFailed.log"
            rc=8
        fi
    done <"\$OSVARA_TEST_NAMES"
    exit \$rc
fi
echo "run: select=\${OSVARA_TEST_SELECT:-} exclude=\${OSVARA_TEST_EXCLUDE:-} | \$*" >>"$work/ctest.calls"
mkdir -p "\$OSVARA_TEST_RESULTS"
cp -r "$scenario/results/." "\$OSVARA_TEST_RESULTS/"
cp "$scenario/last.log" "\$dir/LastTest.log"
[[ -s "$scenario/failed.log" ]] || exit 0
cp "$scenario/failed.log" "\$dir/LastTestsFailed.log"
exit 8
FAKE
chmod +x "$work/bin/ctest"
# gtest_report FILE NAME:FAILED...: a JSON report of one process that ran the named tests.
gtest_report() {
    local file="$1" first=1 item
    shift
    {
        echo '{"testsuites": ['
        for item in "$@"; do
            local name="${item%:*}" failed="${item##*:}"
            ((first)) || echo ','
            first=0
            printf '{"name": "%s", "testsuite": [{"name": "%s", "status": "RUN", "result": "COMPLETED"%s}]}' \
                "${name%%.*}" "${name#*.}" "$([[ $failed == 1 ]] && echo ', "failures": [{"failure": "x"}]')"
        done
        echo ']}'
    } >"$file"
}
# scenario_reset: a run in which the chat suite's two processes ran and the core suite's one.
scenario_reset() {
    rm -rf "$scenario" "$work/ctest.calls"
    mkdir -p "$scenario/results"
    : >"$scenario/failed.log"
    : >"$scenario/alone-fails.txt"
    : >"$scenario/last.log"
    printf 'ChatSuite.LoadSensitive\nChatSuite.Sound\n' >"$scenario/results/osvara_chat_tests.1of2.tests"
    printf 'ChatSuite.Other\n' >"$scenario/results/osvara_chat_tests.2of2.tests"
    printf 'CoreSuite.First\nCoreSuite/Param.AlsoSensitive/0\nCoreSuite.Last\n' \
        >"$scenario/results/osvara_core_tests.1of1.tests"
    gtest_report "$scenario/results/osvara_chat_tests.1of2.json" ChatSuite.LoadSensitive:0 ChatSuite.Sound:0
    gtest_report "$scenario/results/osvara_chat_tests.2of2.json" ChatSuite.Other:0
    gtest_report "$scenario/results/osvara_core_tests.1of1.json" CoreSuite.First:0 \
        CoreSuite/Param.AlsoSensitive/0:0 CoreSuite.Last:0
}
flaky="$work/known-flaky.txt"
export OSVARA_KNOWN_FLAKY="$flaky"
calls() { cat "$work/ctest.calls" 2>/dev/null; }
report() { cat "$root/build/test-report-ci.txt" 2>/dev/null; }

scenario_reset
expect_status 0 "every process passed" osvara_ctest_with_one_retry ci
expect_output "6 tests in 3 suite processes"
grep -q "^alone:" "$work/ctest.calls" && fail "a passing run ran tests alone"

# Scenario: which entries failed, how their processes ended, which tests fail alone, which are
# listed flaky; then the run's status, the tests run alone, and what the report must and must not
# say (texts apart by blanks, "~" a blank within one).
flaky_sensitive='ChatSuite.LoadSensitive 2026-12-01 waits on a loaded event loop'
flaky_param='CoreSuite/Param.AlsoSensitive/0 2026-12-02 reads a real clock'
crash_log='1/3 Test: osvara_core_tests:1/1
Command: "core"
Output:
----------------------------------------------------------
[==========] Running 3 tests from 2 test suites.
[ RUN      ] CoreSuite.First
[       OK ] CoreSuite.First (3 ms)
[ RUN      ] CoreSuite/Param.AlsoSensitive/0
==1==ERROR: AddressSanitizer: heap-use-after-free
<end of output>
Test time =   1.00 sec'
while IFS='|' read -r what entries crashed alone_fails listed want alone want_report no_report; do
    [[ -z "$what" ]] && continue
    scenario_reset
    for entry in $entries; do echo "4:$entry" >>"$scenario/failed.log"; done
    case "$crashed" in
    crash) rm "$scenario/results/osvara_core_tests.1of1.json"; printf '%s\n' "$crash_log" >"$scenario/last.log" ;;
    nolog) rm "$scenario/results/osvara_core_tests.1of1.json" ;;
    esac
    [[ "$entries" == *osvara_chat_tests:1/2* ]] &&
        gtest_report "$scenario/results/osvara_chat_tests.1of2.json" ChatSuite.LoadSensitive:1 ChatSuite.Sound:0
    for name in $alone_fails; do echo "$name" >>"$scenario/alone-fails.txt"; done
    : >"$flaky"
    for line in $listed; do
        case "$line" in
        sensitive) echo "$flaky_sensitive" >>"$flaky" ;;
        param) echo "$flaky_param" >>"$flaky" ;;
        undated) echo "ChatSuite.LoadSensitive" >>"$flaky" ;;
        esac
    done
    expect_status "$want" "$what" osvara_ctest_with_one_retry ci
    if [[ -n "$alone" ]]; then
        grep -qxF "alone: $alone | --preset ci --no-tests=error -R ^($(sed 's/[][\\.^$*+?(){}|]/\\&/g; s/,/|/g' <<<"$alone"))\$" \
            <(calls) || fail "$what: did not run exactly $alone alone: $(calls)"
    elif grep -q "^alone:" <(calls); then
        fail "$what: ran tests alone: $(calls)"
    fi
    for text in $want_report; do
        report | grep -qF -- "${text//\~/ }" || fail "$what: the report lacks \"${text//\~/ }\": $(report)"
    done
    for text in $no_report; do
        report | grep -qF -- "${text//\~/ }" && fail "$what: the report holds \"${text//\~/ }\": $(report)"
    done
done <<'CASES'
a failed test that passes alone, unlisted|osvara_chat_tests:1/2|no|||1|ChatSuite.LoadSensitive|not~on~known-flaky.txt: ChatSuite.LoadSensitive|
a failed test that passes alone, listed|osvara_chat_tests:1/2|no||sensitive|0|ChatSuite.LoadSensitive|(known~flaky): ChatSuite.LoadSensitive|also~alone
a failed test that fails alone too|osvara_chat_tests:1/2|no|ChatSuite.LoadSensitive|sensitive|1|ChatSuite.LoadSensitive|failed,~also~alone: ChatSuite.LoadSensitive|known~flaky
a flaky line without date and cause|osvara_chat_tests:1/2|no||undated|1|ChatSuite.LoadSensitive||
a crash: its test and the tests after it run alone, unlisted|osvara_core_tests:1/1|crash||sensitive|1|CoreSuite/Param.AlsoSensitive/0,CoreSuite.Last|not~on CoreSuite/Param.AlsoSensitive/0|CoreSuite.First CoreSuite.Last
a crash: its test listed, the test it never reached passes alone|osvara_core_tests:1/1|crash||param|0|CoreSuite/Param.AlsoSensitive/0,CoreSuite.Last|(known~flaky): CoreSuite/Param.AlsoSensitive/0|CoreSuite.Last
a crash: the test it never reached fails alone|osvara_core_tests:1/1|crash|CoreSuite.Last|param|1|CoreSuite/Param.AlsoSensitive/0,CoreSuite.Last|failed,~also~alone: CoreSuite.Last|
a process that failed after its tests passed|osvara_chat_tests:2/2|no||sensitive|1||failed~without~a~test~to~name: osvara_chat_tests:2/2|
a process that ended without a word: all its tests alone, still failing|osvara_core_tests:1/1|nolog||sensitive|1|CoreSuite.First,CoreSuite/Param.AlsoSensitive/0,CoreSuite.Last|failed~without~a~test~to~name: osvara_core_tests:1/1|
a test that is not a suite's|ScriptStagesTest.StagesCannotPassBySkipping|no||sensitive|1|ScriptStagesTest.StagesCannotPassBySkipping|not~on ScriptStagesTest.StagesCannotPassBySkipping|
two processes, both failures listed|osvara_chat_tests:1/2 osvara_core_tests:1/1|crash||sensitive param|0|ChatSuite.LoadSensitive,CoreSuite/Param.AlsoSensitive/0,CoreSuite.Last|(known~flaky): ChatSuite.LoadSensitive|
CASES

# -R and -E pick tests by name for the suites' processes and reach ctest for the other tests.
scenario_reset
expect_status 0 "a selection" osvara_ctest_with_one_retry ci -j 2 -R Chat -E Slow
grep -qxF 'run: select=Chat exclude=Slow | --preset ci --test-output-size-failed 67108864 -j 2 -E Slow -R (Chat)|:[0-9]+/[0-9]+$' \
    <(calls) || fail "the selection did not reach the suites and ctest as it should: $(calls)"
unset OSVARA_KNOWN_FLAKY

# --- the entries ctest makes of a suite when it starts ---
# A fake suite that lists its tests as gtest does (a disabled one and parameter comments among them).
entries="$work/entries"
mkdir -p "$entries"
cat >"$entries/suite" <<'SUITE'
#!/bin/sh
[ "$1" = --gtest_list_tests ] || exit 1
printf 'Running main() from a stray line [with brackets\nCore.\n  First\n  DISABLED_Off\n  Second\nTable/Param.  # TypeParam = int\n  Reads/0  # GetParam() = 8-byte object <70-D1;3A>\n  Reads/1  # GetParam() = "b"\nDISABLED_Gone.\n  Never\n'
SUITE
chmod +x "$entries/suite"
# entries_of SHARDS EACH [ENV...]: the suite's entries as "name|command|properties" lines.
entries_of() {
    local shards="$1" each="$2"
    shift 2
    rm -rf "$entries/build"
    mkdir -p "$entries/build"
    cat >"$entries/build/CTestTestfile.cmake" <<CTEST
set(_os_suite [==[osvara_fake_tests]==])
set(_os_exe [==[${SUITE_EXE:-$entries/suite}]==])
set(_os_list [==[$entries/build/list.txt]==])
set(_os_workdir [==[$entries]==])
set(_os_default_results [==[$entries/build/results]==])
set(_os_list_timeout 60)
set(_os_test_timeout 30)
set(_os_declared_shards $shards)
set(_os_each $each)
set(_os_labels [==[asan]==])
set(_os_fixture [==[devserver]==])
set(_os_environment [==[PORT_FILE=/nowhere]==])
include([==[$REAL_ROOT/scripts/lib/suite_entries.cmake]==])
CTEST
    (cd "$entries/build" && env "$@" "$REAL_CTEST" --show-only=json-v1) | python3 -c '
import json, sys
for t in json.load(sys.stdin)["tests"]:
    props = {p["name"]: p["value"] for p in t.get("properties", [])}
    print("%s|%s|%s" % (t["name"], " ".join(t.get("command", [])[1:]).replace(sys.argv[1], "R"),
          ";".join("%s=%s" % (k, ",".join(v) if isinstance(v, list) else v) for k, v in sorted(props.items()))))
' "$entries/build/results"
}
expect_entries() { # WHAT WANT_LINES GOT_LINES
    [[ "$2" == "$3" ]] || fail "$1: entries differ; wanted:
$2
got:
$3"
}
props='ENVIRONMENT=PORT_FILE=/nowhere;FIXTURES_REQUIRED=devserver;LABELS=asan'
expect_entries "one process" "osvara_fake_tests:1/1|--gtest_output=json:R/osvara_fake_tests.1of1.json|$props;TIMEOUT=120.0;WORKING_DIRECTORY=$entries" \
    "$(entries_of 1 FALSE)"
[[ "$(cat "$entries/build/results/osvara_fake_tests.1of1.tests")" == "$(printf 'Core.First\nCore.Second\nTable/Param.Reads/0\nTable/Param.Reads/1')" ]] ||
    fail "the process's list of tests: $(cat "$entries/build/results/osvara_fake_tests.1of1.tests")"
expect_entries "three shards" "osvara_fake_tests:1/3|--gtest_output=json:R/osvara_fake_tests.1of3.json|ENVIRONMENT=PORT_FILE=/nowhere,GTEST_TOTAL_SHARDS=3,GTEST_SHARD_INDEX=0;FIXTURES_REQUIRED=devserver;LABELS=asan;TIMEOUT=60.0;WORKING_DIRECTORY=$entries
osvara_fake_tests:2/3|--gtest_output=json:R/osvara_fake_tests.2of3.json|ENVIRONMENT=PORT_FILE=/nowhere,GTEST_TOTAL_SHARDS=3,GTEST_SHARD_INDEX=1;FIXTURES_REQUIRED=devserver;LABELS=asan;TIMEOUT=30.0;WORKING_DIRECTORY=$entries
osvara_fake_tests:3/3|--gtest_output=json:R/osvara_fake_tests.3of3.json|ENVIRONMENT=PORT_FILE=/nowhere,GTEST_TOTAL_SHARDS=3,GTEST_SHARD_INDEX=2;FIXTURES_REQUIRED=devserver;LABELS=asan;TIMEOUT=30.0;WORKING_DIRECTORY=$entries" \
    "$(entries_of 3 FALSE)"
[[ "$(cat "$entries/build/results/osvara_fake_tests.1of3.tests")" == "$(printf 'Core.First\nTable/Param.Reads/1')" ]] ||
    fail "the first shard's tests (gtest's i-th, (i+n)-th): $(cat "$entries/build/results/osvara_fake_tests.1of3.tests")"
got="$(entries_of 1 TRUE)"
[[ "$(cut -d'|' -f1 <<<"$got" | paste -sd' ')" == "osvara_fake_tests:1/4 osvara_fake_tests:2/4 osvara_fake_tests:3/4 osvara_fake_tests:4/4" ]] ||
    fail "a process a test: $got"
expect_entries "a selection by test name" "osvara_fake_tests:1/1|--gtest_filter=Table/Param.Reads/0 --gtest_output=json:R/osvara_fake_tests.1of1.json|$props;TIMEOUT=30.0;WORKING_DIRECTORY=$entries" \
    "$(entries_of 1 FALSE OSVARA_TEST_SELECT='Reads/0')"
expect_entries "an exclusion, shorter as a negative filter" "osvara_fake_tests:1/1|--gtest_filter=-Core.Second --gtest_output=json:R/osvara_fake_tests.1of1.json|$props;TIMEOUT=90.0;WORKING_DIRECTORY=$entries" \
    "$(entries_of 1 FALSE OSVARA_TEST_EXCLUDE='^Core\.Second$')"
[[ -n "$(entries_of 1 FALSE OSVARA_TEST_SELECT=osvara_fake)" && "$(entries_of 1 FALSE OSVARA_TEST_SELECT=osvara_fake | cut -d'|' -f2)" != *gtest_filter* ]] ||
    fail "a selection by the suite's name does not take the whole suite"
expect_entries "no test selected" "" "$(entries_of 1 FALSE OSVARA_TEST_SELECT=Nothing)"
printf 'Table/Param.Reads/1\nCore.First\n' >"$entries/names.txt"
expect_entries "each named test alone" "Core.First|--gtest_filter=Core.First --gtest_output=json:R/osvara_fake_tests.Core.First.json|$props;TIMEOUT=30.0;WORKING_DIRECTORY=$entries
Table/Param.Reads/1|--gtest_filter=Table/Param.Reads/1 --gtest_output=json:R/osvara_fake_tests.Table_Param.Reads_1.json|$props;TIMEOUT=30.0;WORKING_DIRECTORY=$entries" \
    "$(entries_of 2 FALSE OSVARA_TEST_EACH=1 OSVARA_TEST_NAMES="$entries/names.txt")"
expect_entries "a suite that was not built" "osvara_fake_tests:NOT_BUILT||LABELS=asan;WORKING_DIRECTORY=$entries/build" \
    "$(SUITE_EXE="$entries/missing" entries_of 1 FALSE)"

# --- fuzz throughput ---
printf 'stat::number_of_executed_units: 90000\nstat::peak_rss_mb: 80\n' >"$work/fuzz.log"
expect_status 0 "a fuzzer above its floor" osvara_fuzz_throughput "$work/fuzz.log" 60 45 1000
expect_output "90000 inputs in 60s: 1500.0 a second; 45s of CPU: 2000.0 a CPU second (floor 1000)"
printf 'stat::number_of_executed_units: 840\n' >"$work/fuzz.log"
expect_status 1 "a fuzzer below its floor" osvara_fuzz_throughput "$work/fuzz.log" 60 60 1000
expect_output "14.0 a CPU second"
printf 'stat::number_of_executed_units: 9000\n' >"$work/fuzz.log"
expect_status 0 "a fuzzer given little CPU by a busy machine" osvara_fuzz_throughput "$work/fuzz.log" 60 6 1000
expect_output "150.0 a second; 6s of CPU: 1500.0 a CPU second"
printf 'stat::number_of_executed_units: 45\n' >"$work/fuzz.log"
expect_status 0 "a slow fuzzer just above its floor" osvara_fuzz_throughput "$work/fuzz.log" 30 30 1
expect_output "1.5 a CPU second"
printf 'INFO: crashed early\n' >"$work/fuzz.log"
expect_status 1 "a fuzzer log without final stats" osvara_fuzz_throughput "$work/fuzz.log" 60 60 1000

# --- clang-tidy checks the sources changed since the merge base, and a finding fails ---
if command -v clang-tidy >/dev/null && command -v clang++ >/dev/null; then
    # shellcheck source=/dev/null
    source "$root/scripts/lib/checks.sh"
    tidy="$work/tidy"
    mkdir -p "$tidy/build/ci" "$tidy/src"
    ln -s "$REAL_ROOT/scripts" "$tidy/scripts"
    cp "$REAL_ROOT/.clang-tidy" "$tidy/.clang-tidy"
    printf 'scripts\nbuild\n' >"$tidy/.gitignore"
    printf 'int kept(int value) { return value + 1; }\n' >"$tidy/src/kept.cpp"
    printf '[{"directory": "%s", "file": "src/kept.cpp", "command": "clang++ -std=c++20 -c src/kept.cpp"},\n {"directory": "%s", "file": "src/moved.cpp", "command": "clang++ -std=c++20 -c src/moved.cpp"}]\n' \
        "$tidy" "$tidy" >"$tidy/build/ci/compile_commands.json"
    commit() { git -c user.name=t -c user.email=t@t commit -qm "$1"; }
    (cd "$tidy" && git init -q -b main && git add .gitignore .clang-tidy src/kept.cpp && commit base &&
        printf '// kept\n' >>src/kept.cpp && git add src/kept.cpp && commit kept && git checkout -q -b work)
    # A branch still at main: main's last change, which is sound.
    OSVARA_ROOT="$tidy" expect_status 0 "clang-tidy over a sound change" osvara_check_tidy ci
    expect_output "clang-tidy: 1 sources changed since"
    # No standard headers, so the check takes a moment: a move of its own under the standard's name.
    printf 'namespace std {\ntemplate <class T> T &&move(T &value) noexcept { return static_cast<T &&>(value); }\n}\nstruct Text {\n    Text();\n    Text(Text &&);\n    int size() const;\n};\nint moved(Text text) {\n    Text taken = std::move(text);\n    return text.size() + taken.size();\n}\n' >"$tidy/src/moved.cpp"
    OSVARA_ROOT="$tidy" expect_status 1 "clang-tidy over a new file with a use after move" osvara_check_tidy ci
    expect_output "bugprone-use-after-move"
    (cd "$tidy" && git add src/moved.cpp && commit change)
    OSVARA_ROOT="$tidy" expect_status 1 "clang-tidy over a committed use after move" osvara_check_tidy ci
    expect_output "bugprone-use-after-move"
    expect_output "clang-tidy: 1 sources changed since"
    rm -rf "$tidy/.git"
    OSVARA_ROOT="$tidy" expect_status 1 "clang-tidy without a base" osvara_check_tidy ci
    expect_output "clang-tidy: 2 sources"
else
    echo "clang-tidy checks skipped: no clang-tidy or clang++ on this machine"
fi

# --- the build lists the labelled suites, the two that used to drop out among them ---
if (($# > 0)); then
    list="$1/asan-suites.txt"
    for suite in osvara_core_tests osvara_chat_controller_tests osvara_chat_interactive_tests osvara_chat_mention_tests; do
        grep -q "^$suite " "$list" || fail "$list does not list $suite"
    done
fi

if ((failures)); then
    echo "$failures stage check(s) failed" >&2
    exit 1
fi
echo "stage checks passed"
