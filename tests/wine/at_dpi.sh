#!/usr/bin/env bash
# Runs a Windows test program with the screen at another dpi: sets Wine's
# LogPixels for the prefix's user, runs the program through wine.sh with
# QS_EXPECT_DPI telling it the dpi to expect, and puts 96 dpi back whatever
# the outcome.
#
#   at_dpi.sh WINE_SH PREFIX DPI EXE [ARGS...]
set -u
wine_sh=$1 prefix=$2 dpi=$3
shift 3
eval "$("$wine_sh" env "$prefix")"
key='HKCU\Control Panel\Desktop'
set_dpi() {
  timeout -k 5 60 "$QS_WINE_LOADER" reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 </dev/null
  # A running server keeps the old value for new processes: restart it.
  timeout -k 5 20 wineserver -k >/dev/null 2>&1
  timeout -k 5 20 wineserver -w >/dev/null 2>&1
  timeout -k 5 20 wineserver -p >/dev/null 2>&1 </dev/null
}
set_dpi "$dpi"
QS_EXPECT_DPI=$dpi "$wine_sh" run "$prefix" "$@"
rc=$?
set_dpi 96
exit $rc
