#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with its own Secret Service (gnome-keyring), whose
# login keyring lives in a throw-away folder and is unlocked with a throw-away password. The
# command sees OSVARA_TEST_SECRET_SERVICE=1 and the password in OSVARA_TEST_KEYRING_PASSWORD, so
# the keychain tests run for real. Usage: scripts/lib/secret_service.sh COMMAND [ARGS...]
set -euo pipefail

if [[ "${1:-}" == --inside ]]; then
    shift
    # In the private session: start the daemon, which creates and unlocks the login keyring.
    printf '%s' "$OSVARA_TEST_KEYRING_PASSWORD" |
        gnome-keyring-daemon --unlock --components=secrets >/dev/null
    for _ in $(seq 50); do
        gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
            --method org.freedesktop.Secret.Service.ReadAlias default 2>/dev/null |
            grep -q "/collection/login" && break
        sleep 0.1
    done
    if ! gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
        --method org.freedesktop.Secret.Service.ReadAlias default 2>/dev/null | grep -q "/collection/login"; then
        echo "secret_service.sh: the Secret Service did not come up with an unlocked login keyring" >&2
        exit 1
    fi
    exec "$@"
fi

for tool in dbus-run-session gnome-keyring-daemon gdbus; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "secret_service.sh: $tool is missing (packages: dbus-daemon gnome-keyring libglib2.0-bin)" >&2
        exit 1
    fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/data" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
password="$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
# No display: an unlock prompt fails at once instead of waiting for someone to type.
env -u DISPLAY -u WAYLAND_DISPLAY \
    HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
    XDG_RUNTIME_DIR="$work/runtime" OSVARA_TEST_SECRET_SERVICE=1 OSVARA_TEST_KEYRING_PASSWORD="$password" \
    dbus-run-session -- "${BASH_SOURCE[0]}" --inside "$@" 2> >(grep -v "Failed to set fd limit" >&2)
