# Byte for byte and date for date, with nothing of the new installation.
same_tree "$WINEPREFIX/drive_c/Quentaro/DEMO" "$work/previous"
[ ! -e "$WINEPREFIX/drive_c/campos.txt" ] || fail "campos.txt left at the root of C:"
[ ! -s "$work/progman.log" ] || fail "Program Manager got commands"
