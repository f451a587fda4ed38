#!/usr/bin/env bash
# Builds Velk in Release mode and prints, for each workload, the wall time, events (or lines)
# per second and the peak memory (maximum resident set size), and what the picture (-p) of
# the large block costs. Figures, not pass/fail.
#   bench/run.sh [EVENTS]     (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
events=${1:-1000000}
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release -j"$(nproc)" --target velk >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/printf_floor" bench/printf_floor.c
python3 bench/make_inputs.py "$work" "$events"

# measure COMMAND...: sets SECONDS_TAKEN (the best of three runs, so that a moment of other
# work on the machine does not count) and PEAK_KB (the largest of the three)
measure() {
  local start end seconds best="" peak=0
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/screen" || {
      echo "failed: $*"; tail -5 "$work/screen"; exit 1; }
    end=$(date +%s.%N)
    seconds=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$seconds < $best" | bc -l)" = 1 ]; then best=$seconds; fi
    [ "$(cat "$work/rss")" -gt "$peak" ] && peak=$(cat "$work/rss")
  done
  SECONDS_TAKEN=$best
  PEAK_KB=$peak
}

velk=build-release/velk
measure "$velk" -s "$work/startup.vk" "$work/startup.sco"; base_kb=$PEAK_KB
measure "$work/printf_floor" "$events" "$work/floor.sco"; floor_s=$SECONDS_TAKEN
measure "$velk" -s "$work/a_small.vk" "$work/a_small.sco"; small_s=$SECONDS_TAKEN
measure "$velk" -s "$work/a.vk" "$work/a.sco"; a_s=$SECONDS_TAKEN; a_kb=$PEAK_KB
measure "$velk" -s "$work/b.vk" "$work/b.sco"; b_s=$SECONDS_TAKEN; b_kb=$PEAK_KB
measure "$velk" -s -m "$work/a.vk" "$work/a.mid"; am_s=$SECONDS_TAKEN; am_kb=$PEAK_KB
measure "$velk" -s -M "$work/b.vk" "$work/b.mid"; bm_s=$SECONDS_TAKEN; bm_kb=$PEAK_KB
lines_c=$(wc -l < "$work/c.vk")
measure "$velk" -s "$work/c.vk" "$work/c.sco"; c_s=$SECONDS_TAKEN; c_kb=$PEAK_KB
measure "$velk" -s "$work/d.vk" "$work/d.sco"; d_s=$SECONDS_TAKEN; d_kb=$PEAK_KB
measure "$velk" -s "$work/e.vk" "$work/e.sco"; e_s=$SECONDS_TAKEN; e_kb=$PEAK_KB
measure "$velk" -s "$work/f.vk" "$work/f.sco"; f_s=$SECONDS_TAKEN; f_kb=$PEAK_KB
measure "$velk" -s "$work/g.vk" "$work/g.sco"; g_s=$SECONDS_TAKEN; g_kb=$PEAK_KB
# The picture of (a), and the part of (a) that writes its values: (a) less a run that makes
# the same values but writes only p1..p3 (so the score writer's time is at least this).
measure "$velk" -s -p "$work/a.svg" "$work/a.vk" "$work/a_picture.sco"; pic_s=$SECONDS_TAKEN; pic_kb=$PEAK_KB
cmp -s "$work/a.sco" "$work/a_picture.sco" || { echo "failed: -p changed the score of (a)"; exit 1; }
pic_bytes=$(wc -c < "$work/a.svg")
measure "$velk" -s "$work/a_quiet.vk" "$work/a_quiet.sco"; quiet_s=$SECONDS_TAKEN

printf '%-44s %10s %14s %12s\n' workload seconds per-second peak-MiB
row() { printf '%-44s %10.3f %14.0f %12.1f\n' "$1" "$2" "$(echo "$3 / $2" | bc -l)" "$(echo "$4 / 1024" | bc -l)"; }
row "printf floor ($events lines)" "$floor_s" "$events" 0
row "(a) one block, $((events / 10)) events" "$small_s" "$((events / 10))" 0
row "(a) one block, $events events" "$a_s" "$events" "$a_kb"
row "(b) $((events / 100)) blocks of 100 events" "$b_s" "$events" "$b_kb"
row "(a) with -m, one MIDI track" "$am_s" "$events" "$am_kb"
row "(b) with -M, every block in one MIDI file" "$bm_s" "$events" "$bm_kb"
row "(c) $lines_c lines of macros and constants" "$c_s" "$lines_c" "$c_kb"
# (d) to (g) have 100,000 definitions or values whatever EVENTS is: the figure is per one.
row "(d) 100000 #define, each called" "$d_s" 100000 "$d_kb"
row "(e) 100000 #const, each referred to" "$e_s" 100000 "$e_kb"
row "(f) se order * over 100000 values" "$f_s" 100000 "$f_kb"
row "(g) s2 order * over 100000 values" "$g_s" 100000 "$g_kb"
row "(a) with -p, $events events" "$pic_s" "$events" "$pic_kb"
echo
printf 'time of (a) / printf floor:           %6.2f   (target at most 0.5)\n' "$(echo "$a_s / $floor_s" | bc -l)"
printf 'peak bytes per event of (a):          %6.1f   (target at most 48)\n' "$(echo "($a_kb - $base_kb) * 1024 / $events" | bc -l)"
printf 'time of (a) x10 events / (a):         %6.2f   (target at most 11)\n' "$(echo "$a_s / $small_s" | bc -l)"
printf 'time per event (b) / (a):             %6.2f   (target at most 1.5)\n' "$(echo "$b_s / $a_s" | bc -l)"
printf 'time of (b) with -M / (a) with -m:    %6.2f\n' "$(echo "$bm_s / $am_s" | bc -l)"
printf 'peak bytes per note of (b) with -M:   %6.1f\n' "$(echo "($bm_kb - $base_kb) * 1024 / $events" | bc -l)"
printf 'input lines per second of (c):    %10.0f   (target at least 500000)\n' "$(echo "$lines_c / $c_s" | bc -l)"
added=$(echo "$pic_s - $a_s" | bc -l)
writing=$(echo "$a_s - $quiet_s" | bc -l)
printf 'picture of (a), MB:                   %6.2f   (target under 1)\n' "$(echo "$pic_bytes / 1000000" | bc -l)"
printf 'seconds -p adds to (a):               %6.3f\n' "$added"
printf 'added by -p / the score of (a) alone: %6.2f   (target at most 1.0)\n' "$(echo "$added / $a_s" | bc -l)"
printf 'seconds (a) takes to write p4..p7:    %6.3f   (less than the whole score'"'"'s writing)\n' "$writing"
printf 'added by -p / writing p4..p7 of (a):  %6.2f   (target at most 1)\n' "$(echo "$added / $writing" | bc -l)"
