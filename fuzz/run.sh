#!/usr/bin/env bash
# Builds a fuzz target, writes the seed corpora and fuzzes.
#
#   fuzz/run.sh restore_fuzz|lzrw_fuzz|bck_test_fuzz|record_fuzz SECONDS WORK_DIR [LIBFUZZER_FLAGS...]
#
# Every input is time-limited (-timeout=30): one that does not end is a
# finding. WORK_DIR receives the corpora (corpus-TARGET), the
# log (TARGET.log, and libFuzzer's fuzz-0.log) and any crash reproducers
# (TARGET-crash-...). Reproduce one with: build/linux-fuzz/fuzz/TARGET FILE
# lzrw_fuzz reaches whole blocks with -max_len=32783.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?target}
seconds=${2:?seconds}
work=$(mkdir -p "${3:?work dir}" && cd "$3" && pwd)
shift 3

cmake --preset linux-fuzz -S "$root" >/dev/null
cmake --build "$root/build/linux-fuzz" -j2 --target "$target" make_corpus
bin=$root/build/linux-fuzz/fuzz
"$bin/make_corpus" "$work/corpus-restore_fuzz" "$work/corpus-lzrw_fuzz" "$work/corpus-bck_test_fuzz" \
  "$work/corpus-record_fuzz"

cd "$work"
"$bin/$target" -max_total_time="$seconds" -timeout=30 -jobs=1 -print_final_stats=1 \
  -artifact_prefix="$work/$target-" "$@" "$work/corpus-$target" >"$work/$target.log" 2>&1 || true
if ls "$work/$target"-* >/dev/null 2>&1; then
  echo "findings: $(ls "$work/$target"-*)"
else
  echo "no findings"
fi
