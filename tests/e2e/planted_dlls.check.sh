# The uninstaller's own file is gone; its folder stays with the planted
# DLLs, which are none of its files.
for i in $(seq 50); do
  [ -e "$UNINSTALL_DIR/Desinstalar.exe" ] || break
  sleep 0.2
done
[ ! -e "$UNINSTALL_DIR/Desinstalar.exe" ] || fail "the uninstaller's file is left"
check_no_marks "the uninstaller (through its question) or its copy"
unplant_dlls "$UNINSTALL_DIR"
rmdir "$UNINSTALL_DIR" 2>/dev/null || true

# /VERYSILENT and /SILENT installations from the set, each undone by the
# quiet uninstall from the uninstaller's folder (with DLLs planted there).
for mode in /VERYSILENT /SILENT; do
  # What the system made after the installation (the ordering tool's marker)
  # stays with its folder: taken away, so that the next run installs anew.
  rm -rf "$WINEPREFIX/drive_c/Quentaro/DEMO"
  rc=0
  timeout -k 5 100 "$QS_WINE_LOADER" 'D:\setup.exe' $mode /SUPPRESSMSGBOXES >"$work/install-${mode#/}.log" 2>&1 </dev/null || rc=$?
  [ $rc -eq 0 ] || fail "setup.exe $mode ended with $rc"
  [ -f "$WINEPREFIX/drive_c/Quentaro/DEMO/DEMO.exe" ] || fail "setup.exe $mode did not install"
  [ -f "$UNINSTALL_DIR/Desinstalar.exe" ] || fail "setup.exe $mode left no uninstaller in $UNINSTALL_DIR"
  check_no_marks "setup.exe $mode"
  plant_dlls "$UNINSTALL_DIR"
  rc=0
  timeout -k 5 60 "$QS_WINE_LOADER" "$UNINSTALL_DIR/Desinstalar.exe" /VERYSILENT /SUPPRESSMSGBOXES >"$work/uninstall-${mode#/}.log" \
    2>&1 </dev/null || rc=$?
  [ $rc -eq 0 ] || fail "the quiet uninstall after $mode ended with $rc"
  for i in $(seq 50); do
    [ -e "$UNINSTALL_DIR/Desinstalar.exe" ] || break
    sleep 0.2
  done
  [ ! -e "$UNINSTALL_DIR/Desinstalar.exe" ] || fail "the uninstaller's file is left after $mode"
  check_system_removed
  check_no_marks "the quiet uninstall after $mode"
  unplant_dlls "$UNINSTALL_DIR"
  rmdir "$UNINSTALL_DIR" 2>/dev/null || true
done

# The vendor's tools, run from the set as from a download folder.
cp "$build/tools/bck/bck.exe" "$build/tools/sysarq/sysarq.exe" "$SET/"
timeout -k 5 60 "$QS_WINE_LOADER" 'D:\bck.exe' list 'D:\DEMO.BCK' >"$work/bck.log" 2>&1 </dev/null ||
  { cat "$work/bck.log"; fail "bck list failed"; }
timeout -k 5 60 "$QS_WINE_LOADER" 'D:\sysarq.exe' show 'D:\SYSARQ.DB' >"$work/sysarq.log" 2>&1 </dev/null ||
  { cat "$work/sysarq.log"; fail "sysarq show failed"; }
grep -q DEMO "$work/sysarq.log" || fail "sysarq show did not show the record"
check_no_marks "bck or sysarq"
unplant_dlls $TEMP_DIRS
