# A floppy set whose second disk is not there, installed silently.
source "$here/install_set.sh"
make_install_set --volume-size=16000
rm -f "$SET/DEMO.002" "$WINEPREFIX/drive_c/floppy.log"
