# The system is gone; the data it made after the installation stays, and the
# uninstaller said so.
wait_uninstaller_gone
check_system_removed
target=$WINEPREFIX/drive_c/Quentaro/DEMO
[ "$(cat "$target/dados/clientes.dat")" = $'clientes\r' ] || fail "the data file changed"
[ -f "$target/ordem.marker" ] || fail "the file the ordering tool made is gone"
log=$(uninstall_log)
[ -n "$log" ] || fail "no uninstall log in the temporary folder"
cat "$log"
grep -q 'Mantido (criado depois da instalação): dados\\clientes.dat' "$log" || fail "the log does not name the data file"
grep -q 'Código de saída: 0' "$log" || fail "the log has no exit code 0"
