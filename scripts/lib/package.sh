#!/usr/bin/env bash
# The installed program's checks run by scripts/test, and the package build of scripts/package:
# the desktop entry and AppStream metainfo pass their validators, an install into a temporary
# prefix holds the expected tree, and the .deb builds and lists its files.

# The files every install holds, relative to the prefix.
OSVARA_INSTALLED_FILES=(
    bin/osvara
    lib/osvara/libosvara-app.so
    share/applications/osvara.desktop
    share/icons/hicolor/scalable/apps/osvara.svg
    share/icons/hicolor/256x256/apps/osvara.png
    share/icons/hicolor/512x512/apps/osvara.png
    share/metainfo/app.osvara.osvara.metainfo.xml
)

# osvara_build_installable PRESET: the program, its library and its icons.
osvara_build_installable() {
    osvara_build "$1" osvara osvara_icons
}

# osvara_check_desktop_files DIR: validates the desktop entry and the metainfo under an installed
# share/ folder; any error, and any warning of the metainfo's validator, fails.
osvara_check_desktop_files() {
    local share="$1/share" failed=0 out
    if ! out="$(desktop-file-validate "$share/applications/osvara.desktop" 2>&1)" || grep -q "error:" <<<"$out"; then
        echo "desktop-file-validate: $out" >&2
        failed=1
    elif [[ -n "$out" ]]; then
        echo "$out"
    fi
    if ! appstreamcli validate --no-net --explain "$share/metainfo/app.osvara.osvara.metainfo.xml" >&2; then
        echo "appstreamcli validate failed for the metainfo" >&2
        failed=1
    fi
    return "$failed"
}

# osvara_check_install_tree PRESET: installs into a temporary prefix and checks the tree: every
# expected file, an executable that finds its library and nothing else the loader cannot find, and
# icons of the sizes their folders name.
osvara_check_install_tree() {
    local build="$OSVARA_ROOT/build/$1" prefix failed=0 file
    prefix="$(mktemp -d)"
    if ! cmake --install "$build" --prefix "$prefix" >/dev/null; then
        echo "cmake --install into $prefix failed" >&2
        rm -rf "$prefix"
        return 1
    fi
    for file in "${OSVARA_INSTALLED_FILES[@]}"; do
        [[ -s "$prefix/$file" ]] || { echo "the install lacks $file" >&2; failed=1; }
    done
    [[ -x "$prefix/bin/osvara" ]] || { echo "bin/osvara is not executable" >&2; failed=1; }
    # Read once: under pipefail, grep -q leaving early would fail the loader's write with SIGPIPE.
    local loaded
    loaded="$(ldd "$prefix/bin/osvara")" || { echo "ldd bin/osvara failed" >&2; failed=1; }
    if grep -q "not found" <<<"$loaded"; then
        grep "not found" <<<"$loaded" >&2
        failed=1
    elif ! grep -qF "libosvara-app.so => $prefix/bin/../lib/osvara/libosvara-app.so" <<<"$loaded"; then
        echo "bin/osvara does not load the installed libosvara-app.so" >&2
        failed=1
    fi
    local size
    for size in 256 512; do
        [[ "$(python3 -c 'import struct, sys; print(*struct.unpack(">II", open(sys.argv[1], "rb").read(24)[16:24]))' \
            "$prefix/share/icons/hicolor/${size}x${size}/apps/osvara.png")" == "$size $size" ]] ||
            { echo "the ${size}x${size} icon is not $size px square" >&2; failed=1; }
    done
    osvara_check_desktop_files "$prefix" || failed=1
    # Anything installed beyond the expected files is named, so that it is seen.
    local extra
    extra="$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort | grep -vxF -f <(printf '%s\n' "${OSVARA_INSTALLED_FILES[@]}"))" || true
    [[ -z "$extra" ]] || { echo "the install holds files nobody expects:"; sed 's/^/    /' <<<"$extra"; } >&2
    [[ -z "$extra" ]] || failed=1
    rm -rf "$prefix"
    return "$failed"
}

# osvara_build_package PRESET: the .deb under build/PRESET/package; prints its path last.
osvara_build_package() {
    local build="$OSVARA_ROOT/build/$1"
    rm -f "$build"/package/osvara_*.deb
    (cd "$build" && cpack -G DEB --config CPackConfig.cmake >&2) || { echo "cpack failed" >&2; return 1; }
    local deb
    deb="$(ls "$build"/package/osvara_*.deb 2>/dev/null | head -n 1)"
    [[ -n "$deb" ]] || { echo "cpack made no .deb" >&2; return 1; }
    echo "$deb"
}

# osvara_check_package PRESET: builds the .deb, lists its files and fails when one is missing.
osvara_check_package() {
    local deb listing failed=0 file
    deb="$(osvara_build_package "$1")" || return 1
    dpkg-deb -I "$deb" || return 1
    listing="$(dpkg-deb -c "$deb")" || return 1
    echo "$listing"
    for file in "${OSVARA_INSTALLED_FILES[@]}"; do
        grep -q " \./usr/$file\$" <<<"$listing" || { echo "the package lacks /usr/$file" >&2; failed=1; }
    done
    return "$failed"
}
