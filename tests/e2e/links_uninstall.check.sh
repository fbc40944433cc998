target=$WINEPREFIX/drive_c/Quentaro/DEMO
same_outside
for l in DEMO.exe intl ligado.dll pasta '~instalacao anterior'; do
  [ -L "$target/$l" ] || fail "the link $l is gone"
done
log=$(uninstall_log)
cat "$log"
grep -q 'Mantido (alterado depois da instalação): DEMO.exe' "$log" || fail "the log does not name DEMO.exe as kept"
