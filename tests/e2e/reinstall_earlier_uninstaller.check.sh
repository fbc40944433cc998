# This setup.exe's own bytes took the earlier uninstaller's place (any user
# may have changed the file in the target), with the earlier list, which now
# names the target; the entry starts it there; the quiet uninstall from
# there removes the previous installation and keeps its data.
target=$WINEPREFIX/drive_c/Quentaro/DEMO
[ "$(cat "$target/DEMO.exe")" = 'old program' ] || fail "the previous installation is not back"
cmp -s "$UNINSTALL_DIR/Desinstalar.exe" "$SET/setup.exe" || fail "the uninstaller under Program Files is not setup.exe"
list=$(tr -d '\r' <"$UNINSTALL_DIR/Desinstalar.lst")
grep -qx 'pasta	C:\\Quentaro\\DEMO' <<<"$list" || fail "the moved list does not name the target"
grep -q '	DEMO.exe$' <<<"$list" || fail "the moved list lost the previous files"
if grep -q 'Desinstalar.exe' <<<"$list"; then fail "the moved list names the uninstaller in the target"; fi
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quentaro DEMO'
"$QS_WINE_LOADER" reg query "$key" >"$work/key.txt" 2>&1 </dev/null
tr -d '\r' <"$work/key.txt" | grep -q "QuietUninstallString.*\"C:\\\\$program_files\\\\Quentaro\\\\DEMO\\\\Desinstalar\\.exe\" /VERYSILENT" ||
  { cat "$work/key.txt"; fail "the entry does not start the moved uninstaller"; }
grep -q 'Desinstalador movido' "$(newest_log 'Setup DEMO *.log')" || fail "the log does not tell the move"
rc=0
timeout -k 5 60 "$QS_WINE_LOADER" "$UNINSTALL_DIR/Desinstalar.exe" /VERYSILENT /SUPPRESSMSGBOXES >"$work/quiet.log" 2>&1 \
  </dev/null || rc=$?
[ $rc -eq 0 ] || fail "the quiet uninstall ended with $rc"
[ ! -e "$target/DEMO.exe" ] || fail "DEMO.exe is left"
[ "$(cat "$target/dados/cadastro.dat")" = 'customer data' ] || fail "the data went"
