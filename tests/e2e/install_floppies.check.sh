# Every volume's data arrived; no language files, so "intl" stays empty.
target=$WINEPREFIX/drive_c/Quentaro/DEMO
for f in DEMO.exe DEMO.hlp Ordem.exe dados.dat; do same_file "$PAYLOAD/system/$f" "$target/$f"; done
same_file "$PAYLOAD/engine/fbclient.dll" "$target/fbclient.dll"
[ -d "$target/intl" ] && [ -z "$(ls -A "$target/intl")" ] || fail "intl is not an empty folder"
