target=$WINEPREFIX/drive_c/Quentaro/DEMO
for f in DEMO.exe Ordem.exe dados.dat grande.dat; do same_file "$PAYLOAD/system/$f" "$target/$f"; done
[ -z "$(find "$target" -maxdepth 1 -name '~instalacao*')" ] || fail "a set-aside folder or the journal was left"
