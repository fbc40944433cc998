# The second volume is not in the drive, and the user cancels the prompt.
source "$here/install_set.sh"
three_disks
mkdir -p "$work/floppies"
mv "$SET/DEMO.002" "$SET/DEMO.003" "$work/floppies/"
