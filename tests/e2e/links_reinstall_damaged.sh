# A previous installation with links planted in it; a set whose archive is
# damaged; a silent /REINSTALL that fails and is taken back.
source "$here/install_set.sh"
source "$here/links_set.sh"
make_install_set
damage_archive "$SET/DEMO.BCK"
make_previous_installation
plant_links "$WINEPREFIX/drive_c/Quentaro/DEMO"
