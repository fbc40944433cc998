log=$WINEPREFIX/drive_c/damaged.log
cat "$log"
grep -Eq '(ERRO|não gravado).*dados.dat' "$log" || fail "the log does not name the damaged entry"
grep -q 'Código de saída: 4' "$log" || fail "the log has no exit code 4"
rm -f "$log"
