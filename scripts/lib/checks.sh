#!/usr/bin/env bash
# Source checks run by scripts/test: the C++ format, plain text in the views, the wiring's lambdas
# that would read the locator, and qmllint over every QML module.

# Every tracked or new C++ file must match .clang-format; prints the offending lines and fails.
osvara_check_format() {
    local files
    files="$(cd "$OSVARA_ROOT" && git ls-files -co --exclude-standard -- '*.cpp' '*.h')"
    [[ -n "$files" ]] || return 0
    if ! (cd "$OSVARA_ROOT" && xargs -P "$(nproc)" -n 40 clang-format --dry-run --Werror <<<"$files"); then
        echo "C++ files above do not match .clang-format; run clang-format -i on them." >&2
        return 1
    fi
}

# Every QML Text or Label bound to anything but a string literal must say its textFormat: the
# default draws a server's or model's markup (and fetches the pictures it names).
osvara_check_plain_text() {
    python3 "$OSVARA_ROOT/scripts/lib/plain_text_lint.py" "$OSVARA_ROOT"
}

# No lambda of the application's wiring reads the service locator when it runs: the builders hand
# each what it needs when they make it.
osvara_check_boot_locator() {
    python3 "$OSVARA_ROOT/scripts/lib/boot_locator_lint.py" "$OSVARA_ROOT"
}

# Runs qmllint over every QML module of the build; a warning that scripts/qmllint-known.txt does not
# hold fails. OSVARA_QMLLINT_WRITE=1 rewrites that list from the current warnings.
osvara_check_qml() {
    local preset="$1" log
    log="$(mktemp)"
    # Every module's lint fails on its warnings; -k 0 keeps ninja going so each module is linted.
    cmake --build --preset "$preset" --target all_qmllint -- -k 0 >"$log" 2>&1 || true
    if ! grep -q "^Warning: " "$log" && grep -q "FAILED" "$log"; then
        cat "$log" >&2
        rm -f "$log"
        echo "qmllint did not run." >&2
        return 1
    fi
    local args=()
    [[ "${OSVARA_QMLLINT_WRITE:-0}" == 1 ]] && args=(--write)
    if ! python3 "$OSVARA_ROOT/scripts/lib/qmllint_filter.py" "$OSVARA_ROOT" \
        "$OSVARA_ROOT/scripts/qmllint-known.txt" "${args[@]}" <"$log"; then
        rm -f "$log"
        echo "qmllint reported the new warnings above." >&2
        return 1
    fi
    rm -f "$log"
}

# osvara_source_database PRESET: prints the folder of a compile database with one entry per source
# for a build of PRESET in unity batches: a tree configured without batches (configured only,
# nothing built there), its entries pointed at build/PRESET, whose build made the generated headers.
osvara_source_database() {
    local preset="$1" tree="$OSVARA_ROOT/build/$1-sources"
    if ! cmake --preset "$preset" -B "$tree" -DCMAKE_UNITY_BUILD=OFF >"$tree.log" 2>&1; then
        cat "$tree.log" >&2
        echo "clang-tidy: could not configure $tree without unity batches" >&2
        return 1
    fi
    python3 "$OSVARA_ROOT/scripts/lib/source_database.py" "$tree" "$OSVARA_ROOT/build/$preset" \
        "$tree/tidy/compile_commands.json" || return 1
    echo "$tree/tidy"
}

# clang-tidy (.clang-tidy at the root) over the C++ sources changed against the merge base with
# main (OSVARA_TIDY_BASE names another branch; on main itself, the last commit's change), or over
# every source of the build when no base can be found; the build's compile_commands.json gives
# each source its flags. Changed headers are checked through the sources that include them. Any
# finding fails. A build in unity batches has no entry per source: a configure-only tree of the
# same preset without batches gives them (osvara_source_database).
osvara_check_tidy() {
    local preset="$1" db="$OSVARA_ROOT/build/$1" base="" head files headers filter=""
    if [[ ! -f "$db/compile_commands.json" ]]; then
        echo "clang-tidy: no compile_commands.json in build/$preset" >&2
        return 1
    fi
    if grep -qE '^CMAKE_UNITY_BUILD:[A-Z]*=(ON|TRUE|1)$' "$db/CMakeCache.txt"; then
        db="$(osvara_source_database "$preset")" || return 1
    fi
    if head="$(cd "$OSVARA_ROOT" && git rev-parse HEAD 2>/dev/null)"; then
        base="$(cd "$OSVARA_ROOT" && git merge-base HEAD "${OSVARA_TIDY_BASE:-main}" 2>/dev/null ||
            git merge-base HEAD "origin/${OSVARA_TIDY_BASE:-main}" 2>/dev/null)" || base=""
        if [[ "$base" == "$head" ]]; then
            base="$(cd "$OSVARA_ROOT" && git rev-parse -q --verify HEAD^ 2>/dev/null)" || base=""
        fi
    fi
    files="$(python3 "$OSVARA_ROOT/scripts/lib/tidy_files.py" "$OSVARA_ROOT" "$db/compile_commands.json" $base)" ||
        return 1
    if [[ -z "$files" ]]; then
        echo "clang-tidy: no changed C++ source since ${base:0:12}"
        return 0
    fi
    headers="$(python3 "$OSVARA_ROOT/scripts/lib/tidy_files.py" "$OSVARA_ROOT" "$db/compile_commands.json" $base --headers)"
    if [[ -n "$headers" ]]; then
        filter="$(python3 -c 'import re, sys
print("(^|/)(" + "|".join(re.escape(h) for h in sys.stdin.read().split()) + ")$")' <<<"$headers")"
    fi
    echo "clang-tidy: $(wc -l <<<"$files") sources${base:+ changed since ${base:0:12}}"
    # The build's -Werror would make clang's own warnings errors, which no check filter hides.
    if ! (cd "$OSVARA_ROOT" && xargs -P "$(nproc)" -n 4 clang-tidy -p "$db" --quiet --extra-arg=-Wno-error \
        ${filter:+"--header-filter=$filter"} <<<"$files"); then
        echo "clang-tidy reported the findings above: mend them, or silence a wrong one at its line" \
            "with the reason (// NOLINT(check): why)." >&2
        return 1
    fi
}
