# The second volume is not in the drive, and the user cancels the prompt.
# Drive D: is a floppy drive as Wine reports it, so that the log names it.
source "$here/install_set.sh"
three_disks
mkdir -p "$work/floppies"
mv "$SET/DEMO.002" "$SET/DEMO.003" "$work/floppies/"
set_drive_d_type floppy
# The other scenarios share the prefix: D: is a plain drive again at the end.
trap 'set_drive_d_type ""' EXIT
# The set's record as it was, for the check.
cp -p "$SET/SYSARQ.DB" "$work/set-record"
