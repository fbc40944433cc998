stop_progman_recorder "$work/progman.log"
target=$WINEPREFIX/drive_c/Quentaro/DEMO
for f in DEMO.exe DEMO.hlp Ordem.exe dados.dat; do same_file "$PAYLOAD/system/$f" "$target/$f"; done
[ "$(record_field "$target/SYSARQ.DB" "company name")" = "Padaria Pao Quente Ltda" ] || fail "target record"
