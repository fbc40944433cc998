log=$WINEPREFIX/drive_c/damaged.log
cat "$log"
volume=$(cat "$work/damaged_volume")
grep -q "ERRO .*$volume: volume danificado" "$log" || fail "the log does not name the damaged volume $volume"
grep -q 'Código de saída: 4' "$log" || fail "the log has no exit code 4"
[ ! -e "$WINEPREFIX/drive_c/Quentaro/DEMO" ] || fail "the installation was not taken back"
rm -f "$log"
