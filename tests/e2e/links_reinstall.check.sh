target=$WINEPREFIX/drive_c/Quentaro/DEMO
same_outside
links_stand "$target"
# The archive's dados.dat took the place of the link of its name.
[ ! -L "$target/dados.dat" ] || fail "dados.dat is still the link"
same_file "$PAYLOAD/system/dados.dat" "$target/dados.dat"
same_file "$PAYLOAD/system/DEMO.exe" "$target/DEMO.exe"
