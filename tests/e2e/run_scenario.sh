#!/usr/bin/env bash
# Runs one wizard scenario under Wine (see README.md).
#
#   run_scenario.sh PREFIX BUILD_DIR SCENARIO.qsd
#
# Makes a fresh installation set for the scenario and maps it as drive D:,
# removes C:\Quentaro (and Quentaro under Program Files), runs SCENARIO.qsd hook SCENARIO.sh first when it exists,
# puts the built setup.exe into the set (D:\setup.exe, or D:\$SETUP_AT when the
# hook sets SETUP_AT; unless the hook put its own there and set SETUP_PLACED),
# then runs the driver, then SCENARIO.check.sh when it
# exists. Pictures taken by
# `shot` land in BUILD_DIR/e2e/NAME/ as .png.
set -u
prefix=$1 build=$(realpath "$2") scenario=$(realpath "$3")
name=$(basename "$scenario" .qsd)
here=$(dirname "$(realpath "$0")")
eval "$(bash "$here/../wine/wine.sh" env "$prefix")"

# Windows name of a Linux path: Wine's drive Z: is the root folder.
winpath() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }

work=$build/e2e/$name
rm -rf "$work"
mkdir -p "$work/set"
export SET=$work/set
rm -rf "$WINEPREFIX/drive_c/Quentaro"
# And the uninstall folders an earlier scenario's installation left.
rm -rf "$WINEPREFIX/drive_c/Program Files/Quentaro" "$WINEPREFIX/drive_c/Program Files (x86)/Quentaro"
ln -sfn "$SET" "$WINEPREFIX/dosdevices/d:"

# The standard installation set: a record on D:, nothing else.
make_record() {  # make_record DIR SYSTEM [more sysarq options]
  local dir=$1 system=$2
  shift 2
  timeout -k 5 30 "$QS_WINE_LOADER" "$build/tools/sysarq/sysarq.exe" make "$(winpath "$dir/SYSARQ.DB")" --system "$system" \
    --company "Padaria Pao Quente Ltda" --title "Sistema de Demonstracao" --serial 00012345678 "$@" \
    >>"$work/prepare.log" 2>&1 </dev/null
}
make_record "$SET" DEMO
# Where the wizard lies in the set, relative to D:\ (a hook may change it):
# setup.exe takes its own folder as the installation set.
SETUP_AT=setup.exe
if [ -f "${scenario%.qsd}.sh" ]; then
  # shellcheck source=/dev/null
  source "${scenario%.qsd}.sh"
fi
# A hook that signed the set (sign_set) has put its signed setup.exe there.
if [ -z "${SETUP_PLACED:-}" ]; then
  mkdir -p "$(dirname "$SET/$SETUP_AT")"
  cp "$build/win32/setup.exe" "$SET/$SETUP_AT"
fi

export QS_SETUP QS_SHOTS
QS_SETUP="D:\\${SETUP_AT//\//\\}"
QS_SHOTS=$(winpath "$work")
timeout -k 5 90 "$QS_WINE_LOADER" "$build/tests/e2e/qsdrive.exe" "$(winpath "$scenario")" >"$work/drive.log" 2>&1 </dev/null
rc=$?
cat "$work/drive.log"
# NAME.check.sh, when it exists, looks at what the run left (files, dates,
# shell entries); it runs only after a passing drive and fails on its first
# failing command.
if [ $rc -eq 0 ] && [ -f "${scenario%.qsd}.check.sh" ]; then
  # shellcheck source=/dev/null
  (set -e; source "${scenario%.qsd}.check.sh") >"$work/check.log" 2>&1
  rc=$?
  cat "$work/check.log"
  [ $rc -eq 0 ] || echo "FAILED: ${scenario%.qsd}.check.sh (see $work/check.log)"
fi
# A Program Manager recorder that a hook started must not answer for the
# next scenario.
if [ -n "${PROGMAN_PID:-}" ] && kill -0 "$PROGMAN_PID" 2>/dev/null; then
  stop_progman_recorder "$PROGMAN_LOG"
fi
for bmp in "$work"/*.bmp; do
  [ -e "$bmp" ] || continue
  convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
# The driver's own waits are limited, and the whole drive is limited below
# CTest's 120 s. A scenario that fails or overruns stops every process of the
# prefix, so that nothing it left (the wizard, a dialog) meets the next one.
if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
  echo "FAILED: the scenario did not end within 90 s"
fi
if [ $rc -ne 0 ]; then
  timeout -k 5 20 wineserver -k >/dev/null 2>&1
  timeout -k 5 20 wineserver -w >/dev/null 2>&1
  timeout -k 5 20 wineserver -p >/dev/null 2>&1 </dev/null
fi
exit $rc
