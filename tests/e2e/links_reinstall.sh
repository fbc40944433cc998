# A previous installation with links planted in it; a silent /REINSTALL.
source "$here/install_set.sh"
source "$here/links_set.sh"
make_install_set
make_previous_installation
plant_links "$WINEPREFIX/drive_c/Quentaro/DEMO"
