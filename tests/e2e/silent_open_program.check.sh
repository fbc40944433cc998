# The program ended by itself (asked to close), the new files are in place and
# the log names the program closed, which is not started again.
target=$WINEPREFIX/drive_c/Quentaro/DEMO
log=$WINEPREFIX/drive_c/open_program.log
[ ! -e "$OPEN_MARKER" ] || fail "the program is still running"
for f in DEMO.exe Ordem.exe dados.dat; do same_file "$PAYLOAD/system/$f" "$target/$f"; done
grep -q 'Programa aberto: C:.Quentaro.DEMO.DEMO.exe' "$log" ||
  { cat "$log"; fail "the log does not name the open program"; }
grep -q 'Programa fechado pela instalação (não será aberto novamente): C:.Quentaro.DEMO.DEMO.exe' "$log" ||
  { cat "$log"; fail "the log does not name the closed program"; }
grep -q 'Código de saída: 0' "$log" || fail "the log's exit code"
