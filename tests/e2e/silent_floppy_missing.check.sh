log=$WINEPREFIX/drive_c/floppy.log
cat "$log"
grep -q 'ERRO Restauração de arquivos: D:\\DEMO.002' "$log" || fail "the log does not name the missing volume"
rm -f "$log"
