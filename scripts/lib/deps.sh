#!/usr/bin/env bash
# Installs what the project needs on Debian 12, when it is missing. Sourced by scripts/run and scripts/test.

OSVARA_APT_PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config clang clang-format clang-tidy python3 libclang-rt-14-dev
    qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-websockets-dev qt6-multimedia-dev
    qt6-svg-dev qt6-tools-dev-tools libqt6sql6-sqlite libqt6opengl6-dev qtkeychain-qt6-dev
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
    qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qtquick-templates
    qml6-module-qtquick-dialogs qml6-module-qtmultimedia qml6-module-qtquick-shapes
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qt-labs-platform qml6-module-qt-labs-folderlistmodel
    qml6-module-qt5compat-graphicaleffects qml6-module-qt-labs-qmlmodels
    libgtest-dev libgmock-dev libbenchmark-dev libssl-dev libmd4c-dev libcmark-gfm-dev libvalijson-dev
    libx11-dev libxcb1-dev
    curl nodejs npm xvfb xauth fonts-inter fonts-noto-core fonts-noto-color-emoji fonts-dejavu-core
    dbus-bin dbus-daemon libglib2.0-bin gnome-keyring
    gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav ffmpeg
    desktop-file-utils appstream dpkg-dev xdg-utils xdotool x11-utils
)

osvara_missing_packages_message() {
    echo "These Debian packages are missing and could not be installed (root or sudo is needed):" >&2
    echo "    $*" >&2
    echo "Ask an administrator to run:" >&2
    echo "    apt-get install --no-install-recommends $*" >&2
}

osvara_install_deps() {
    local missing=()
    local pkg
    for pkg in "${OSVARA_APT_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || missing+=("$pkg")
    done
    # A machine that ships its own Node.js keeps it.
    if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
        local filtered=()
        for pkg in "${missing[@]}"; do
            [[ "$pkg" == nodejs || "$pkg" == npm ]] || filtered+=("$pkg")
        done
        missing=("${filtered[@]}")
    fi
    if ((${#missing[@]})); then
        local sudo=""
        if [[ $(id -u) -ne 0 ]]; then
            # Without sudo, or with a sudo that would wait for a password nobody can type here.
            if ! command -v sudo >/dev/null 2>&1 || { ! sudo -n true 2>/dev/null && [[ ! -t 0 ]]; }; then
                osvara_missing_packages_message "${missing[@]}"
                exit 1
            fi
            sudo="sudo"
        fi
        echo "Installing: ${missing[*]}"
        if ! { $sudo apt-get update -qq &&
            DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; }; then
            osvara_missing_packages_message "${missing[@]}"
            exit 1
        fi
    fi
    # npm packages: the devserver's, the highlighters bundled at build time and the icon font.
    local dir
    for dir in devserver rillmark/highlight app/shared/icons; do
        (cd "$OSVARA_ROOT/$dir" && { [[ -d node_modules ]] && [[ node_modules/.package-lock.json -nt package-lock.json ]] \
            || npm ci --no-audit --no-fund --loglevel=error; })
    done
}

# osvara_build <preset> [target...]: builds the preset, or only the given targets and what they need.
osvara_build() {
    local preset="$1"
    shift
    export CCACHE_BASEDIR="$OSVARA_ROOT"
    export CCACHE_NOHASHDIR=1
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
    cmake --preset "$preset" >/dev/null
    local targets=()
    (($#)) && targets=(--target "$@")
    cmake --build --preset "$preset" -j "$(nproc)" "${targets[@]}"
}
