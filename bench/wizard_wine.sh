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
source "$bench_root/bench/wizard_sets.sh"
wizard_need_programs "$win/tools/bck/bck.exe"
wizard_prefix

# Two sets alike but for the data files in the system's archive.
echo "data set: $data_mb MB in $work/data"
rm -rf "$work/data" "$work/full" "$work/small"
"$linux/bench/make_dataset" "$work/data" "$data_mb"
wizard_programs
wizard_set "$work/small" "$work/programs/DEMO.exe" "$work/programs/Ordem.exe"
wizard_set "$work/full" "$work/programs/DEMO.exe" "$work/programs/Ordem.exe" "$work"/data/d*/*
for kind in full small; do echo "$kind set: DEMO.BCK $(stat -c %s "$work/$kind/DEMO.BCK") bytes"; done

# Every installation starts from a machine without the system.
bench_before_run() { wizard_uninstalled; }
run_wizard_full() { wizard_install "$work/full"; }
run_wizard_small() { wizard_install "$work/small"; }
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
