# This set's data, none of the other set's.
target=$WINEPREFIX/drive_c/Quentaro/DEMO
for f in DEMO.exe DEMO.hlp Ordem.exe dados.dat; do same_file "$PAYLOAD/system/$f" "$target/$f"; done
