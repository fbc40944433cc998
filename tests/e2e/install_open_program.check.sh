# The user closed the program; the new files are in place.
target=$WINEPREFIX/drive_c/Quentaro/DEMO
[ ! -e "$OPEN_MARKER" ] || fail "the program is still running"
for f in DEMO.exe Ordem.exe dados.dat; do same_file "$PAYLOAD/system/$f" "$target/$f"; done
log=$(newest_log 'Setup DEMO *.log')
grep -q 'Programa aberto: C:.Quentaro.DEMO.DEMO.exe' "$log" || fail "the log does not name the open program"
