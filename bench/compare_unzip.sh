#!/usr/bin/env bash
# Restore speed of `bck extract` against `unzip`, and the peak memory of a
# restore from a 1 GiB archive.
#
#   bench/compare_unzip.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR is a linux-release build (default build/linux-release); WORK_DIR
# (default: a new temporary folder, removed at the end) holds the data set, the
# archives and the restored files, so both tools write to the same disk.
# Environment: DATA_MB (size of the data set, default 300), RUNS (default 5),
# BIG_MB (size of the memory test's archive, default 1024; 0 skips it).
#
# The data set is made by make_dataset (deterministic). The EC2 archive and the
# zip hold the same files; each run restores into an empty folder, and the
# medians of RUNS runs are compared. Peak memory is the maximum resident set
# size that /usr/bin/time -v reports.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/linux-release}" && pwd)
work=${2:-}
cleanup=""
if [ -z "$work" ]; then
  work=$(mktemp -d)
  cleanup=$work
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)
trap '[ -n "$cleanup" ] && rm -rf "$cleanup"' EXIT

bck=$build/tools/bck/bck
make_dataset=$build/bench/make_dataset
data_mb=${DATA_MB:-300}
runs=${RUNS:-5}
big_mb=${BIG_MB:-1024}

for tool in zip unzip /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh)" >&2; exit 1; }
done

now() { date +%s.%N; }
calc() { awk "BEGIN {print $1}"; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "data set: $data_mb MB in $work/data"
rm -rf "$work/data" && "$make_dataset" "$work/data" "$data_mb"
(cd "$work/data" && "$bck" create "$work/set.bck" --coding=ec2 d* 2>/dev/null)
rm -f "$work/set.zip"
(cd "$work/data" && zip -q -r "$work/set.zip" d*)
echo "bytes: data $(du -sb "$work/data" | cut -f1), set.bck $(stat -c %s "$work/set.bck"), set.zip $(stat -c %s "$work/set.zip")"

bck_times=() unzip_times=()
for ((i = 1; i <= runs; i++)); do
  rm -rf "$work/out" && mkdir "$work/out" && sync
  t0=$(now)
  "$bck" extract "$work/set.bck" "$work/out" --full-path 2>/dev/null
  t1=$(now)
  bck_times+=("$(calc "$t1 - $t0")")
  if [ "$i" = 1 ] && ! diff -r -q "$work/data" "$work/out" >/dev/null; then
    echo "bck restored different files" >&2
    exit 1
  fi

  rm -rf "$work/out" && mkdir "$work/out" && sync
  t0=$(now)
  unzip -o -q "$work/set.zip" -d "$work/out"
  t1=$(now)
  unzip_times+=("$(calc "$t1 - $t0")")
done
rm -rf "$work/out"

bck_median=$(printf '%s\n' "${bck_times[@]}" | median)
unzip_median=$(printf '%s\n' "${unzip_times[@]}" | median)
echo "bck extract runs (s): ${bck_times[*]}"
echo "unzip runs (s):       ${unzip_times[*]}"
printf 'median: bck extract %.3f s, unzip %.3f s, unzip/bck %.2fx\n' \
  "$bck_median" "$unzip_median" "$(calc "$unzip_median / $bck_median")"

peak_rss() {  # COMMAND...: the command's peak resident set size in KiB
  /usr/bin/time -v "$@" 2>"$work/time.txt" >/dev/null
  awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$work/time.txt"
}

rm -rf "$work/out" && mkdir "$work/out"
echo "peak memory, bck extract of set.bck: $(peak_rss "$bck" extract "$work/set.bck" "$work/out") KiB"
rm -rf "$work/out"

if [ "$big_mb" -gt 0 ]; then
  # A 1 GiB archive: incompressible-ish binary data stored in EC2 blocks.
  rm -rf "$work/big" "$work/big.bck"
  "$make_dataset" "$work/big" "$big_mb"
  (cd "$work/big" && "$bck" create "$work/big.bck" --coding=stored d* 2>/dev/null)
  rm -rf "$work/big"
  for what in extract test; do
    rm -rf "$work/out" && mkdir "$work/out"
    args=("$work/big.bck")
    [ $what = extract ] && args+=("$work/out")
    rss=$(peak_rss "$bck" $what "${args[@]}")
    echo "peak memory, bck $what of a $(stat -c %s "$work/big.bck")-byte archive: $rss KiB"
    rm -rf "$work/out"
  done
  rm -f "$work/big.bck"
fi
