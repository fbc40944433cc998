# Nothing of the failed installation stays, and nothing reached the shell.
[ ! -e "$WINEPREFIX/drive_c/campos.txt" ] || fail "campos.txt left at the root of C:"
[ ! -s "$work/progman.log" ] || fail "Program Manager got commands"
[ -z "$(ls "$DESKTOP"/*.lnk 2>/dev/null)" ] || fail "a desktop shortcut was made"
# The run's log, as a support line reads it (the newest in the user's
# temporary folder), without its line ends.
log=$(newest_log 'Setup DEMO *.log')
[ -n "$log" ] || fail "no log of the run"
tr -d '\r' <"$log" >"$work/run.log"
cat "$work/run.log"
# The volume and its drive, the damaged file in the wizard's words with
# what did not decode (once), each step of the take-back; none of the
# restore's own English texts.
[ "$(grep -c 'ERRO .*dados.dat: arquivo danificado' "$work/run.log")" = 1 ] || fail "the damaged file is not told once"
[ "$(grep 'Mensagem: ' "$work/run.log" | grep -o 'dados.dat: arquivo danificado' | wc -l)" = 1 ] ||
  fail "the closing message does not name the damaged file once"
! grep -q 'Arquivo não gravado: ' "$work/run.log" || fail "the failure is told twice"
for line in '^.\{20\}Volume aberto: D:\\DEMO.BCK' \
  'ERRO Restauração de arquivos: C:\\Quentaro\\DEMO\\dados.dat: arquivo danificado (bloco comprimido inválido)$' \
  'Desfazendo a instalação em C:\\Quentaro\\DEMO$' 'Instalação nova desfeita: C:\\Quentaro\\DEMO removida$' \
  'Código de saída: 4$'; do
  grep -q "$line" "$work/run.log" || fail "the log has no line \"$line\""
done
if grep -Ei 'error|cannot|checksum|no such' "$work/run.log"; then fail "English in the log"; fi
