log=$WINEPREFIX/drive_c/floppy.log
cat "$log"
grep -q 'Volume ausente: D:\\DEMO.002' "$log" || fail "the log does not name the missing volume"
rm -f "$log"
