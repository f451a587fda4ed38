#!/usr/bin/env bash
# Wine's first start makes its prefix (the Windows folders and registry under WINEPREFIX),
# which takes far longer than any later start. It is done once here, before the cases run,
# and timed: the first start and a later one are printed.
#   start_wine.sh WINE VELK_EXE [WINESERVER]
# With WINESERVER, one Wine server is started first and kept up until stop_wine.sh ends it
# after the last test. Debian's wineserver otherwise ends as soon as no program of the prefix
# runs, so that the parallel tests would start and stop servers all the time, and a program
# that meets a server as it goes down fails ("recvmsg: Connection reset by peer") or never
# starts. A server left up by an earlier run that was interrupted is ended first.
set -eu
wine=$1
velk=$2
server=${3:-}
seconds() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { printf "%.1f", b - a }'; }

made=$([ -d "$WINEPREFIX" ] && echo "already there" || echo "made now")
: > "$VELK_WINE_RETRIES"
if [ -n "$server" ]; then
  "$server" -k >/dev/null 2>&1 || true
  mkdir -p "$WINEPREFIX"
  # Its standard streams are not ctest's: the server and Wine's own programs stay up after
  # this script.
  "$server" -p </dev/null >/dev/null 2>&1
fi
start=$(seconds)
# Without arguments velk prints its usage and ends with status 1.
status=0
"$wine" "$velk" </dev/null >/dev/null 2>&1 || status=$?
first=$(since "$start")
if [ "$status" != 1 ]; then echo "velk.exe under Wine ended with status $status, not 1"; exit 1; fi

# A Windows program gets its TMP from the Unix WINETMP only where the registry sets none; the
# prefix's own TEMP and TMP are removed, so that each case gives velk a temporary folder of its
# own and can check that it is left empty.
for key in 'HKCU\Environment' 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment'; do
  for name in TEMP TMP; do
    "$wine" reg delete "$key" /v "$name" /f </dev/null >/dev/null 2>&1 || true
  done
done

start=$(seconds)
"$wine" "$velk" </dev/null >/dev/null 2>&1 || true
echo "Wine's first start (prefix $made): ${first} s; a later start: $(since "$start") s;" \
  "$([ -n "$server" ] && echo "one server for the whole phase" || echo "no wineserver found: Wine starts its own")"
