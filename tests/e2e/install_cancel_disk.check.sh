# The set's record byte for byte, its date too.
cmp -s "$work/set-record" "$SET/SYSARQ.DB" || fail "the cancelled run changed the set's SYSARQ.DB"
[ "$(mtime "$work/set-record")" -eq "$(mtime "$SET/SYSARQ.DB")" ] || fail "the set's SYSARQ.DB was written again"
[ -z "$(ls "$SET" | grep -i '\.~cp$')" ] || fail "a partial copy was left in the set"
# Nothing after the restore happened: no ordering tool, no shell entries.
[ ! -e "$WINEPREFIX/drive_c/Quentaro/DEMO/ordem.marker" ] || fail "Ordem ran"
[ ! -e "$START_MENU/Quentaro Ltda" ] || fail "a Program Manager group was made"
[ -z "$(ls "$DESKTOP"/*.lnk 2>/dev/null)" ] || fail "a desktop shortcut was made"
# The run's log, as a support line reads it (the newest in the user's
# temporary folder), without its line ends.
log=$(newest_log 'Setup DEMO *.log')
[ -n "$log" ] || fail "no log of the run"
tr -d '\r' <"$log" >"$work/run.log"
cat "$work/run.log"
# The cancel as a cancel, not an error; the volume opened and its drive; the
# take-back.
for line in '^.\{20\}Volume aberto: D:\\DEMO.BCK (disquete ou disco removível)$' 'Cancelada pelo usuário no pedido do disco de D:\\DEMO.002$' \
  'Desfazendo a instalação em C:\\Quentaro\\DEMO$' 'Instalação nova desfeita: C:\\Quentaro\\DEMO removida$' \
  'Código de saída: 5$'; do
  grep -q "$line" "$work/run.log" || fail "the log has no line \"$line\""
done
if grep 'ERRO\|não gravado' "$work/run.log"; then fail "the cancel is logged as a failure"; fi
