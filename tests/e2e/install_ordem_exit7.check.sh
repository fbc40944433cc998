# The tool's start (program and folder), then its end with exit code 7 as a
# warning, and the run's own exit code 0.
log=$(newest_log 'Setup DEMO *.log')
[ -n "$log" ] || fail "no log of the run"
tr -d '\r' <"$log" >"$work/run.log"
grep 'ordenação' "$work/run.log"
grep -q 'Programa de ordenação iniciado: C:\\Quentaro\\DEMO\\Ordem.exe (pasta C:\\Quentaro\\DEMO)$' "$work/run.log" ||
  fail "the log does not tell the tool's start"
grep -q 'AVISO Programa de ordenação terminou com o código de saída 7 ([0-9]*,[0-9] s); a instalação continua$' \
  "$work/run.log" || fail "the log does not tell the tool's exit code 7"
grep -q 'Código de saída: 0$' "$work/run.log" || fail "the run's exit code is not 0"
