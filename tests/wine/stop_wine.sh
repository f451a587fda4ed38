#!/usr/bin/env bash
# After the last Windows test: prints how many runs failed in Wine and were run once more
# (wine_retry.py notes each in VELK_WINE_RETRIES), and ends the server start_wine.sh started,
# with Wine's own programs, or else waits for Wine's server to end by itself.
#   stop_wine.sh [WINESERVER]
set -u
server=${1:-}
retries=0
[ -f "$VELK_WINE_RETRIES" ] && retries=$(wc -l < "$VELK_WINE_RETRIES")
echo "Wine failures retried: $retries"
[ "$retries" -eq 0 ] || sed 's/^/  /' "$VELK_WINE_RETRIES"
[ -n "$server" ] || exit 0
"$server" -k >/dev/null 2>&1
"$server" -w >/dev/null 2>&1
exit 0
