# The program still runs (nobody asked it to close), the previous installation
# is as it was, and the log names the program.
log=$WINEPREFIX/drive_c/open_refused.log
[ -e "$OPEN_MARKER" ] || fail "the program was closed"
close_program
same_tree "$WINEPREFIX/drive_c/Quentaro/DEMO" "$work/previous"
grep -q 'ERRO Programas abertos: C:.Quentaro.DEMO.DEMO.exe: programa aberto; a instalação não fecha programas (/NOCLOSEAPPLICATIONS)' "$log" ||
  { cat "$log"; fail "the log does not name the open program"; }
grep -q 'Código de saída: 3' "$log" || fail "the log's exit code"
