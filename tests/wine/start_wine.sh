#!/usr/bin/env bash
# Wine's first start makes its prefix (the Windows folders and registry under WINEPREFIX),
# which takes far longer than any later start. It is done once here, before the cases run,
# and timed: the first start and a later one are printed.
#   start_wine.sh WINE VELK_EXE
set -eu
wine=$1
velk=$2
seconds() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { printf "%.1f", b - a }'; }

made=$([ -d "$WINEPREFIX" ] && echo "already there" || echo "made now")
start=$(seconds)
# Without arguments velk prints its usage and ends with status 1.
status=0
"$wine" "$velk" >/dev/null 2>&1 || status=$?
first=$(since "$start")
if [ "$status" != 1 ]; then echo "velk.exe under Wine ended with status $status, not 1"; exit 1; fi

# A Windows program gets its TMP from the Unix WINETMP only where the registry sets none; the
# prefix's own TEMP and TMP are removed, so that each case gives velk a temporary folder of its
# own and can check that it is left empty.
for key in 'HKCU\Environment' 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment'; do
  for name in TEMP TMP; do
    "$wine" reg delete "$key" /v "$name" /f >/dev/null 2>&1 || true
  done
done

start=$(seconds)
"$wine" "$velk" >/dev/null 2>&1 || true
echo "Wine's first start (prefix $made): ${first} s; a later start: $(since "$start") s"
