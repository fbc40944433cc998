# The previous record's columns survive the merge; the old files are gone,
# replaced by the archive's; the sub-folders and their files stay.
target=$WINEPREFIX/drive_c/Quentaro/DEMO
[ ! -e "$target/antigo.dll" ] || fail "an old file stayed"
same_file "$PAYLOAD/system/DEMO.exe" "$target/DEMO.exe"
[ "$(cat "$target/dados/cadastro.dat")" = keep ] || fail "a sub-folder's file is gone"
[ "$(record_field "$target/SYSARQ.DB" "company name")" = "Loja Antiga Ltda" ] || fail "company name"
[ "$(record_field "$target/SYSARQ.DB" "serial number")" = "99999999999" ] || fail "serial number"
