target=$WINEPREFIX/drive_c/Quentaro/DEMO
tr -d '\r' <"$target/ordem.marker" | grep -qx 'campos=yes' || fail "no campos.txt while Ordem ran"
same_file "$work/campos.orig" "$WINEPREFIX/drive_c/campos.txt"
[ -z "$(ls "$WINEPREFIX/drive_c" | grep -i 'campos.txt.~')" ] || fail "the set-aside field list was left at the root"
