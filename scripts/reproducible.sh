#!/usr/bin/env bash
# Shows that the shipped Windows programs are reproducible: builds the checked-
# out commit a second time, from a clone at another path, and compares setup.exe,
# bck.exe and sysarq.exe byte for byte with those of build/<preset> (which
# scripts/test.sh builds). Only the shipped programs are built a second time.
#
#   scripts/reproducible.sh [PRESET...]       (default: win64 win32)
#
# Uncommitted changes to tracked files go into the clone too (git stash create);
# untracked files do not. Prints the SHA-256 of both builds of each program;
# exit status 1 when any pair differs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || set -- win64 win32
programs=(win32/setup.exe tools/bck/bck.exe tools/sysarq/sysarq.exe)

for preset in "$@"; do
  for p in "${programs[@]}"; do
    [ -f "$root/build/$preset/$p" ] || { echo "build/$preset/$p is not built" >&2; exit 2; }
  done
done

work=$(mktemp -d "${TMPDIR:-/tmp}/qs-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
rev=$(git -C "$root" stash create)
rev=${rev:-$(git -C "$root" rev-parse HEAD)}
clone=$work/another/place/quentaro-setup
git clone -q --shared --no-checkout "$root" "$clone"
git -C "$clone" checkout -q --detach "$rev"

status=0
for preset in "$@"; do
  (cd "$clone" && cmake --preset "$preset" -DQS_TESTS=OFF >"$work/$preset.configure.log" 2>&1 &&
    cmake --build --preset "$preset" -j "$(nproc)" --target setup bck sysarq >"$work/$preset.build.log" 2>&1) || {
    cat "$work/$preset.configure.log" "$work/$preset.build.log" 2>/dev/null | tail -n 30
    echo "the second build ($preset) failed" >&2
    exit 1
  }
  for p in "${programs[@]}"; do
    a=$root/build/$preset/$p b=$clone/build/$preset/$p
    sum_a=$(sha256sum <"$a" | cut -d' ' -f1) sum_b=$(sha256sum <"$b" | cut -d' ' -f1)
    if [ "$sum_a" = "$sum_b" ]; then
      echo "same       $preset/$(basename "$p")  $sum_a"
    else
      echo "DIFFERENT  $preset/$(basename "$p")  $sum_a  $sum_b"
      cmp -l "$a" "$b" | head -n 5 | sed 's/^/    byte /'
      status=1
    fi
  done
done
exit $status
