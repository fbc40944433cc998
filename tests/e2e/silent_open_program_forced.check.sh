# The program was ended by force (it left its marker), the new files are in
# place and the log says what happened to it.
target=$WINEPREFIX/drive_c/Quentaro/DEMO
log=$WINEPREFIX/drive_c/open_forced.log
for f in DEMO.exe Ordem.exe dados.dat; do same_file "$PAYLOAD/system/$f" "$target/$f"; done
grep -q 'Programa encerrado à força: C:.Quentaro.DEMO.DEMO.exe' "$log" || { cat "$log"; fail "the log does not name the program ended by force"; }
grep -q 'Programa fechado pela instalação (não será aberto novamente): C:.Quentaro.DEMO.DEMO.exe' "$log" ||
  fail "the log does not name the closed program"
grep -q 'Código de saída: 0' "$log" || fail "the log's exit code"
