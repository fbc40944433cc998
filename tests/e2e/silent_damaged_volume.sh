# A set with its checksum lists whose system archive spans volumes, one of
# them damaged without a change of size: a byte of dados.dat's data changed in
# the last volume.
source "$here/install_set.sh"
make_install_set --volume-size=20000
last=$(ls "$SET"/DEMO.0[0-9][0-9] | sort | tail -n 1)
size=$(stat -c %s "$last")
printf '\xff\xff\xff\xff' | dd of="$last" bs=1 seek=$((size / 2)) conv=notrunc 2>/dev/null
echo "${last##*/}" >"$work/damaged_volume"
rm -f "$WINEPREFIX/drive_c/damaged.log"
