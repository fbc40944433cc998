# A set whose system archive has a damaged entry (the last one, dados.dat),
# with no checksum list beside it, so that only the restore finds it.
source "$here/install_set.sh"
make_install_set
damage_archive "$SET/DEMO.BCK"
start_progman_recorder "$work/progman.log"
