# Helpers of the restore benchmarks (sourced by the bench/*.sh scripts).
#
# A benchmark names its contenders with `contender LABEL FUNCTION`; each
# FUNCTION restores into "$out" (an empty folder made before every run).
# `interleave RUNS` runs them one after the other, RUNS rounds, so that a busy
# moment of the machine falls on all of them alike (a function
# `bench_before_run`, when defined, runs untimed before each run), and `report`
# prints every run, the medians and each one's median against the first
# contender's.

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Sets $work: the given folder, or a new temporary one removed at the end.
bench_workdir() {
  work=${1:-}
  bench_cleanup=""
  if [ -z "$work" ]; then
    work=$(mktemp -d)
    bench_cleanup=$work
  fi
  mkdir -p "$work"
  work=$(cd "$work" && pwd)
  out=$work/out
  trap 'bench_at_exit' EXIT
}
bench_at_exit() {
  if declare -F bench_stop >/dev/null; then bench_stop; fi
  [ -z "$bench_cleanup" ] || rm -rf "$bench_cleanup"
}

bench_need() {  # COMMAND...: every one must be on the PATH
  local t
  for t in "$@"; do
    command -v "$t" >/dev/null || { echo "missing $t (scripts/install-deps.sh installs it)" >&2; exit 1; }
  done
}

# A Wine prefix of the run's own in $work/wineprefix, stopped at the end; its
# environment exported. Wine turns Windows names into host names through the
# locale: one that exists.
bench_wine_prefix() {
  export LC_ALL=C.UTF-8
  wine_sh=$bench_root/tests/wine/wine.sh
  prefix=$work/wineprefix
  bench_stop() { "$wine_sh" kill "$prefix" >/dev/null 2>&1 || true; }
  echo "Wine prefix: $prefix"
  "$wine_sh" init "$prefix"
  eval "$("$wine_sh" env "$prefix")"
}
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }

now() { date +%s.%N; }
calc() { awk "BEGIN {print $1}"; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

contenders=()
declare -A contender_fn=() contender_times=() contender_writes=()
# WRITES is "writes" (default) when FUNCTION restores the files, "none" when
# it only decodes (its output is not compared).
contender() {  # LABEL FUNCTION [WRITES]
  contenders+=("$1")
  contender_fn[$1]=$2
  contender_writes[$1]=${3:-writes}
  contender_times[$1]=""
}

# Compares the restored folder with the source: fails the benchmark when a
# contender restored something else.
bench_check() {  # LABEL SOURCE_DIR
  if ! diff -r -q "$2" "$out" >/dev/null; then
    echo "$1 restored different files (kept in $out)" >&2
    exit 1
  fi
}

# CHECK_DIR (optional): the folder every contender must reproduce, checked after
# each one's first run.
interleave() {  # RUNS [CHECK_DIR]
  local runs=$1 check=${2:-} i label t0 t1
  for ((i = 1; i <= runs; i++)); do
    for label in "${contenders[@]}"; do
      rm -rf "$out" && mkdir "$out"
      if declare -F bench_before_run >/dev/null; then bench_before_run; fi
      sync
      t0=$(now)
      "${contender_fn[$label]}" || { echo "$label failed" >&2; exit 1; }
      t1=$(now)
      contender_times[$label]+=" $(calc "$t1 - $t0")"
      if [ "$i" = 1 ] && [ -n "$check" ] && [ "${contender_writes[$label]}" = writes ]; then
        bench_check "$label" "$check"
      fi
    done
  done
  rm -rf "$out"
}

contender_median() {  # LABEL
  local t
  for t in ${contender_times[$1]}; do echo "$t"; done | median
}

report() {
  local first=${contenders[0]} label base m
  base=$(contender_median "$first")
  for label in "${contenders[@]}"; do
    printf '%-22s runs (s):%s\n' "$label" "${contender_times[$label]}"
  done
  echo "medians; each one's time against that of $first (above 1: $first is faster):"
  for label in "${contenders[@]}"; do
    m=$(contender_median "$label")
    printf 'median %-22s %8.3f s  %7.3fx %s\n' "$label" "$m" "$(calc "$m / $base")" "$first"
  done
}
