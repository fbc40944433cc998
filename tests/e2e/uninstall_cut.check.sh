target=$WINEPREFIX/drive_c/Quentaro/DEMO
quiet_uninstall

# The processes of this prefix (not another Wine's on the machine) whose
# command line matches PATTERN.
prefix_pids() {
  local pid
  for pid in $(pgrep -f "$1"); do
    { tr '\0' '\n' <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"; } 2>/dev/null
  done
  return 0
}

# cut_short NAME FILE: runs the key's quiet command and ends the uninstaller by its
# process id as soon as FILE has been removed. FILE is watched without a
# pause: the cut comes right after its removal.
cut_short() {
  local name=$1 file=$2 i pids=""
  # shellcheck disable=SC2086
  timeout -k 5 100 "$QS_WINE_LOADER" "$program" $arguments >"$work/cut-$name.log" 2>&1 </dev/null &
  for i in $(seq 1000); do
    pids=$(prefix_pids 'Desinstalar\.exe')
    [ -z "$pids" ] || break
    sleep 0.01
  done
  [ -n "$pids" ] || fail "the uninstaller did not start for the cut $name"
  # shellcheck disable=SC2086
  while [ -e "$file" ]; do kill -0 $pids 2>/dev/null || fail "the uninstall ended before the point $name"; done
  # shellcheck disable=SC2086
  kill -9 $pids
  echo "cut $name"
  wait
  # What the next run needs is there: the key and the list it reads.
  "$QS_WINE_LOADER" reg query "$(uninstall_key)" >/dev/null 2>&1 </dev/null || fail "the key went with the cut $name"
  [ -f "$target/Desinstalar.lst" ] || fail "the list went with the cut $name"
  [ -f "$target/Desinstalar.exe" ] || fail "the uninstaller went with the cut $name"
}

# While it removes the files; then, run again, once the last file of the
# system is gone (the key and the list go after it).
cut_short removing "$target/arq300.dat"
[ -e "$target/intl/fbintl.conf" ] || fail "the first cut came after the files"
cut_short files-gone "$target/intl/fbintl.conf"

echo "running $quiet"
rc=0
# shellcheck disable=SC2086
timeout -k 5 100 "$QS_WINE_LOADER" "$program" $arguments >"$work/quiet.log" 2>&1 </dev/null || rc=$?
log=$(uninstall_log)
[ $rc -eq 0 ] || { cat "$log"; fail "the uninstall after two cuts ended with $rc"; }
wait_uninstaller_gone
check_system_removed
[ ! -e "$target" ] || { ls -la "$target"; fail "the emptied target folder is left"; }
grep -q 'Código de saída: 0' "$log" || fail "the log has no exit code 0"
