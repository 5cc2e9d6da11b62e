#!/usr/bin/env bash
# The stage logic of scripts/test over fakes: a labelled suite that was not built fails the
# sanitizer stage, a stage skipped for the time budget fails the run while one left out on request
# does not, the summary lists every stage, a test that passes only alone fails unless it is on the
# known flaky list, the fuzz stage's throughput check prints its rate and holds its floor, and
# clang-tidy checks the changed sources and fails on a finding.
# With a build folder as argument, also checks that the build lists the labelled suites.
set -uo pipefail
REAL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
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

# --- a test that fails under load and passes alone ---
cat >"$work/bin/ctest" <<FAKE
#!/bin/sh
# fails the run with two tests, passes the rerun of them
dir="$root/build/ci/Testing/Temporary"
case " \$* " in
*" -R "*) echo "\$*" >>"$work/rerun.calls"; exit 0 ;;
esac
mkdir -p "\$dir"
printf '12:ChatSuite.LoadSensitive\n40:CoreSuite.AlsoSensitive  # GetParam() = 8-byte object <70-D1 3A-5E>\n' \
    >"\$dir/LastTestsFailed.log"
exit 8
FAKE
chmod +x "$work/bin/ctest"
flaky="$work/known-flaky.txt"
export OSVARA_KNOWN_FLAKY="$flaky"
printf '# listed\nChatSuite.LoadSensitive 2026-12-01 waits on a loaded event loop\n' >"$flaky"
expect_status 1 "one of two load failures not on the flaky list" osvara_ctest_with_one_retry ci
grep -q "CoreSuite.AlsoSensitive" "$root/build/test-report-ci.txt" || fail "the report does not name the unlisted test"
grep -q "ChatSuite.LoadSensitive" "$root/build/test-report-ci.txt" && fail "the report names a listed test as unlisted"
grep -qF -- '-R ^(ChatSuite\.LoadSensitive|CoreSuite\.AlsoSensitive)( |$)' "$work/rerun.calls" ||
    fail "the rerun did not name exactly the failed tests: $(cat "$work/rerun.calls")"
printf 'CoreSuite.AlsoSensitive 2026-12-02 reads a real clock\n' >>"$flaky"
expect_status 0 "both load failures on the flaky list" osvara_ctest_with_one_retry ci
grep -q "known flaky" "$root/build/test-report-ci.txt" || fail "the report does not say the failures were known"
printf 'CoreSuite.AlsoSensitive\n' >>"$flaky"
expect_status 1 "a flaky entry without date and cause" osvara_ctest_with_one_retry ci
expect_output "needs a date (YYYY-MM-DD) and its cause"
unset OSVARA_KNOWN_FLAKY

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
