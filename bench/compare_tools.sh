#!/usr/bin/env bash
# Restore speed of `bck extract` against other archivers on the same files:
# `bsdtar -xf`, `unzip` and `7z x` of a zip, `tar -xzf` of a tar.gz and
# `zstd -d | tar -x` of a tar.zst; `bck test` (decoding only, nothing written)
# shows how much of the restore is decoding.
#
#   bench/compare_tools.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR is a linux-release build (default build/linux-release); WORK_DIR
# (default: a new temporary folder, removed at the end) holds the data set, the
# archives and the restored files, so every tool writes to the same disk.
# Environment: DATA_MB (size of the data set, default 300), RUNS (default 5),
# BCK_BEFORE (another bck program, an earlier build, run in the same rounds).
#
# The data set is made by make_dataset (deterministic). Each round runs every
# tool once, into an empty folder; each tool's first result is compared with
# the data set. The figures are medians; the ratios are against `bck extract`.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

build=$(cd "${1:-$bench_root/build/linux-release}" && pwd)
bench_workdir "${2:-}"
bck=$build/tools/bck/bck
data_mb=${DATA_MB:-300}
runs=${RUNS:-5}
bench_need zip unzip bsdtar 7z tar gzip zstd

echo "data set: $data_mb MB in $work/data"
rm -rf "$work/data" && "$build/bench/make_dataset" "$work/data" "$data_mb"
rm -f "$work"/set.*
(cd "$work/data" && "$bck" create "$work/set.bck" --coding=ec2 d* >/dev/null 2>&1)
(cd "$work/data" && zip -q -r "$work/set.zip" d*)
(cd "$work/data" && tar -czf "$work/set.tar.gz" d*)
(cd "$work/data" && tar -cf - d* | zstd -q -o "$work/set.tar.zst")
echo "files: $(find "$work/data" -type f | wc -l), bytes: $(du -sb "$work/data" | cut -f1)"
for a in set.bck set.zip set.tar.gz set.tar.zst; do echo "  $a: $(stat -c %s "$work/$a") bytes"; done

run_bck() { "$bck" extract "$work/set.bck" "$out" --full-path 2>/dev/null; }
run_bck_test() { "$bck" test "$work/set.bck" >/dev/null 2>&1; }
run_bsdtar() { bsdtar -xf "$work/set.zip" -C "$out"; }
run_unzip() { unzip -o -q "$work/set.zip" -d "$out"; }
run_7z() { 7z x -y -bso0 -bsp0 -o"$out" "$work/set.zip"; }
run_tar_gz() { tar -xzf "$work/set.tar.gz" -C "$out"; }
run_zstd_tar() { zstd -d -q -c "$work/set.tar.zst" | tar -x -C "$out"; }

contender "bck extract" run_bck
if [ -n "${BCK_BEFORE:-}" ]; then
  run_bck_before() { "$BCK_BEFORE" extract "$work/set.bck" "$out" --full-path 2>/dev/null; }
  contender "bck extract (before)" run_bck_before
fi
contender "bck test" run_bck_test none
contender "bsdtar -xf (zip)" run_bsdtar
contender "unzip" run_unzip
contender "7z x (zip)" run_7z
contender "tar -xzf" run_tar_gz
contender "zstd -d | tar -x" run_zstd_tar
interleave "$runs" "$work/data"
report
# Whether the restore keeps the cores busy: its wall time against its
# processor time shared out over the cores, once more after the rounds.
cores=$(nproc)
rm -rf "$out" && mkdir "$out" && sync
/usr/bin/time -f '%e %U %S' -o "$work/time.txt" "$bck" extract "$work/set.bck" "$out" --full-path 2>/dev/null
read -r wall user sys <"$work/time.txt"
printf 'bck extract: wall %.3f s, user %.3f s, system %.3f s, (user + system) / %d cores %.3f s: wall %.2fx that\n' \
  "$wall" "$user" "$sys" "$cores" "$(calc "($user + $sys) / $cores")" "$(calc "$wall * $cores / ($user + $sys)")"
rm -rf "$out"
rm -rf "$work/data" "$work"/set.*
