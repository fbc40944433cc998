# The previous record's columns survive the merge; the old files are gone,
# replaced by the archive's; the sub-folders and their files stay.
target=$WINEPREFIX/drive_c/Quentaro/DEMO
[ ! -e "$target/antigo.dll" ] || fail "an old file stayed"
# The data no installation wrote stays where it was, bytes and dates.
[ "$(cat "$target/Notas Fiscais 2026.dat")" = "customer data" ] || fail "the data file moved"
[ "$(date -u -d @"$(mtime "$target/Notas Fiscais 2026.dat")" +%F)" = 2026-01-05 ] || fail "the data file was redated"
[ "$(cat "$target/dados/cadastro.dat")" = keep ] || fail "a sub-folder's file is gone"
[ "$(date -u -d @"$(mtime "$target/dados/cadastro.dat")" +%F)" = 2026-01-05 ] || fail "the sub-folder's file was redated"
# The help file the customer changed is kept, alone, in one dated folder
# inside the target, bytes and date; the new one is in its place.
kept=$(find "$target" -maxdepth 1 -type d -name 'Arquivos anteriores 20??-??-?? ??.??')
[ -n "$kept" ] || { ls -la "$target"; fail "no folder of kept files"; }
[ "$(cat "$kept/DEMO.hlp")" = "the help as the customer edited it" ] || fail "the changed help file was not kept"
[ "$(date -u -d @"$(mtime "$kept/DEMO.hlp")" +%F)" = 2026-01-04 ] || fail "the kept file was redated"
[ "$(ls "$kept")" = DEMO.hlp ] || fail "other files kept: $(ls "$kept")"
same_file "$PAYLOAD/system/DEMO.hlp" "$target/DEMO.hlp"
same_file "$PAYLOAD/system/DEMO.exe" "$target/DEMO.exe"
log=$(newest_log 'Setup DEMO *.log')
grep -q "Arquivo guardado: C:.Quentaro.DEMO.Arquivos anteriores .*DEMO.hlp" "$log" || fail "the log does not name the kept file"
[ "$(record_field "$target/SYSARQ.DB" "company name")" = "Loja Antiga Ltda" ] || fail "company name"
[ "$(record_field "$target/SYSARQ.DB" "serial number")" = "99999999999" ] || fail "serial number"
# The previous installation's log stays in the folder, not among the kept
# files, and is the new installation's to remove.
[ "$(cat "$target/Setup DEMO 2026-01-05 10.11.00.log")" = "$(printf 'earlier log\r\n')" ] || fail "the previous log is gone"
[ ! -e "$kept/Setup DEMO 2026-01-05 10.11.00.log" ] || fail "the previous log was kept aside"
tr -d '\r' <"$target/Desinstalar.lst" | grep -q '	Setup DEMO 2026-01-05 10.11.00.log$' ||
  fail "the previous log is not in the list of installed files"
