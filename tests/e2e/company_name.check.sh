# The company name as typed, leading blanks kept; the shell entries were made
# although disk 1 never came back.
target=$WINEPREFIX/drive_c/Quentaro/DEMO
# The five blanks refused before stay in the box, and "  ACME" was typed after them.
[ "$(record_field "$target/SYSARQ.DB" "company name")" = "       ACME" ] || fail "company name"
stop_progman_recorder "$work/progman.log"
grep -q 'CreateGroup' "$work/progman.log" || fail "no Program Manager group"
[ -f "$DESKTOP/Sistema de Demonstracao.lnk" ] || fail "no desktop shortcut"
