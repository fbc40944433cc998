# A set whose system archive has a damaged entry: a byte of dados.dat's data
# changed in the one-volume archive.
source "$here/install_set.sh"
make_install_set
size=$(stat -c %s "$SET/DEMO.BCK")
printf '\xff\xff\xff\xff' | dd of="$SET/DEMO.BCK" bs=1 seek=$((size - 4000)) conv=notrunc 2>/dev/null
rm -f "$WINEPREFIX/drive_c/damaged.log"
# Without the checksum list the set check cannot see the damage: the restore finds it.
rm -f "$SET/DEMO.SUM"
