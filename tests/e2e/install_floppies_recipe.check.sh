# Every file of every disk arrived; the run's log shows each disk asked for
# at most twice (disk 1 once: after the last volume), none of the set's files
# looked for on a disk that cannot hold it, and the ordering tool's run.
target=$WINEPREFIX/drive_c/Quentaro/SISCOM
for f in SISCOM.exe SISCOM.hlp Ordem.exe; do same_file "$vendor/build/$f" "$target/$f"; done
for f in "$vendor"/data/*.dat; do same_file "$f" "$target/$(basename "$f")"; done
same_file "$vendor/engine/fbclient.dll" "$target/fbclient.dll"
same_file "$vendor/engine/fbintl.dll" "$target/intl/fbintl.dll"
log=$(newest_log 'Setup SISCOM *.log')
[ -n "$log" ] || fail "no log of the run"
tr -d '\r' <"$log" >"$work/run.log"
grep 'Pergunta\|Volume\|ERRO' "$work/run.log"
for n in 1 2 3; do
  asked=$(grep -c "Pergunta (Instalação): Coloque .*disco $n\b" "$work/run.log")
  [ "$asked" -le 2 ] || fail "disk $n was asked for $asked times"
done
! grep -q 'ERRO\|não encontrado' "$work/run.log" || fail "the log has an error"
grep -q 'Programa de ordenação terminou: código de saída 0' "$work/run.log" || fail "the ordering tool's end is not in the log"
grep -q 'Código de saída: 0$' "$work/run.log" || fail "exit code"
# The system stays out of the scenarios that follow in the prefix.
"$QS_WINE_LOADER" reg delete "$SISCOM_KEY" /f >/dev/null 2>&1 </dev/null || true
