#!/usr/bin/env bash
# The main job: builds everything, shows the record tool on a demo record and
# runs the wizard on a demo installation set under Wine.
#
# With a display ($DISPLAY set) the wizard opens there; without one it runs on
# a virtual display, walks through its pages and saves pictures of them into
# build/demo/. Wine's files stay in build/demo/wineprefix.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset linux-debug >/dev/null
cmake --build --preset linux-debug -j "$(nproc)"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$(nproc)" --target setup qsdrive standin ordem_standin

demo=$PWD/build/demo
set_dir=$demo/set
rm -rf "$set_dir"
mkdir -p "$set_dir"

# The installation set (see "Preparing an installation set" in README.md): the record, the wizard,
# the maintenance program, the field list and the two archives. Small stand-in
# programs take the place of the system's own.
sysarq=build/linux-debug/tools/sysarq/sysarq
bck=build/linux-debug/tools/bck/bck
standins=build/win64/tests/e2e
"$sysarq" make "$set_dir/SYSARQ.DB" --system DEMO --company "Padaria Pão Quente Ltda" \
  --title "Sistema de Demonstração" --serial 00012345678
"$sysarq" show "$set_dir/SYSARQ.DB"
cp build/win64/win32/setup.exe "$set_dir/"
cp "$standins/standin.exe" "$set_dir/config.exe"
printf 'CODIGO\r\nNOME\r\nENDERECO\r\n' >"$set_dir/campos.txt"

payload=$demo/payload
rm -rf "$payload"
mkdir -p "$payload/system" "$payload/engine"
cp "$standins/standin.exe" "$payload/system/DEMO.exe"
cp "$standins/Ordem.exe" "$payload/system/Ordem.exe"
printf 'Ajuda do Sistema de Demonstra\xe7\xe3o\r\n' >"$payload/system/DEMO.hlp"
for i in $(seq 1 3000); do echo "$i;Cliente $i;Rua das Flores, $i;Sao Paulo"; done >"$payload/system/clientes.dat"
head -c 20000 /dev/urandom >"$payload/engine/fbintl.dll"
printf '<intl_module fbintl>\r\n' >"$payload/engine/fbintl.conf"
head -c 20000 /dev/urandom >"$payload/engine/fbclient.dll"
# The system's archive in volumes of 64 KiB (DEMO.BCK, DEMO.002, ...), all in
# the set's folder; the engine's archive in one.
"$bck" create "$set_dir/DEMO.BCK" --volume-size=65536 --title="Sistema de Demonstração" "$payload"/system/*
"$bck" create "$set_dir/fire2.BCK" "$payload"/engine/*
"$bck" list "$set_dir/DEMO.BCK"
ls -l "$set_dir"

wine_sh=tests/wine/wine.sh
prefix=$demo/wineprefix
trap 'bash "$wine_sh" kill "$prefix"' EXIT
if [ -n "${DISPLAY:-}" ]; then
  QS_KEEP_DISPLAY=1 bash "$wine_sh" init "$prefix"
  rm -rf "$prefix/drive_c/Quentaro"
  ln -sfn "$set_dir" "$prefix/dosdevices/d:"
  echo "The wizard runs on $DISPLAY; it installs into $prefix/drive_c/Quentaro."
  # setup.exe takes its own folder, drive D:, as the installation set.
  QS_KEEP_DISPLAY=1 bash "$wine_sh" run "$prefix" 'D:\setup.exe'
else
  bash "$wine_sh" init "$prefix"
  ln -sfn "$set_dir" "$prefix/dosdevices/d:"
  eval "$(bash "$wine_sh" env "$prefix")"
  winpath() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }
  QS_SETUP='D:\setup.exe' QS_SHOTS=$(winpath "$demo") \
    "$QS_WINE_LOADER" build/win64/tests/e2e/qsdrive.exe "$(winpath scripts/demo.qsd)" >"$demo/drive.log" 2>&1 </dev/null || {
    cat "$demo/drive.log"
    exit 1
  }
  for bmp in "$demo"/*.bmp; do
    convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
  done
  echo "No display: pictures of the wizard are in $demo:"
  ls "$demo"/*.png
fi
echo "Installed into $prefix/drive_c/Quentaro/DEMO:"
ls -lR "$prefix/drive_c/Quentaro/DEMO" 2>/dev/null || echo "(nothing installed)"
