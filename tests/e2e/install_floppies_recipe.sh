# A floppy set made by the README's recipe as written (its shell blocks, taken
# from the README): disk 1 holds setup.exe, SYSARQ.DB, config.exe, campos.txt,
# fire2.BCK, the checksum lists and the first volume; every further disk one
# volume. One disk is in the drive at a time: at each prompt the driver takes
# the disk in the drive out (its files leave D:) and puts the asked one in.
source "$here/install_set.sh"
vendor=$work/vendor
rm -rf "$vendor" "$work/disks"
mkdir -p "$vendor/set" "$vendor/build" "$vendor/data" "$vendor/engine" "$work/disks"
# The system's files as the vendor builds them, data enough for three disks.
cp "$STANDINS/standin.exe" "$vendor/build/SISCOM.exe"
cp "$STANDINS/Ordem.exe" "$vendor/build/Ordem.exe"
printf 'Ajuda do sistema\r\n' >"$vendor/build/SISCOM.hlp"
for i in $(seq 1 36); do pattern $((i + 10)) 100000 >"$vendor/data/arquivo$i.dat"; done
pattern 2 3000 >"$vendor/engine/fbintl.dll"
printf '<intl_module fbintl>\r\n' >"$vendor/engine/fbintl.conf"
pattern 3 2000 >"$vendor/engine/fbclient.dll"
touch -d '2021-06-15 10:20:31' "$vendor"/build/* "$vendor"/data/* "$vendor"/engine/*
make_record "$vendor/set" SISCOM --title "Sistema Comercial"
# What an earlier run of this scenario registered.
SISCOM_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quentaro SISCOM'
"$QS_WINE_LOADER" reg delete "$SISCOM_KEY" /f >>"$work/prepare.log" 2>&1 </dev/null
cp "$STANDINS/standin.exe" "$vendor/set/config.exe"
printf 'CODIGO\r\nNOME\r\n' >"$vendor/set/campos.txt"
cp "$build/win32/setup.exe" "$vendor/set/setup.exe"

# The README's blocks: the engine's archive first (the recipe measures it),
# then the system's archive over floppies; `bck` is the built bck.exe.
bck() { "$QS_WINE_LOADER" "$build/tools/bck/bck.exe" "$@" </dev/null >>"$work/prepare.log" 2>&1; }
awk '/^ *```sh$/ { block = ""; inside = 1; next }
     /^ *```$/ { if (inside && block ~ /set\/fire2.BCK engine/) print block; inside = 0; next }
     inside { sub(/^   /, ""); block = block $0 "\n" }' "$here/../../README.md" >"$vendor/engine.sh"
awk '/^ *```sh$/ { block = ""; inside = 1; next }
     /^ *```$/ { if (inside && block ~ /stat -c %s/) print block; inside = 0; next }
     inside { sub(/^   /, ""); block = block $0 "\n" }' "$here/../../README.md" >"$vendor/recipe.sh"
[ -s "$vendor/engine.sh" ] && [ -s "$vendor/recipe.sh" ] || { echo "no floppy recipe in the README"; exit 1; }
(cd "$vendor" && set -e && source ./engine.sh && source ./recipe.sh) || { echo "the recipe did not run"; exit 1; }
[ -f "$vendor/set/SISCOM.003" ] || { echo "the set does not span three disks"; ls -l "$vendor/set"; exit 1; }

# Onto the disks: disk 1 into the drive, each further volume a disk of its own.
rm -f "$SET"/*
disk1=0
for f in setup.exe SYSARQ.DB config.exe campos.txt fire2.BCK fire2.SUM SISCOM.BCK SISCOM.SUM; do
  disk1=$((disk1 + ($(stat -c %s "$vendor/set/$f") + 511) / 512 * 512))
  mv "$vendor/set/$f" "$SET/"
done
[ "$disk1" -le 1457664 ] || { echo "disk 1 holds $disk1 bytes"; exit 1; }
DISK_COUNT=1
for v in "$vendor"/set/SISCOM.0*; do
  n=$((10#${v##*.}))
  [ "$(stat -c %s "$v")" -le 1457664 ] || { echo "$v does not fit a disk"; exit 1; }
  mkdir -p "$work/disks/$n"
  mv "$v" "$work/disks/$n/"
  DISK_COUNT=$n
done
[ "$DISK_COUNT" = 3 ] || { echo "the set spans $DISK_COUNT disks, the scenario three"; exit 1; }
[ -z "$(ls "$vendor/set")" ] || { echo "files of the set left over: $(ls "$vendor/set")"; exit 1; }
export DISKS
DISKS=$(winpath "$work/disks")
rm -rf "$START_MENU/Quentaro Ltda" "$WINEPREFIX/drive_c/campos.txt"
rm -f "$DESKTOP"/*.lnk
