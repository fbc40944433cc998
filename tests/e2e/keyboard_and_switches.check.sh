target=$WINEPREFIX/drive_c/Quentaro/DEMO
[ "$(record_field "$target/SYSARQ.DB" "company name")" = "Pecas Sao Joao Ltda" ] || fail "target record"
same_file "$PAYLOAD/system/dados.dat" "$target/dados.dat"
