#!/usr/bin/env bash
# An interrupted run removes its temporary file. Velk is held in its include pre-pass by an
# include file that is a FIFO nobody writes to, then interrupted by SIGINT and by SIGTERM.
set -u
velk=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/stall"
printf '#include |%s|\n' "$work/stall" > "$work/in.vk"
mkdir "$work/tmp"
for signal in INT TERM; do
  # A background command of a script starts with SIGINT ignored; give velk the default back.
  TMPDIR="$work/tmp" env --default-signal=INT,TERM "$velk" -s "$work/in.vk" "$work/out.sco" 2>/dev/null &
  pid=$!
  for _ in $(seq 100); do
    [ -n "$(ls -A "$work/tmp")" ] && break
    sleep 0.05
  done
  if [ -z "$(ls -A "$work/tmp")" ]; then echo "no temporary file appeared"; kill -9 $pid; exit 1; fi
  kill -s $signal $pid
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  if kill -0 $pid 2>/dev/null; then echo "SIG$signal did not end velk"; kill -9 $pid; exit 1; fi
  wait $pid
  status=$?
  if [ -n "$(ls -A "$work/tmp")" ]; then echo "SIG$signal left the temporary file behind"; exit 1; fi
  if [ $status -lt 128 ]; then echo "SIG$signal: velk did not end by the signal (status $status)"; exit 1; fi
done
echo "temporary file removed on SIGINT and SIGTERM"
