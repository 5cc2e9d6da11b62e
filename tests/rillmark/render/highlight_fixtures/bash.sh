#!/usr/bin/env bash
# Backs up a directory into a dated archive and keeps the last N archives.
set -euo pipefail

SOURCE="${1:?usage: backup.sh <dir> [keep]}"
KEEP=${2:-7}
DEST="$HOME/backups"
STAMP=$(date +%Y-%m-%d_%H%M)

log() {
    printf '[%s] %s\n' "$(date +%T)" "$*" >&2
}

mkdir -p "$DEST"
if [[ ! -d "$SOURCE" ]]; then
    log "no such directory: $SOURCE"
    exit 1
fi

archive="$DEST/$(basename "$SOURCE")-$STAMP.tar.gz"
tar -czf "$archive" -C "$(dirname "$SOURCE")" "$(basename "$SOURCE")"
log "wrote $archive ($(du -h "$archive" | cut -f1))"

count=0
for f in $(ls -1t "$DEST"/*.tar.gz); do
    count=$((count + 1))
    if (( count > KEEP )); then
        rm -- "$f" && log "removed $f"
    fi
done

case "$KEEP" in
    0) echo "nothing kept" ;;
    *) echo "kept $KEEP archives" ;;
esac

while read -r line; do
    echo "${line//foo/bar}"
done <<< "foo one"
export LAST_BACKUP="$archive"
