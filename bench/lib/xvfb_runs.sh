# Sourced by the measurements that start programs side by side under one Xvfb server.
#   xvfb_runs_build DIR TARGETS...   checks the build folder and builds the targets the run needs
#   xvfb_runs_start                  makes $work (removed at exit) and starts Xvfb, exporting DISPLAY
#   xvfb_runs_fresh BACKEND PROGRAM [ARGS...]
#                                    runs the program with a fresh HOME (signed out, cold QML cache)
#                                    on the "gl" or "software" scene graph; its stderr goes to
#                                    $work/stderr, and a failing start is left to the caller to see

xvfb_runs_build() {
    local dir="$1"
    shift
    if [[ ! -d "$dir" ]]; then
        echo "No build in $dir: run 'cmake --preset ci' first, or pass --build." >&2
        exit 2
    fi
    cmake --build "$dir" -j3 --target "$@" >/dev/null
    command -v Xvfb >/dev/null || { echo "Xvfb is missing (apt-get install xvfb)" >&2; exit 2; }
}

xvfb_runs_start() {
    work="$(mktemp -d)"
    xvfb_pid=""
    trap xvfb_runs_cleanup EXIT
    exec 9>"$work/display"
    Xvfb -displayfd 9 -screen 0 1440x900x24 -nolisten tcp +extension GLX >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s "$work/display" ]] && break
        sleep 0.05
    done
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY
}

xvfb_runs_cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}

xvfb_runs_fresh() {
    local backend="$1" home
    shift
    home="$(mktemp -d "$work/home.XXXXXX")"
    local -a env=(HOME="$home" TMPDIR="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache"
        XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=xcb)
    [[ "$backend" == software ]] && env+=(QT_QUICK_BACKEND=software)
    env -u QT_QUICK_BACKEND -u QML_DISABLE_DISK_CACHE "${env[@]}" "$@" 2>>"$work/stderr" || true
    rm -rf "$home"
}
