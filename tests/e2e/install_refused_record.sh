# A previous installation whose record another program holds open (as a
# file in use on Windows).
source "$here/install_set.sh"
make_install_set
old=$WINEPREFIX/drive_c/Quentaro/DEMO
mkdir -p "$old/intl"
make_record "$old" DEMO --company "Loja Antiga Ltda"
rm -rf "$work/previous"
cp -a "$old" "$work/previous"
hold_file "$old/SYSARQ.DB"
