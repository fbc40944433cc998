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
standins=$win/tests/e2e
for f in "$win/win32/setup.exe" "$win/tools/sysarq/sysarq.exe" "$standins/qsdrive.exe" "$standins/standin.exe" \
  "$standins/Ordem.exe"; do
  [ -f "$f" ] || { echo "missing $f (cmake --build --preset win64)" >&2; exit 1; }
done

bench_wine_prefix
user=$(ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -n 1)
start_menu="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"

echo "data set: $data_mb MB in $work/data"
rm -rf "$work/data" "$work/programs" "$work/one" "$work/several"
"$linux/bench/make_dataset" "$work/data" "$data_mb"
mkdir -p "$work/programs"
cp "$standins/standin.exe" "$work/programs/DEMO.exe"
cp "$standins/Ordem.exe" "$work/programs/Ordem.exe"
printf 'fbintl\r\n' >"$work/programs/fbintl.dll"
printf '<intl_module fbintl>\r\n' >"$work/programs/fbintl.conf"
for kind in one several; do
  set_dir=$work/$kind
  mkdir -p "$set_dir"
  cp "$win/win32/setup.exe" "$standins/standin.exe" "$set_dir/"
  mv "$set_dir/standin.exe" "$set_dir/config.exe"
  printf 'CODIGO\r\nNOME\r\n' >"$set_dir/campos.txt"
  "$QS_WINE_LOADER" "$win/tools/sysarq/sysarq.exe" make "$(windows_path "$set_dir/SYSARQ.DB")" --system DEMO \
    --company "Padaria Pao Quente Ltda" --title "Sistema de Demonstracao" --serial 00012345678 \
    >"$work/wine.log" 2>&1 </dev/null
  volumes=()
  [ $kind = one ] || volumes=(--volume-size="$volume_bytes")
  "$bck" create "$set_dir/DEMO.BCK" --coding=ec2 "${volumes[@]}" "$work/programs/DEMO.exe" \
    "$work/programs/Ordem.exe" "$work"/data/d*/* >/dev/null 2>&1
  "$bck" create "$set_dir/fire2.BCK" --coding=ec2 "$work/programs"/fbintl.* >/dev/null 2>&1
done

# The volumes of a set: the archives' first volumes and their continuations.
is_volume() { [[ $1 =~ \.(BCK|[0-9][0-9][0-9])$ ]]; }

for kind in one several; do
  set_dir=$work/$kind
  rm -rf "$WINEPREFIX/drive_c/Quentaro" "$start_menu/Quentaro Ltda" "$WINEPREFIX/drive_c/campos.txt"
  rm -f "$WINEPREFIX/drive_c/users/$user/Desktop"/*.lnk
  ln -sfn "$set_dir" "$WINEPREFIX/dosdevices/d:"
  # -y names each read's file; the bytes are what each read returned. One
  # log a thread (-ff): no read is split between the lines of two threads.
  rm -f "$work"/strace.log.*
  QS_SETUP='D:\setup.exe' QS_SHOTS=$(windows_path "$work") timeout -k 5 900 \
    strace -ff -qq -y -s 0 -e trace=read,pread64,readv,preadv,preadv2 -o "$work/strace.log" \
    "$QS_WINE_LOADER" "$standins/qsdrive.exe" "$(windows_path "$bench_root/bench/wizard_install.qsd")" \
    >"$work/drive.log" 2>&1 </dev/null || { cat "$work/drive.log" >&2; exit 1; }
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
