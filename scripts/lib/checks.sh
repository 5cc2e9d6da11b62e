#!/usr/bin/env bash
# Source checks run by scripts/test: the C++ format, plain text in the views, and qmllint over every
# QML module.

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
