# Both answers to the abandon question are in the run's log.
source "$here/install_set.sh"
log=$(newest_log 'Setup DEMO *.log')
[ -n "$log" ] || fail "no log of the run"
tr -d '\r' <"$log" >"$work/run.log"
for answer in não sim; do
  grep -q "Pergunta (Instalação): Confirma o abandono da instalação? Resposta: $answer\$" "$work/run.log" ||
    fail "the log does not tell the abandon question answered \"$answer\""
done
