# A previous installation of DEMO and a set whose archive is damaged.
source "$here/install_set.sh"
make_install_set
damage_archive "$SET/DEMO.BCK"
make_previous_installation
start_progman_recorder "$work/progman.log"
