# Nothing of the failed installation stays, and nothing reached the shell.
[ ! -e "$WINEPREFIX/drive_c/campos.txt" ] || fail "campos.txt left at the root of C:"
[ ! -s "$work/progman.log" ] || fail "Program Manager got commands"
[ -z "$(ls "$DESKTOP"/*.lnk 2>/dev/null)" ] || fail "a desktop shortcut was made"
