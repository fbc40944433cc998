# Byte for byte and date for date, with nothing of the new installation.
same_tree "$WINEPREFIX/drive_c/Quentaro/DEMO" "$work/previous"
[ ! -e "$WINEPREFIX/drive_c/campos.txt" ] || fail "campos.txt left at the root of C:"
[ ! -s "$work/progman.log" ] || fail "Program Manager got commands"
# The run's log, as a support line reads it (the newest in the user's
# temporary folder), without its line ends.
log=$(newest_log 'Setup DEMO *.log')
[ -n "$log" ] || fail "no log of the run"
tr -d '\r' <"$log" >"$work/run.log"
cat "$work/run.log"
# Each step of the take-back: the new files removed, the previous ones put
# back, and the previous installation whole again. Its log stayed in place.
for line in 'Desfazendo a instalação em C:\\Quentaro\\DEMO$' 'Arquivo removido: C:\\Quentaro\\DEMO\\SYSARQ.DB$' \
  'Arquivo recolocado: C:\\Quentaro\\DEMO\\DEMO.exe$' 'Arquivo recolocado: C:\\Quentaro\\DEMO\\intl\\fbintl.dll$' \
  'Instalação anterior recolocada em C:\\Quentaro\\DEMO$'; do
  grep -q "$line" "$work/run.log" || fail "the log has no line \"$line\""
done
if grep 'recolocado: .*Setup DEMO' "$work/run.log"; then fail "the previous log was moved"; fi
