# The whole installation set in D:\, installed three times by a deployment
# tool that adds switches of its own.
source "$here/install_set.sh"
make_install_set
rm -f "$WINEPREFIX"/drive_c/deploy*.log
