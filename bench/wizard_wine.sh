#!/usr/bin/env bash
# Restore speed of the wizard: setup.exe installing a set whose system archive
# holds about 200 MB, against the same wizard installing a set with only the
# system's programs (what the installation costs besides the restore), and
# against `bck.exe extract` of the large archive; all under Wine. The wizard's
# restore is the difference of the two installations; `bck.exe` doing nothing
# but starting gives Wine's start-up, which the last ratio takes from
# `bck.exe extract`.
#
#   bench/wizard_wine.sh [LINUX_BUILD_DIR] [WIN64_BUILD_DIR] [WORK_DIR]
#
# The build folders default to build/linux-release and build/win64 (built in
# full: setup.exe, the driver and the stand-ins of the scenario tests); WORK_DIR
# (default: a new temporary folder, removed at the end) holds the data set, the
# two installation sets and a Wine prefix of the benchmark's own, on an Xvfb
# display of its own, both stopped at the end. Environment: DATA_MB (default
# 200), RUNS (default 5).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

linux=$(cd "${1:-$bench_root/build/linux-release}" && pwd)
win=$(cd "${2:-$bench_root/build/win64}" && pwd)
bench_workdir "${3:-}"
bck=$linux/tools/bck/bck
data_mb=${DATA_MB:-200}
runs=${RUNS:-5}
bench_need wine wineserver Xvfb
standins=$win/tests/e2e
for f in "$win/win32/setup.exe" "$win/tools/bck/bck.exe" "$win/tools/sysarq/sysarq.exe" "$standins/qsdrive.exe" \
  "$standins/standin.exe" "$standins/Ordem.exe"; do
  [ -f "$f" ] || { echo "missing $f (cmake --build --preset win64)" >&2; exit 1; }
done

bench_wine_prefix
user=$(ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -n 1)
start_menu="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"

# Two sets alike but for the data files in the system's archive.
echo "data set: $data_mb MB in $work/data"
rm -rf "$work/data" "$work/programs" "$work/full" "$work/small"
"$linux/bench/make_dataset" "$work/data" "$data_mb"
mkdir -p "$work/programs"
cp "$standins/standin.exe" "$work/programs/DEMO.exe"
cp "$standins/Ordem.exe" "$work/programs/Ordem.exe"
printf 'fbintl\r\n' >"$work/programs/fbintl.dll"
printf '<intl_module fbintl>\r\n' >"$work/programs/fbintl.conf"
for kind in full small; do
  set_dir=$work/$kind
  mkdir -p "$set_dir"
  cp "$win/win32/setup.exe" "$standins/standin.exe" "$set_dir/"
  mv "$set_dir/standin.exe" "$set_dir/config.exe"
  printf 'CODIGO\r\nNOME\r\n' >"$set_dir/campos.txt"
  "$QS_WINE_LOADER" "$win/tools/sysarq/sysarq.exe" make "$(windows_path "$set_dir/SYSARQ.DB")" --system DEMO \
    --company "Padaria Pao Quente Ltda" --title "Sistema de Demonstracao" --serial 00012345678 \
    >"$work/wine.log" 2>&1 </dev/null
  files=("$work/programs/DEMO.exe" "$work/programs/Ordem.exe")
  [ $kind = small ] || files+=("$work"/data/d*/*)
  "$bck" create "$set_dir/DEMO.BCK" --coding=ec2 "${files[@]}" >/dev/null 2>&1
  "$bck" create "$set_dir/fire2.BCK" --coding=ec2 "$work/programs"/fbintl.* >/dev/null 2>&1
  echo "$kind set: DEMO.BCK $(stat -c %s "$set_dir/DEMO.BCK") bytes"
done

# Every installation starts from a machine without the system.
bench_before_run() {
  rm -rf "$WINEPREFIX/drive_c/Quentaro" "$start_menu/Quentaro Ltda" "$WINEPREFIX/drive_c/campos.txt"
  rm -f "$WINEPREFIX/drive_c/users/$user/Desktop"/*.lnk
}
install_from() {  # SET_DIR: the wizard installs from it as drive D:
  ln -sfn "$1" "$WINEPREFIX/dosdevices/d:"
  QS_SETUP='D:\setup.exe' QS_SHOTS=$(windows_path "$work") timeout -k 5 900 \
    "$QS_WINE_LOADER" "$standins/qsdrive.exe" "$(windows_path "$bench_root/bench/wizard_install.qsd")" \
    >"$work/drive.log" 2>&1 </dev/null || { cat "$work/drive.log" >&2; return 1; }
}
run_wizard_full() { install_from "$work/full"; }
run_wizard_small() { install_from "$work/small"; }
run_bck_exe() {
  "$QS_WINE_LOADER" "$win/tools/bck/bck.exe" extract "$(windows_path "$work/full/DEMO.BCK")" "$(windows_path "$out")" \
    >"$work/wine.log" 2>&1 </dev/null
}

run_bck_exe_start() { "$QS_WINE_LOADER" "$win/tools/bck/bck.exe" >"$work/wine.log" 2>&1 </dev/null || [ $? = 2 ]; }

contender "bck.exe extract" run_bck_exe
contender "wizard, $data_mb MB set" run_wizard_full
contender "wizard, programs only" run_wizard_small
contender "bck.exe, start only" run_bck_exe_start none
interleave "$runs"
report
restore=$(calc "$(contender_median "wizard, $data_mb MB set") - $(contender_median "wizard, programs only")")
extract=$(calc "$(contender_median "bck.exe extract") - $(contender_median "bck.exe, start only")")
printf "the wizard's restore (the difference of the two installations): %.3f s, %.2fx bck.exe extract\n" \
  "$restore" "$(calc "$restore / $(contender_median "bck.exe extract")")"
printf "bck.exe extract without Wine's start-up: %.3f s; the wizard's restore %.2fx that\n" \
  "$extract" "$(calc "$restore / $extract")"
rm -rf "$work/data" "$work/programs" "$work/full" "$work/small"
