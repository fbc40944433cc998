# A set in one folder, installed with /SILENT.
source "$here/install_set.sh"
make_install_set
start_progman_recorder "$work/progman.log"
