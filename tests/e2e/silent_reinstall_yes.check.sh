target=$WINEPREFIX/drive_c/Quentaro/DEMO
for f in DEMO.exe Ordem.exe dados.dat; do same_file "$PAYLOAD/system/$f" "$target/$f"; done
[ "$(record_field "$target/SYSARQ.DB" "company name")" = "Loja Antiga Ltda" ] || fail "the record lost its company"
[ ! -e "$DESKTOP/Sistema de Demonstracao.lnk" ] || fail "a desktop shortcut despite /NOICONS"
[ ! -e "$START_MENU/Quentaro Ltda" ] || fail "a Program Manager group despite /NOICONS"
