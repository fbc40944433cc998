# A set in one folder, installed with /SILENT.
source "$here/install_set.sh"
make_install_set
# Program Manager acknowledges every item (Wine's refuses the maintenance item).
start_progman_recorder "$work/progman.log"
