# A silent installation, then links planted in its folder, some in place of
# files it installed.
source "$here/install_set.sh"
source "$here/uninstall_set.sh"
source "$here/links_set.sh"
make_install_set
cp "$build/win32/setup.exe" "$SET/setup.exe"
rc=0
timeout -k 5 100 "$QS_WINE_LOADER" 'D:\setup.exe' /VERYSILENT /SUPPRESSMSGBOXES /NOICONS >"$work/install.log" 2>&1 </dev/null || rc=$?
[ $rc -eq 0 ] || fail "the installation before the uninstall ended with $rc"
# The ordering tool's marker is taken away, so that nothing but the
# installation's files is left.
rm -f "$WINEPREFIX/drive_c/Quentaro/DEMO/ordem.marker"
plant_links_over_installed "$WINEPREFIX/drive_c/Quentaro/DEMO"
