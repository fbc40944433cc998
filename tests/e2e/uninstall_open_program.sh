# A silent installation; then the system's report program, started from its
# folder, stays open with its window (it closes when asked).
source "$here/uninstall_set.sh"
make_install_set
cp "$build/win32/setup.exe" "$SET/setup.exe"
rc=0
timeout -k 5 100 "$QS_WINE_LOADER" 'D:\setup.exe' /VERYSILENT /SUPPRESSMSGBOXES /NOICONS '/LOG=C:\instalacao.log' \
  >"$work/install.log" 2>&1 </dev/null || rc=$?
[ $rc -eq 0 ] || { cat "$WINEPREFIX/drive_c/instalacao.log"; fail "the installation ended with $rc"; }
target=$WINEPREFIX/drive_c/Quentaro/DEMO
rm -f "$target/ordem.marker" "$WINEPREFIX"/drive_c/desinstalar*.log
cp "$STANDINS/open_window.exe" "$target/Relatorio.exe"
open_program "$target/Relatorio.exe" close
