log=$WINEPREFIX/drive_c/bad_switch.log
cat "$log"
grep -q 'ERRO Linha de comando: /NOSUCHSWITCH: Opção desconhecida' "$log" || fail "the log does not name the switch"
grep -q 'Código de saída: 1' "$log" || fail "the log has no exit code"
rm -f "$log"
