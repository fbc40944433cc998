#!/usr/bin/env bash
# Runs Windows programs of the cross build under Wine, in a prefix of the test
# run's own. HOME points into the prefix and Wine's menu builder is off, so a
# run leaves nothing in the user's home or desktop.
#
#   wine.sh init PREFIX        make a fresh prefix (removes an old one)
#   wine.sh run PREFIX EXE ... run EXE with its arguments; its output is
#                              captured in a file (wineserver keeps pipes open)
#   wine.sh kill PREFIX        stop the prefix's wineserver and its processes
set -u
cmd=$1 prefix=$2
shift 2
export WINEPREFIX=$prefix
export HOME=$prefix/home
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEARCH=win64

case $cmd in
  init)
    wineserver -k >/dev/null 2>&1
    rm -rf "$prefix"
    mkdir -p "$prefix/home"
    wineboot --init >"$prefix.boot.log" 2>&1
    wineserver -w
    test -d "$prefix/drive_c/windows"
    ;;
  run)
    out=$(mktemp "${TMPDIR:-/tmp}/wine-out.XXXXXX")
    wine "$@" >"$out" 2>&1 </dev/null
    rc=$?
    cat "$out"
    rm -f "$out"
    exit $rc
    ;;
  kill)
    wineserver -k >/dev/null 2>&1
    exit 0
    ;;
  *)
    echo "usage: wine.sh init|run|kill PREFIX ..." >&2
    exit 2
    ;;
esac
