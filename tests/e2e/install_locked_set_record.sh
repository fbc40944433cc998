# The installation set's record is held open by another program, so it cannot
# be replaced: the situation of a read-only set on Windows. (Wine, run as
# root, lets a program write over a read-only file; a file held open it
# refuses as Windows refuses a read-only one.)
source "$here/install_set.sh"
make_install_set
hold_file "$SET/SYSARQ.DB"
# Program Manager acknowledges every item (Wine's refuses the maintenance item).
start_progman_recorder "$work/progman.log"
