# The previous record's columns survive the merge; the old files are gone,
# replaced by the archive's; the sub-folders and their files stay.
target=$WINEPREFIX/drive_c/Quentaro/DEMO
[ ! -e "$target/antigo.dll" ] || fail "an old file stayed"
# Without a list of installed files, every previous file is kept, in one
# dated folder inside the target, bytes and dates.
kept=$(find "$target" -maxdepth 1 -type d -name 'Arquivos anteriores 20??-??-?? ??.??')
[ -n "$kept" ] || { ls -la "$target"; fail "no folder of kept files"; }
[ "$(cat "$kept/Notas Fiscais 2026.dat")" = "customer data" ] || fail "the data file was not kept"
[ "$(date -u -d @"$(mtime "$kept/Notas Fiscais 2026.dat")" +%F)" = 2026-01-05 ] || fail "the data file was redated"
[ "$(cat "$kept/antigo.dll")" = old ] || fail "antigo.dll was not kept"
[ ! -e "$target/Notas Fiscais 2026.dat" ] || fail "the data file is still in the folder"
same_file "$PAYLOAD/system/DEMO.exe" "$target/DEMO.exe"
[ "$(cat "$target/dados/cadastro.dat")" = keep ] || fail "a sub-folder's file is gone"
[ "$(record_field "$target/SYSARQ.DB" "company name")" = "Loja Antiga Ltda" ] || fail "company name"
[ "$(record_field "$target/SYSARQ.DB" "serial number")" = "99999999999" ] || fail "serial number"
# The previous installation's log stays in the folder, not among the kept
# files, and is the new installation's to remove.
[ "$(cat "$target/Setup DEMO 2026-01-05 10.11.00.log")" = "$(printf 'earlier log\r\n')" ] || fail "the previous log is gone"
[ ! -e "$kept/Setup DEMO 2026-01-05 10.11.00.log" ] || fail "the previous log was kept aside"
tr -d '\r' <"$UNINSTALL_DIR/Desinstalar.lst" | grep -q '	Setup DEMO 2026-01-05 10.11.00.log$' ||
  fail "the previous log is not in the list of installed files"
