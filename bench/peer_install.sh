#!/usr/bin/env bash
# setup.exe against NSIS installers of the same payload, all silent in one
# Wine prefix: setup.exe installing a set made by `bck create`, and installers
# that Debian's makensis builds of the same files, compressed with zlib and
# with LZMA (64-bit stubs, each file on its own, as makensis does by default).
# Rounds interleaved; the medians and each one's against setup.exe's, and
# each installer's peak memory: the maximum resident set size of its own
# process (the Wine loader's, which becomes the program) as /usr/bin/time
# reports it, the median over the rounds against setup.exe's. Wine's
# CreateProcess detaches the programs it starts: the ordering tool that
# setup.exe starts is not counted, nor is the wineserver. Then
# the same from a slow medium (SLOW_RATE bytes a second, 4 MB/s by default)
# with the bytes each installer read from it, and `bck create` of the payload
# against `zip -9` of the same files (time and size, and the same bytes with
# --jobs=1 and --jobs=8).
#
#   bench/peer_install.sh [LINUX_BUILD_DIR] [WIN64_BUILD_DIR] [WORK_DIR]
#
# The build folders default to build/linux-release and build/win64 (built in
# full: setup.exe, sysarq.exe and the stand-ins of the scenario tests). Needs
# makensis (Debian's nsis), zip, strace and cc. Environment:
#   PAYLOAD   files (default): 2,000 files of 1 KiB and 40 MB of files from
#             4 KiB to 16 MiB; large: 300 MB of such files
#   RUNS      rounds (default 5); SLOW_RUNS rounds from the slow medium
#             (default 1; 0 leaves it out)
#   SLOW_RATE the slow medium's bytes a second (default 4000000)
#   OTHER_SETUP another setup.exe (an earlier build, say): installs the same
#             set in the rounds too, as "other setup.exe"
#   COUNTS=1  also one installation of each under strace -f -c and one under
#             a tracing wineserver: system calls and wineserver requests per file
#
# The slow medium: the installers' processes are started with a preloaded
# library (bench/slow_reads.c) that delays every read of a file of their set
# so that the reads go at the rate, as from one drive, and adds up their bytes.
# The page cache still serves the bytes: no seek time and no drive read-ahead
# are modelled, only the rate.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

linux=$(cd "${1:-$bench_root/build/linux-release}" && pwd)
win=$(cd "${2:-$bench_root/build/win64}" && pwd)
bench_workdir "${3:-}"
bck=$linux/tools/bck/bck
payload=${PAYLOAD:-files}
runs=${RUNS:-5}
slow_runs=${SLOW_RUNS:-1}
slow_rate=${SLOW_RATE:-4000000}
bench_need wine wineserver Xvfb makensis zip strace cc /usr/bin/time
source "$bench_root/bench/wizard_sets.sh"
wizard_need_programs
wizard_prefix

# The payload, in one folder (the installation restores file names only).
rm -rf "$work/data" "$work/payload" "$work/setup" "$work/nsis"
case $payload in
  files)
    "$linux/bench/make_dataset" --files=2000 "$work/data/small"
    "$linux/bench/make_dataset" "$work/data/mixed" 40
    ;;
  large) "$linux/bench/make_dataset" "$work/data/mixed" 300 ;;
  *) echo "PAYLOAD is files or large" >&2; exit 2 ;;
esac
mkdir -p "$work/payload"
find "$work/data" -type f -exec mv -t "$work/payload" {} +
rm -rf "$work/data"
files=$(find "$work/payload" -type f | wc -l)
echo "payload ($payload): $files files, $(du -sb "$work/payload" | cut -f1) bytes"

wizard_programs
wizard_set "$work/setup" "$work/programs/DEMO.exe" "$work/programs/Ordem.exe" "$work/payload"/*
echo "setup.exe set: DEMO.BCK $(stat -c %s "$work/setup/DEMO.BCK") bytes"

# The NSIS installers: the same files into one folder, nothing else.
nsis_target='C:\Peer'
make_nsis() {  # NAME COMPRESSOR [FILES...] (default: the programs and the payload)
  local name=$1 compressor=$2 f list=""
  shift 2
  [ $# -gt 0 ] || set -- "$work/programs/DEMO.exe" "$work/programs/Ordem.exe" "$work/payload/*"
  for f in "$@"; do list+="  File \"$f\""$'\n'; done
  mkdir -p "$work/nsis/$name"
  cat >"$work/nsis/$name.nsi" <<EOF
Unicode true
Target amd64-unicode
SetCompressor $compressor
Name "Peer"
OutFile "$work/nsis/$name/peer.exe"
RequestExecutionLevel user
SilentInstall silent
InstallDir "$nsis_target"
Section
  SetOutPath "\$INSTDIR"
$list
SectionEnd
EOF
  makensis -V1 "$work/nsis/$name.nsi" >/dev/null
  echo "NSIS $name installer: $(stat -c %s "$work/nsis/$name/peer.exe") bytes"
}
make_nsis zlib zlib
make_nsis lzma lzma

nsis_dir=$WINEPREFIX/drive_c/Peer
bench_before_run() {
  wizard_uninstalled
  rm -rf "$nsis_dir"
}
# WRAPPER (a command and its arguments) runs the installer's process. The
# stand-in of the ordering tool, which setup.exe starts and waits for, ends at
# once (QS_ORDEM_SECONDS=0): its time is the system's, and NSIS starts none.
install_setup() {  # [WRAPPER...]
  ln -sfn "${setup_set:-$work/setup}" "$WINEPREFIX/dosdevices/d:"
  QS_ORDEM_SECONDS=0 timeout -k 5 900 "$@" "$QS_WINE_LOADER" 'D:\setup.exe' /VERYSILENT /SUPPRESSMSGBOXES \
    "/LOG=C:\\setup-bench.log" >"$work/wine.log" 2>&1 </dev/null || { cat "$work/wine.log" >&2; return 1; }
}
install_nsis() {  # NAME [WRAPPER...]
  local name=$1
  shift
  ln -sfn "$work/nsis/$name" "$WINEPREFIX/dosdevices/d:"
  timeout -k 5 900 "$@" "$QS_WINE_LOADER" 'D:\peer.exe' /S "/D=$nsis_target" \
    >"$work/wine.log" 2>&1 </dev/null || { cat "$work/wine.log" >&2; return 1; }
}
# Both must have installed the payload, byte for byte.
check_installed() {  # LABEL DIR
  local f
  for f in "$work/payload"/*; do
    cmp -s "$f" "$2/${f##*/}" || { echo "$1 did not install ${f##*/} as it is" >&2; exit 1; }
  done
}
# Each round's peak memory in KiB, a line a run in $work/peak.NAME.
rm -f "$work"/peak.*
peak() { echo /usr/bin/time -f %M -a -o "$work/peak.$1"; }
run_setup() { install_setup $(peak setup); }
run_other_setup() { setup_set=$work/other install_setup $(peak other); }
run_nsis_zlib() { install_nsis zlib $(peak zlib); }
run_nsis_lzma() { install_nsis lzma $(peak lzma); }

contender "setup.exe" run_setup none
if [ -n "${OTHER_SETUP:-}" ]; then
  rm -rf "$work/other"
  cp -a "$work/setup" "$work/other"
  cp "$OTHER_SETUP" "$work/other/setup.exe"
  contender "other setup.exe" run_other_setup none
fi
contender "NSIS zlib" run_nsis_zlib none
contender "NSIS LZMA" run_nsis_lzma none
interleave "$runs"
report
peak_median() { median <"$work/peak.$1"; }
echo "peak memory (maximum resident set size of the installer's process), medians; against setup.exe's:"
for kind in setup ${OTHER_SETUP:+other} zlib lzma; do
  printf 'peak %-17s %8d KiB %6.1f MiB  %7.3fx setup.exe  runs (KiB): %s\n' \
    "$(case $kind in setup) echo setup.exe ;; other) echo other setup.exe ;; *) echo "NSIS $kind" ;; esac)" \
    "$(peak_median $kind)" "$(calc "$(peak_median $kind) / 1024")" \
    "$(calc "$(peak_median $kind) / $(peak_median setup)")" "$(tr '\n' ' ' <"$work/peak.$kind")"
done
bench_before_run
install_setup && check_installed setup.exe "$WINEPREFIX/drive_c/Quentaro/DEMO"
install_nsis zlib && check_installed "NSIS zlib" "$nsis_dir"

if [ "$slow_runs" -gt 0 ]; then
  echo "from a medium of $slow_rate bytes a second:"
  cc -shared -fPIC -O2 -o "$work/slow_reads.so" "$bench_root/bench/slow_reads.c" -ldl -lpthread
  # The wrapper that slows down a run's reads of SET_DIR.
  slow() {  # COUNT_FILE SET_DIR
    echo env LD_PRELOAD="$work/slow_reads.so" SLOW_READS_DIR="$2" SLOW_READS_RATE="$slow_rate" SLOW_READS_COUNT="$1"
  }
  run_slow_setup() { install_setup $(slow "$work/reads.setup" "$work/setup"); }
  run_slow_nsis_zlib() { install_nsis zlib $(slow "$work/reads.zlib" "$work/nsis/zlib"); }
  run_slow_nsis_lzma() { install_nsis lzma $(slow "$work/reads.lzma" "$work/nsis/lzma"); }
  rm -f "$work"/reads.*
  contenders=()
  contender "slow setup.exe" run_slow_setup none
  contender "slow NSIS zlib" run_slow_nsis_zlib none
  contender "slow NSIS LZMA" run_slow_nsis_lzma none
  interleave "$slow_runs"
  report
  for kind in setup zlib lzma; do
    printf 'read from the medium by %-5s: %d bytes a run\n' "$kind" \
      "$(awk -v runs="$slow_runs" '{ t += $1 } END { printf "%d", t / runs }' "$work/reads.$kind")"
  done
fi

if [ "${COUNTS:-0}" = 1 ]; then
  # Each installer also with the programs alone: what the payload's files
  # add, per file, is the difference.
  wizard_set "$work/bare" "$work/programs/DEMO.exe" "$work/programs/Ordem.exe"
  make_nsis bare zlib "$work/programs/DEMO.exe" "$work/programs/Ordem.exe"
  # The installer's processes under strace -f -c (calls, less those that only
  # wait, which follow the machine's load; stats: newfstatat),
  # then the wineserver requests of the run (the prefix's services' among
  # them) as a server of its own traces them (-d1: one line a request).
  count_calls() {  # INSTALL...
    bench_before_run
    # The prefix's server and services already running, as for every
    # installation of the rounds: their start is not counted.
    wineserver -p || true
    "$QS_WINE_LOADER" cmd /c exit >/dev/null 2>&1 </dev/null || true
    "$@" strace -f -c -o "$work/strace.txt"
    calls=$(awk '$NF != "total" && $NF !~ /^(futex|poll|ppoll|epoll_wait|epoll_pwait|select|pselect6|nanosleep|clock_nanosleep|sched_yield|wait4)$/ && $4 ~ /^[0-9]+$/ { t += $4 } END { print t + 0 }' "$work/strace.txt")
    stats=$(awk '$NF == "newfstatat" { print $4 }' "$work/strace.txt")
    bench_before_run
    wineserver -k || true
    wineserver -f -d1 2>"$work/server.txt" &
    sleep 1
    "$@"
    wineserver -k || true
    wait
    requests=$(grep -cE '^[0-9a-f]+: [a-z_]+\( ' "$work/server.txt" || true)
  }
  count_pair() {  # LABEL FULL_INSTALL BARE_INSTALL (each a command and its words)
    local label=$1 full_calls full_stats full_requests
    count_calls $2
    full_calls=$calls full_stats=${stats:-0} full_requests=$requests
    count_calls $3
    printf '%-10s system calls but waits %d, %.1f a file (newfstatat %.1f); wineserver requests %d, %.1f a file\n' "$label" \
      "$full_calls" "$(calc "($full_calls - $calls) / $files")" "$(calc "($full_stats - ${stats:-0}) / $files")" \
      "$full_requests" "$(calc "($full_requests - $requests) / $files")"
  }
  install_bare_setup() { setup_set=$work/bare install_setup "$@"; }
  echo "counted (a file: against the same installer with the programs alone):"
  count_pair setup.exe install_setup install_bare_setup
  count_pair "NSIS zlib" "install_nsis zlib" "install_nsis bare"
fi

# The vendor's side: `bck create` of the payload on every core against `zip -9`
# of the same files (one core), time and size; and the same bytes on one
# thread and on eight.
echo "packing the payload ($(nproc) processors):"
run_bck_create() { "$bck" create "$out/p.BCK" "$work/payload"/* >/dev/null 2>&1; }
run_zip() { (cd "$work/payload" && zip -q -9 "$out/p.zip" ./*); }
contenders=()
contender "bck create" run_bck_create none
contender "zip -9" run_zip none
interleave "$runs"
report
mkdir -p "$work/pack"
"$bck" create "$work/pack/one.BCK" --jobs=1 "$work/payload"/* >/dev/null 2>&1
"$bck" create "$work/pack/eight.BCK" --jobs=8 "$work/payload"/* >/dev/null 2>&1
(cd "$work/payload" && zip -q -9 "$work/pack/p.zip" ./*)
printf 'sizes: bck create %d bytes, zip -9 %d bytes (%.3fx); --jobs=1 and --jobs=8: %s\n' \
  "$(stat -c %s "$work/pack/one.BCK")" "$(stat -c %s "$work/pack/p.zip")" \
  "$(calc "$(stat -c %s "$work/pack/one.BCK") / $(stat -c %s "$work/pack/p.zip")")" \
  "$(cmp -s "$work/pack/one.BCK" "$work/pack/eight.BCK" && echo "the same bytes" || echo DIFFERENT)"
rm -rf "$work/pack"
