#!/bin/sh
# The manual page must render without warnings. Exits 77 (skipped) where groff is missing.
command -v groff >/dev/null 2>&1 || { echo "groff is not installed: manual page not checked"; exit 77; }
warnings=$(groff -man -ww -z "$1" 2>&1)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$1" >/dev/null 2>&1 || { echo "man -l failed"; exit 1; }
