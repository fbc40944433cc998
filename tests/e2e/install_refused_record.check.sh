target=$WINEPREFIX/drive_c/Quentaro/DEMO
release_file "$target/SYSARQ.DB"
[ "$(record_field "$target/SYSARQ.DB" "company name")" = "Loja Antiga Ltda" ] || fail "the old record changed"
[ -z "$(ls "$target" | grep -i '\.~cp$')" ] || fail "a partial copy was left in the target"
same_file "$PAYLOAD/system/dados.dat" "$target/dados.dat"
