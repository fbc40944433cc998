# The whole installation set in D:\, for two silent runs started together.
source "$here/install_set.sh"
make_install_set
rm -f "$WINEPREFIX"/drive_c/together*.log
