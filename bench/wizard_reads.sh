#!/usr/bin/env bash
# Bytes the wizard reads from the archive volumes while it installs, under
# Wine, against the volumes' size: every read of the installing processes
# counted with strace. Two sets made by `bck create` with their checksum lists:
# the system's archive on one volume, and on several volumes lying together
# (a CD or a folder). A count, not a time: one installation of each.
#
#   bench/wizard_reads.sh [LINUX_BUILD_DIR] [WIN64_BUILD_DIR] [WORK_DIR]
#
# The build folders default to build/linux-release and build/win64 (built in
# full: setup.exe, the driver and the stand-ins of the scenario tests); WORK_DIR
# (default: a new temporary folder, removed at the end) holds the data set,
# the two installation sets and a Wine prefix of the benchmark's own, on an
# Xvfb display of its own, both stopped at the end. Environment: DATA_MB
# (default 20), VOLUME_BYTES (default 1457664, a floppy's: the several volumes' size).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

linux=$(cd "${1:-$bench_root/build/linux-release}" && pwd)
win=$(cd "${2:-$bench_root/build/win64}" && pwd)
bench_workdir "${3:-}"
bck=$linux/tools/bck/bck
data_mb=${DATA_MB:-20}
volume_bytes=${VOLUME_BYTES:-1457664}
bench_need wine wineserver Xvfb strace
source "$bench_root/bench/wizard_sets.sh"
wizard_need_programs
wizard_prefix

echo "data set: $data_mb MB in $work/data"
rm -rf "$work/data" "$work/one" "$work/several"
"$linux/bench/make_dataset" "$work/data" "$data_mb"
wizard_programs
programs=("$work/programs/DEMO.exe" "$work/programs/Ordem.exe" "$work"/data/d*/*)
wizard_set "$work/one" "${programs[@]}"
wizard_set "$work/several" --volume-size="$volume_bytes" "${programs[@]}"

# The volumes of a set: the archives' first volumes and their continuations.
is_volume() { [[ $1 =~ \.(BCK|[0-9][0-9][0-9])$ ]]; }

for kind in one several; do
  set_dir=$work/$kind
  wizard_uninstalled
  # -y names each read's file; the bytes are what each read returned. One
  # log a thread (-ff): no read is split between the lines of two threads.
  rm -f "$work"/strace.log.*
  wizard_install "$set_dir" strace -ff -qq -y -s 0 -e trace=read,pread64,readv,preadv,preadv2 \
    -o "$work/strace.log" || exit 1
  size=0 count=0
  for f in "$set_dir"/*; do
    is_volume "$f" || continue
    size=$((size + $(stat -c %s "$f")))
    count=$((count + 1))
  done
  read_bytes=$(awk -v dir="$(readlink -f "$set_dir")/" '
    match($0, /^(read|pread64|readv|preadv|preadv2)\([0-9]+<[^>]*>/) {
      path = substr($0, RSTART, RLENGTH); sub(/^[^<]*</, "", path); sub(/>$/, "", path)
      if (index(path, dir) != 1 || path !~ /\.(BCK|[0-9][0-9][0-9])$/) next
      n = $NF; if (n ~ /^[0-9]+$/) total += n
    }
    END { printf "%d", total }' "$work"/strace.log.*)
  printf '%-8s set: %d volumes, %d bytes; read %d bytes of them during the installation: %.3fx their size\n' \
    "$kind" "$count" "$size" "$read_bytes" "$(calc "$read_bytes / $size")"
done
rm -rf "$work/data" "$work/programs" "$work/one" "$work/several" "$work"/strace.log.*
