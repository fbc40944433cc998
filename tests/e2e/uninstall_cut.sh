# A silent installation of a DEMO with many files, so that its uninstall
# takes a while; the check cuts the uninstall twice.
source "$here/uninstall_set.sh"
make_install_set
for i in $(seq 600); do printf 'arquivo %d' "$i" >"$PAYLOAD/system/arq$i.dat"; done
touch -d '2021-06-15 10:20:31' "$PAYLOAD"/system/*
bck_create "$SET/DEMO.BCK" --coding=stored "$PAYLOAD/system"
cp "$build/win32/setup.exe" "$SET/setup.exe"
rc=0
timeout -k 5 100 "$QS_WINE_LOADER" 'D:\setup.exe' /VERYSILENT /SUPPRESSMSGBOXES '/LOG=C:\instalacao.log' \
  >"$work/install.log" 2>&1 </dev/null || rc=$?
[ $rc -eq 0 ] || { cat "$WINEPREFIX/drive_c/instalacao.log"; fail "the installation ended with $rc"; }
rm -f "$WINEPREFIX/drive_c/Quentaro/DEMO/ordem.marker"
