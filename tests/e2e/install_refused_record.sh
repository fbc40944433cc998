# A previous installation whose record another program holds open: it
# survives the reinstallation's deletion, and no new record can be written
# over it (as with a read-only record on Windows).
source "$here/install_set.sh"
make_install_set
old=$WINEPREFIX/drive_c/Quentaro/DEMO
mkdir -p "$old/intl"
make_record "$old" DEMO --company "Loja Antiga Ltda"
hold_file "$old/SYSARQ.DB"
