# A new installation ended by its process id once it is committed, while the
# shortcuts are made: its uninstaller, its list and its entry are in place
# already, the first two moved out of the target to the uninstall folder. The
# driver's run (no /REINSTALL) finds it whole; the entry's quiet uninstall
# then removes the system.
source "$here/uninstall_set.sh"
make_install_set
cp "$build/win32/setup.exe" "$SET/setup.exe"
# A new installation: no entry of an earlier scenario's.
"$QS_WINE_LOADER" reg delete "$(uninstall_key)" /f >>"$work/prepare.log" 2>&1 </dev/null || true
target=$WINEPREFIX/drive_c/Quentaro/DEMO
record="$target/~instalacao em andamento.txt"
# The point: the uninstall data written and the record gone (the commit),
# the run not ended. The window is short: a run that ends before it is
# uninstalled and tried again.
for attempt in 1 2 3 4 5; do
  timeout -k 5 100 "$QS_WINE_LOADER" 'D:\setup.exe' /VERYSILENT /SUPPRESSMSGBOXES "/LOG=C:\\cortada.log" \
    >"$work/run-cut.log" 2>&1 </dev/null &
  cut=0
  for i in $(seq 200000); do
    if [ -f "$UNINSTALL_DIR/Desinstalar.lst" ] && [ ! -e "$record" ]; then
      for pid in $(setup_pids); do kill -9 "$pid" 2>/dev/null && cut=1; done
      break
    fi
    [ "$i" -lt 2000 ] || [ -n "$(setup_pids)" ] || break
  done
  wait
  sleep 1
  for pid in $(prefix_pids 'Ordem\.exe'); do kill -9 "$pid" 2>/dev/null; done
  [ $cut = 1 ] && ! grep -q 'Resultado' "$WINEPREFIX/drive_c/cortada.log" && break
  echo "attempt $attempt: the run ended before the cut"
  cut=0
  # The run ended: its uninstaller is where the entry's command says.
  quiet_uninstall
  # shellcheck disable=SC2086
  timeout -k 5 60 "$QS_WINE_LOADER" "$program" $arguments >>"$work/run-cut.log" 2>&1 </dev/null
  sleep 2
  rm -rf "$target"
done
[ $cut = 1 ] || fail "no run was cut while its shortcuts were made"
[ -f "$UNINSTALL_DIR/Desinstalar.exe" ] || fail "no uninstaller in the uninstall folder after the cut"
[ ! -e "$target/Desinstalar.exe" ] || fail "the uninstaller is still in the target after the cut"
grep -q 'Programa registrado para desinstala' "$WINEPREFIX/drive_c/cortada.log" || fail "the log does not say the entry was made before the cut"
"$QS_WINE_LOADER" reg query "$(uninstall_key)" >/dev/null 2>&1 </dev/null || fail "no entry after the cut"
