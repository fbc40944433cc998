#!/usr/bin/env bash
# Restore speed with many small files: `bck extract` against `unzip` on 20,000
# and on 40,000 files of 1 KiB in one folder, and how the time of `bck extract`
# grows from the one to the other (2.00x is linear).
#
#   bench/many_files.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR is a linux-release build (default build/linux-release); WORK_DIR
# (default: a new temporary folder, removed at the end) holds the files, the
# archives and the restored files. Environment: RUNS (default 3), COUNTS
# (default "20000 40000"), BCK_BEFORE (another bck program, an earlier build,
# run in the same rounds).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

build=$(cd "${1:-$bench_root/build/linux-release}" && pwd)
bench_workdir "${2:-}"
bck=$build/tools/bck/bck
runs=${RUNS:-3}
counts=${COUNTS:-20000 40000}
bench_need zip unzip

run_bck() { "$bck" extract "$work/set.bck" "$out" --full-path 2>/dev/null; }
run_unzip() { unzip -o -q "$work/set.zip" -d "$out"; }

declare -A bck_median=()
for count in $counts; do
  rm -rf "$work/data" "$work/set.bck" "$work/set.zip"
  "$build/bench/make_dataset" --files="$count" "$work/data/files"
  (cd "$work/data" && "$bck" create "$work/set.bck" --coding=ec2 files >/dev/null 2>&1)
  (cd "$work/data" && zip -q -r "$work/set.zip" files)
  echo "== $count files of 1 KiB in one folder"
  contenders=()
  contender "bck extract" run_bck
  contender "unzip" run_unzip
  if [ -n "${BCK_BEFORE:-}" ]; then
    run_bck_before() { "$BCK_BEFORE" extract "$work/set.bck" "$out" --full-path 2>/dev/null; }
    contender "bck extract (before)" run_bck_before
  fi
  interleave "$runs" "$work/data"
  report
  bck_median[$count]=$(contender_median "bck extract")
done
rm -rf "$work/data" "$work/set.bck" "$work/set.zip"

set -- $counts
if [ $# -ge 2 ]; then
  printf 'bck extract, %s files against %s: %.2fx the time (%.2fx the files)\n' "$2" "$1" \
    "$(calc "${bck_median[$2]} / ${bck_median[$1]}")" "$(calc "$2 / $1")"
fi
