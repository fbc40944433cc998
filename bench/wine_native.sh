#!/usr/bin/env bash
# Restore speed of the Windows build: `bck.exe extract` under Wine against the
# native `bck extract`, on the same archive, and `bck.exe` doing nothing but
# starting (its usage message) to show what Wine's start costs, which the
# closing ratio subtracts.
#
#   bench/wine_native.sh [LINUX_BUILD_DIR] [WIN64_BUILD_DIR] [WORK_DIR]
#
# The build folders default to build/linux-release and build/win64; WORK_DIR
# (default: a new temporary folder, removed at the end) holds the data set,
# the archive, the restored files and a Wine prefix of the benchmark's own,
# whose processes are stopped at the end. Environment: DATA_MB (default 200),
# RUNS (default 5).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

linux=$(cd "${1:-$bench_root/build/linux-release}" && pwd)
win=$(cd "${2:-$bench_root/build/win64}" && pwd)
bench_workdir "${3:-}"
bck=$linux/tools/bck/bck
bck_exe=$win/tools/bck/bck.exe
data_mb=${DATA_MB:-200}
runs=${RUNS:-5}
bench_need wine wineserver Xvfb
[ -x "$bck_exe" ] || { echo "missing $bck_exe (cmake --build --preset win64)" >&2; exit 1; }

bench_wine_prefix

echo "data set: $data_mb MB in $work/data"
rm -rf "$work/data" && "$linux/bench/make_dataset" "$work/data" "$data_mb"
rm -f "$work/set.bck"
(cd "$work/data" && "$bck" create "$work/set.bck" --coding=ec2 d* >/dev/null 2>&1)
echo "set.bck: $(stat -c %s "$work/set.bck") bytes"

run_native() { "$bck" extract "$work/set.bck" "$out" --full-path 2>/dev/null; }
# Wine keeps pipes open: the output goes to a file.
run_wine() {
  "$QS_WINE_LOADER" "$bck_exe" extract "$(windows_path "$work/set.bck")" "$(windows_path "$out")" --full-path \
    >"$work/wine.log" 2>&1 </dev/null
}
run_wine_start() { "$QS_WINE_LOADER" "$bck_exe" >"$work/wine.log" 2>&1 </dev/null || [ $? = 2 ]; }

contender "bck extract (native)" run_native
contender "bck.exe extract (Wine)" run_wine
contender "bck.exe, start only" run_wine_start none
interleave "$runs" "$work/data"
report
start=$(contender_median "bck.exe, start only")
printf "bck.exe extract under Wine, Wine's start-up subtracted: %.2fx the native time\n" \
  "$(calc "($(contender_median "bck.exe extract (Wine)") - $start) / $(contender_median "bck extract (native)")")"
rm -rf "$work/data" "$work/set.bck"
