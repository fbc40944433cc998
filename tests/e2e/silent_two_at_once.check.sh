# Both runs at the same moment; the ordering tool's two seconds keep the first
# one's installation going while the second reads the record.
for n in 1 2; do
  timeout -k 5 80 "$QS_WINE_LOADER" 'D:\setup.exe' /VERYSILENT /SUPPRESSMSGBOXES /NOICONS "/LOG=C:\\together$n.log" \
    </dev/null >/dev/null 2>&1 &
  eval "pid$n=\$!"
done
rc1=0 rc2=0
wait "$pid1" || rc1=$?
wait "$pid2" || rc2=$?
echo "exit codes: $rc1 $rc2"
case "$rc1 $rc2" in
  "0 6") winner=1 loser=2 ;;
  "6 0") winner=2 loser=1 ;;
  *) for n in 1 2; do cat "$WINEPREFIX/drive_c/together$n.log"; done; fail "exit codes $rc1 and $rc2, not 0 and 6" ;;
esac
target=$WINEPREFIX/drive_c/Quentaro/DEMO
for f in DEMO.exe Ordem.exe dados.dat; do same_file "$PAYLOAD/system/$f" "$target/$f"; done
log=$WINEPREFIX/drive_c/together$loser.log
cat "$log"
grep -q 'ERRO Instalação simultânea: DEMO: Outra instalação deste sistema está em andamento' "$log" ||
  fail "the second run's log does not say why it ended"
grep -q 'Código de saída: 6' "$log" || fail "the second run's log has no exit code 6"
! grep -q 'Destino: \|Arquivo gravado' "$log" || fail "the second run went on after the record"
grep -q 'Código de saída: 0' "$WINEPREFIX/drive_c/together$winner.log" || fail "the first run's log has no exit code 0"
