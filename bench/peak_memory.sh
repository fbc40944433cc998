#!/usr/bin/env bash
# Peak memory of `bck extract` and `bck test` of a 1 GiB archive, EC2-coded
# and stored: the maximum resident set size that /usr/bin/time -v reports.
#
#   bench/peak_memory.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR is a linux-release build (default build/linux-release); WORK_DIR
# (default: a new temporary folder, removed at the end) holds the data set, the
# archives and the restored files. Environment: BIG_MB (size of the data set,
# default 1024), CODINGS (default "ec2 stored").
set -euo pipefail
source "$(dirname "$0")/lib.sh"

build=$(cd "${1:-$bench_root/build/linux-release}" && pwd)
bench_workdir "${2:-}"
bck=$build/tools/bck/bck
big_mb=${BIG_MB:-1024}
codings=${CODINGS:-ec2 stored}
bench_need /usr/bin/time

peak_rss() {  # COMMAND...: the command's peak resident set size in KiB
  /usr/bin/time -v "$@" 2>"$work/time.txt" >/dev/null
  awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$work/time.txt"
}

rm -rf "$work/big"
"$build/bench/make_dataset" "$work/big" "$big_mb"
for coding in $codings; do
  rm -f "$work/big.bck"
  (cd "$work/big" && "$bck" create "$work/big.bck" --coding="$coding" d* >/dev/null 2>&1)
  size=$(stat -c %s "$work/big.bck")
  for what in extract test; do
    rm -rf "$out" && mkdir "$out"
    args=("$work/big.bck")
    [ $what = extract ] && args+=("$out" --full-path)
    rss=$(peak_rss "$bck" $what "${args[@]}")
    printf 'peak memory, bck %-7s of a %s-byte %s archive of %s MB: %s KiB (%.1f MB)\n' \
      "$what" "$size" "$coding" "$big_mb" "$rss" "$(calc "$rss / 1024")"
    if [ $what = extract ] && ! diff -r -q "$work/big" "$out" >/dev/null; then
      echo "bck restored different files" >&2
      exit 1
    fi
  done
done
rm -rf "$out" "$work/big" "$work/big.bck" "$work/time.txt"
