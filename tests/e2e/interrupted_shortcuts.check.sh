# The installed files as the archives hold them; the entry's quiet uninstall
# (as a deployment tool runs it) removes the system, its shortcuts made
# before the cut and its entry.
for f in DEMO.exe Ordem.exe dados.dat; do same_file "$PAYLOAD/system/$f" "$target/$f"; done
if grep -q 'interrompida' "$WINEPREFIX/drive_c/seguinte.log"; then fail "the next run found something pending"; fi
rm -f "$target/ordem.marker"
quiet_uninstall
rc=0
# shellcheck disable=SC2086
timeout -k 5 60 "$QS_WINE_LOADER" "$program" $arguments >"$work/quiet.log" 2>&1 </dev/null || rc=$?
[ $rc -eq 0 ] || { cat "$(uninstall_log)"; fail "the quiet uninstall ended with $rc"; }
wait_uninstaller_gone
check_system_removed
