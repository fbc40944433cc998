target=$WINEPREFIX/drive_c/Quentaro/DEMO
[ "$(record_field "$target/SYSARQ.DB" "company name")" = "Nova Razao Ltda" ] || fail "target record"
[ "$(record_field "$SET/SYSARQ.DB" "company name")" = "Padaria Pao Quente Ltda" ] || fail "the set's record changed"
[ -z "$(ls "$SET" | grep -i '\.~cp$')" ] || fail "a partial copy was left in the set"
same_file "$PAYLOAD/system/dados.dat" "$target/dados.dat"
# The log says why the record stayed out of the set.
LC_ALL=C grep -aq 'no conjunto de instala.*sysarq.db (meio somente leitura)' "$target"/Setup*.log ||
  fail "the log does not say why the record was not written back"
# The volume opened, with its drive as Windows tells it.
grep -q 'Volume aberto: D:\\DEMO.BCK (CD ou DVD)' "$target"/Setup*.log || fail "the log does not name the CD"
