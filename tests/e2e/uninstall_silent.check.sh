# The key's QuietUninstallString, run as a deployment tool runs it: no
# window, exit code 0, the system gone with its folder.
quiet_uninstall
# A switch it does not know: exit code 1; /SUPPRESSMSGBOXES alone asks
# nobody, so the question takes its safe answer: exit code 2. Neither
# changes anything.
for refused in "1 /VERYSILENT /COMPANY=X" "2 /SUPPRESSMSGBOXES"; do
  rc=0
  # shellcheck disable=SC2086
  timeout -k 5 60 "$QS_WINE_LOADER" "$program" ${refused#* } >>"$work/quiet.log" 2>&1 </dev/null || rc=$?
  [ $rc -eq "${refused%% *}" ] || fail "\"$program\" ${refused#* } ended with $rc"
  [ -f "$WINEPREFIX/drive_c/Quentaro/DEMO/DEMO.exe" ] && [ -f "$WINEPREFIX/drive_c/Quentaro/DEMO/Desinstalar.lst" ] ||
    fail "${refused#* } changed the installation"
done
"$QS_WINE_LOADER" reg query "$(uninstall_key)" >/dev/null 2>&1 </dev/null || fail "the key went with a refused run"

echo "running $quiet"
rc=0
# shellcheck disable=SC2086
timeout -k 5 60 "$QS_WINE_LOADER" "$program" $arguments >"$work/quiet.log" 2>&1 </dev/null || rc=$?
[ $rc -eq 0 ] || fail "the quiet uninstall ended with $rc"
wait_uninstaller_gone
check_system_removed
[ ! -e "$WINEPREFIX/drive_c/Quentaro/DEMO" ] || { ls -la "$WINEPREFIX/drive_c/Quentaro/DEMO"; fail "the emptied target folder is left"; }
log=$(uninstall_log)
[ -n "$log" ] || fail "no uninstall log in the temporary folder"
cat "$log"
grep -q 'Código de saída: 0' "$log" || fail "the log has no exit code 0"
if grep -q 'Pergunta' "$log"; then fail "the quiet uninstall asked"; fi
