target=$WINEPREFIX/drive_c/Quentaro/DEMO
kept=$(find "$target" -maxdepth 1 -type d -name 'Arquivos anteriores 20??-??-?? ??.??')
[ "$(cat "$target/antigo.dll")" = old ] || fail "antigo.dll did not stay where it was"
[ -n "$kept" ] && [ -f "$kept/SYSARQ.DB" ] || fail "the previous record was not kept in a dated folder"
[ ! -e "$kept/antigo.dll" ] || fail "antigo.dll was moved"
log=$(newest_log 'Setup DEMO *.log')
grep -q "Arquivos anteriores guardados em C:.Quentaro.DEMO.Arquivos anteriores " "$log" || fail "the log does not name the kept files' folder"
target=$WINEPREFIX/drive_c/Quentaro/DEMO
for f in DEMO.exe Ordem.exe dados.dat; do same_file "$PAYLOAD/system/$f" "$target/$f"; done
[ "$(record_field "$target/SYSARQ.DB" "company name")" = "Loja Antiga Ltda" ] || fail "the record lost its company"
[ ! -e "$DESKTOP/Sistema de Demonstracao.lnk" ] || fail "a desktop shortcut despite /NOICONS"
[ ! -e "$START_MENU/Quentaro Ltda" ] || fail "a Program Manager group despite /NOICONS"
