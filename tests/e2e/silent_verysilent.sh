# The whole installation set in one folder, D:\, installed without a window.
source "$here/install_set.sh"
make_install_set --volume-size=16000
rm -f "$WINEPREFIX/drive_c/silent.log"
