refused=$WINEPREFIX/drive_c/desinstalar_recusada.log
log=$(uninstall_log)
cat "$refused"
for line in 'Programa aberto: C:.Quentaro.DEMO.Relatorio.exe' \
  'ERRO .*C:.Quentaro.DEMO.Relatorio.exe: programa aberto; a desinstalação não fecha programas (/NOCLOSEAPPLICATIONS)' \
  'Resultado: programas do sistema abertos; nada foi removido' 'Código de saída: 3'; do
  grep -q "$line" "$refused" || fail "the refused run's log has no line \"$line\""
done
! grep -q 'Arquivo removido\|Registro removido' "$refused" || fail "the refused run removed something"
cat "$log"
grep -q 'Programa fechado pela desinstalação: C:.Quentaro.DEMO.Relatorio.exe' "$log" || fail "the log does not name the closed program"
grep -q 'Código de saída: 0' "$log" || fail "the log has no exit code 0"
[ ! -e "$OPEN_MARKER" ] || fail "the program is still running"
if "$QS_WINE_LOADER" reg query "$(uninstall_key)" >/dev/null 2>&1 </dev/null; then fail "the Uninstall key is left"; fi
