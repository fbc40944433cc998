# The new Ordem.exe never ran: no target at all, so no marker of it.
[ ! -e "$WINEPREFIX/drive_c/Quentaro/DEMO/ordem.marker" ] || fail "the rebuilt Ordem.exe ran"
log=$(newest_log 'Setup DEMO *.log')
[ -n "$log" ] || fail "no log"
cat "$log"
grep -q 'ERRO .*D:\\DEMO.SUM: a assinatura do conjunto de instalação não confere: a lista de verificação foi alterada' \
  "$log" || fail "the log does not say which check failed"
grep -q 'Código de saída: 3' "$log" || fail "the log has no exit code 3"
