# A previous installation of DEMO and a floppy set whose second disk is not
# in the drive; the user cancels the disk prompt.
source "$here/install_set.sh"
three_disks
mkdir -p "$work/floppies"
mv "$SET/DEMO.002" "$SET/DEMO.003" "$work/floppies/"
make_previous_installation
start_progman_recorder "$work/progman.log"
